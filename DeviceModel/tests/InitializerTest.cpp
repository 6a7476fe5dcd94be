#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/CustomInitializers.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/HARTParameterInitializer.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/DeviceModelTestDoubles.h"
#include "DeviceModel/tests/GeneratedLayerDouble.h"
#include "common/BaseException.h"
#include "common/tests/TestServices.h"
#include "platform/com/ComUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class InitializerTest : public ::testing::Test {
protected:
    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CCommonServices services;
    CRecordingUIManager ui;
    CFakeOperations operations;
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CVirtualMemory offline{nullptr, nullptr, L"OfflineParameters", false};
    generated_double::BodyScope scope;
};

TEST_F(InitializerTest, StandardParametersAreDeclaredBeforeTheGeneratedOnes) {
    bool standardPresent = false;
    generated_double::parameterBody = [&](CVirtualMemory* store, ICommonServices*, IOperations*) {
        standardPresent = store->Contains(0) && store->Contains(1) && store->Contains(2);
    };
    CHARTParameterInitializer(&online, &services, &operations, generated_double::Factory()).Initialize();
    EXPECT_EQ(generated_double::parameterRuns, 1);
    EXPECT_TRUE(standardPresent);

    auto* address = dynamic_cast<CEnum8Parameter*>(online.GetParameter(1));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->GetName(), L"polling_address");
    EXPECT_EQ(address->GetLabel(), L"STANDARD_HART_ADDRESS_LABEL");
    EXPECT_EQ(address->CParameterBase::GetHelp(), L"STANDARD_HART_ADDRESS_HELP");
    EXPECT_EQ(address->GetHandling(), 2);
    EXPECT_TRUE(address->IsVisible());
    EXPECT_FALSE(address->IsDynamic());
    ASSERT_EQ(address->GetPossibleValueCount(), 16);
    for (LONG i = 0; i < 16; ++i) {
        const auto& value = *address->GetPossibleValues()[i];
        EXPECT_EQ(value.GetValue(), static_cast<ULONG>(i));
        EXPECT_EQ(value.GetDescription(), L"DIGIT_" + std::to_wstring(i));
        EXPECT_EQ(value.GetHelp(), L"");
    }

    auto* tag = dynamic_cast<CStringParameter*>(online.GetParameter(2));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetName(), L"tag");
    EXPECT_EQ(tag->GetDataType(), EPackedAscii);
    EXPECT_EQ(tag->GetLength(), 8u);
    EXPECT_EQ(tag->GetLabel(), L"STANDARD_HART_TAG_LABEL");
    EXPECT_EQ(tag->GetHelp(), L"STANDARD_HART_TAG_HELP");
    EXPECT_EQ(tag->GetHandling(), 2);
    EXPECT_TRUE(tag->IsVisible());
    EXPECT_FALSE(tag->IsDynamic());
}

TEST_F(InitializerTest, DeviceStatusBitsCarryTheirStatuses) {
    CStandardHartParameterInitializer(&online, &services, &operations).Initialize();
    auto* status = dynamic_cast<CBitEnum8Parameter*>(online.GetParameter(0));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetName(), L"device_status");
    EXPECT_EQ(status->GetHandling(), 0);
    EXPECT_TRUE(status->IsDynamic());
    EXPECT_TRUE(status->IsVisible());
    EXPECT_EQ(status->GetLabel(), L"STANDARD_HART_DEVICE_STATUS_LABEL");
    EXPECT_EQ(status->GetHelp(), L"FIELD_DEVICE_STATUS_HELP");
    EXPECT_EQ(status->GetLEDFlag(), 1);

    const struct {
        ULONG mask;
        const wchar_t* key;
        LONG status;
    } expected[] = {{0x01, L"PV_out_of_limits", 1},           {0x02, L"Non_PV_out_of_limits", 1},
                    {0x04, L"PV_analog_output_saturated", 1}, {0x08, L"PV_analog_output_fixed", 1},
                    {0x10, L"more_status_available", 0},      {0x20, L"cold_start", 0},
                    {0x40, L"configuration_changed", 0},      {0x80, L"device_malfunction", 2}};
    ASSERT_EQ(status->GetPossibleValueCount(), 8);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(status->GetBitAtIndex(static_cast<LONG>(i)), expected[i].mask);
        EXPECT_EQ(status->GetDescriptionForValue(expected[i].mask), expected[i].key);
        EXPECT_EQ(status->GetBitStatus(expected[i].mask), expected[i].status);
    }
}

