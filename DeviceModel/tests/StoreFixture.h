// A store with a recording UI manager, the model's common services and fake language texts.
#pragma once

#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/DeviceModelTestDoubles.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class StoreFixture : public ::testing::Test {
protected:
    StoreFixture() {
        texts.AddText(L"EDMERROR_ENGINEERING_VALUE_OUT_OF_RANGE", L"Value out of range");
        texts.AddText(L"PARAMETER_ID_DUPLICATE", L"Parameter id %d is used twice");
        texts.AddText(L"PARAMETER_ID_NOT_FOUND", L"Parameter id %d not found");
        texts.AddText(L"INVALID_INDEX", L"Invalid index");
        texts.AddText(L"UNKNOWN_VIRTUAL_MEMORY", L"Unknown data set");
        store.SetUIManager(&ui);
        store.AddNotificationKey(L"Calderis.KorvanePyrel1Ctrl");
    }

    // Constructs the parameter on the store and adds it under its id.
    template <class P, class... Args> P* Declare(LONG id, Args&&... args) {
        auto* parameter = new P(&store, id, L"p" + std::to_wstring(id), std::forward<Args>(args)...);
        store.Add(parameter, id);
        return parameter;
    }

    std::vector<BYTE> ValueBytes() const {
        const CBinaryBuffer* buffer = store.GetBuffer(false);
        return std::vector<BYTE>(buffer->GetData(), buffer->GetData() + buffer->GetLength());
    }
    std::vector<BYTE> CurrentBytes() const {
        const CBinaryBuffer* buffer = store.GetBuffer(true);
        return std::vector<BYTE>(buffer->GetData(), buffer->GetData() + buffer->GetLength());
    }
    size_t CountEvents(LONG event) const {
        size_t count = 0;
        for (const auto& n : ui.notifications)
            count += n.id == event ? 1 : 0;
        return count;
    }

    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CCommonServices services;
    CRecordingUIManager ui;
    CVirtualMemory store{nullptr, &services, L"OfflineParameters", false};
};
