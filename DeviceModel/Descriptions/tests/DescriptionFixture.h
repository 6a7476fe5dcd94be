// An offline and an online store with fake language texts, a recording logger and a settable clock.
#pragma once

#include "DeviceModel/CommonServices.h"
#include "DeviceModel/ParameterBase.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/DeviceModelTestDoubles.h"
#include "common/tests/TestServices.h"
#include "common/tests/XMLTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

inline std::atomic<LONGLONG> g_fakeNow{1'700'000'000};
inline LONGLONG FakeNow() {
    return g_fakeNow.load();
}

class DescriptionFixture : public ::testing::Test {
protected:
    DescriptionFixture() {
        g_fakeNow = 1'700'000'000;
        CParameterBase::SetClock(&FakeNow);
        texts.AddText(L"PARAMETER_ID_NOT_FOUND", L"Parameter id %d not found");
        offline.SetUIManager(&ui);
        online.SetUIManager(&ui);
    }
    ~DescriptionFixture() override { CParameterBase::SetClock(nullptr); }

    template <class P, class... Args> P* Declare(CVirtualMemory& store, LONG id, Args&&... args) {
        auto* parameter = new P(&store, id, L"p" + std::to_wstring(id), std::forward<Args>(args)...);
        store.Add(parameter, id);
        return parameter;
    }

    // The value of the attribute the query selects in the text; "<none>" when nothing is selected.
    static std::wstring Attribute(const std::wstring& xml, const std::wstring& query) {
        CComPtr<IXMLDOMDocument2> document = xmltest::Parse(xml);
        if (!document)
            return L"<not xml>";
        CComPtr<IXMLDOMNode> node = xmltest::Select(document, query);
        if (!node)
            return L"<none>";
        CComBSTR text;
        node->get_text(&text);
        return text.str();
    }

    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CCommonServices services;
    CRecordingUIManager ui;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
};