TEST_F(InitializerTest, NamesAreRegisteredOnlyWithCommonServices) {
    CHARTParameterInitializer(&offline, nullptr, &operations, generated_double::Factory()).Initialize();
    EXPECT_TRUE(offline.Contains(0) && offline.Contains(1) && offline.Contains(2));
    EXPECT_FALSE(services.GetLookup()->HasName(L"tag"));

    CHARTParameterInitializer(&online, &services, &operations, generated_double::Factory()).Initialize();
    EXPECT_EQ(services.GetLookup()->GetIDForName(L"device_status"), 0);
    EXPECT_EQ(services.GetLookup()->GetIDForName(L"polling_address"), 1);
    EXPECT_EQ(services.GetLookup()->GetIDForName(L"tag"), 2);
}

TEST_F(InitializerTest, StandardParametersRaiseNoAttributeEventsBeforeNotificationIsOn) {
    online.SetUIManager(&ui);
    online.AddNotificationKey(L"Sorrelin.KorvanePyrel1Ctrl");
    CStandardHartParameterInitializer(&online, &services, &operations).Initialize();
    const auto attributeEvents = [&] {
        std::vector<std::wstring> ids;
        for (const auto& n : ui.notifications)
            if (n.id == 110)
                ids.push_back(n.data);
        return ids;
    };
    EXPECT_EQ(attributeEvents(), std::vector<std::wstring>{});

    // The same changes are seen once notification is on.
    for (LONG id : {0, 1, 2}) {
        CParameterBase* parameter = online.GetParameter(id);
        ASSERT_NE(parameter, nullptr) << id;
        parameter->SetNotifyChanges(true);
        parameter->SetLabel(parameter->GetLabel());
    }
    EXPECT_EQ(attributeEvents(), (std::vector<std::wstring>{L"0", L"1", L"2"}));
}

// Every kind of failure leaving generated code is swallowed; what was declared before it stays.
TEST_F(InitializerTest, WrappersSwallowWhatEscapesGeneratedCode) {
    const std::function<void()> failures[] = {
        [] { throw CBaseException(L"gen", ERR_NOT_SPECIFIED, L"base"); },
        [] { throw _com_error(E_POINTER); },
        [] { throw L"wide text"; },
        [] { throw std::runtime_error("std"); },
        [] { throw 42; },
    };
    for (size_t i = 0; i < std::size(failures); ++i) {
        SCOPED_TRACE(i);
        CVirtualMemory store(nullptr, nullptr, L"S", false);
        generated_double::parameterBody = [&](CVirtualMemory* target, ICommonServices*, IOperations*) {
            target->Add(new CUInt8Parameter(target, 10, L"declared_first"), 10);
            failures[i]();
        };
        generated_double::commandBody = [&](CCommandAssembler*, CCommandSelector*) { failures[i](); };
        EXPECT_NO_THROW(CHARTParameterInitializer(&store, nullptr, &operations, generated_double::Factory())
                            .Initialize());
        EXPECT_TRUE(store.Contains(10));
        EXPECT_NO_THROW(
            CCommandInitializerCustom(generated_double::Factory()->CreateCommandInitializer(nullptr, nullptr))
                .Initialize());
    }
    EXPECT_EQ(generated_double::commandRuns, static_cast<int>(std::size(failures)));
}

} // namespace
