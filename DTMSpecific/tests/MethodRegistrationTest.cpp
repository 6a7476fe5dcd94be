#include "DTMSpecific/MethodInitializer.h"
#include "DTMSpecific/tests/FullLayer.h"
#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/LookupService.h"
#include "DeviceModel/MethodEnvironment.h"
#include "DeviceModel/Parameters.h"

namespace {

struct Row {
    LONG id;
    const wchar_t* name;
    const wchar_t* label;
    const wchar_t* help;
};

// The rows whose keys break the name rule, and two that follow it.
const Row kRows[] = {
    {20000, L"correct_inp_lrv_method", L"correct_inp_lrv_method_Label", L"correct_inp_lrv_method_Help"},
    {20015, L"scaled_dac_trim", L"scaled_dac_trim_Label", L"digital_to_analog_scaled_trim_help"},
    {20018, L"zero_trim", L"zero_trim_Label", L"zero_trim_help"},
    {20019, L"return_to_normal", L"aborting_return_to_normal", L""},
    {20020, L"transmitter_loop_test", L"transmitter_loop_test_Label", L"loop_test_help"},
    {20021, L"leave_fixed_current_mode", L"leaving_fixed_current_mode", L"leaving_fixed_current_mode_help_2"},
    {20022, L"transmitter_dac_trim", L"transmitter_dac_trim_Label", L"digital_to_analog_trim_help"},
    {20023, L"burn_eeprom", L"burn_eeprom", L"burn_eeprom_help"},
};

TEST_F(FullLayer, RegistersTheMethodTable) {
    StartModel();
    CMethodStore* store = Methods();
    INameLookup* lookup = model.GetCommonServices()->GetLookup();
    for (LONG id = 20000; id <= 20023; ++id) {
        IMethod* method = store->GetMethod(id);
        ASSERT_NE(method, nullptr) << id;
        EXPECT_EQ(method->GetId(), id);
        EXPECT_EQ(lookup->GetIDForName(method->GetName()), id);
        EXPECT_TRUE(language.Get().HasText(method->GetLabel())) << id;
        if (!method->GetHelp().empty()) {
            EXPECT_TRUE(language.Get().HasText(method->GetHelp())) << id;
        }
    }
    for (const Row& row : kRows) {
        IMethod* method = store->GetMethod(row.id);
        EXPECT_EQ(method->GetName(), row.name);
        EXPECT_EQ(method->GetLabel(), row.label);
        EXPECT_EQ(method->GetHelp(), row.help);
    }
    for (const auto& e : log.Entries())
        EXPECT_NE(e.level, 1) << text::ToUtf8(e.location) << " " << text::ToUtf8(e.message);
    EXPECT_EQ(store->GetMethod(20024), nullptr);
}

TEST(MethodInitializer, WithoutAMethodStoreRegistersNothingAndLogsOnce) {
    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CCommonServices services;
    CBaseLibraryInterfaces base;
    CParameters registry;
    CHARTMethodEnvironment environment{&base, &registry, nullptr, &services, nullptr};
    CMethodInitializer(&environment).Initialize();
    std::vector<LogEntry> errors;
    for (const auto& e : log.Entries())
        if (e.level == 1)
            errors.push_back(e);
    ASSERT_EQ(errors.size(), 1u);
    // The function and the file, whatever the line.
    const std::wstring& location = errors[0].location;
    EXPECT_EQ(location.substr(0, location.rfind(L':')),
              L"CMethodInitializer::Initialize (.\\DTMSpecific\\MethodInitializer.cpp");
    EXPECT_TRUE(location.ends_with(L")")) << text::ToUtf8(location);
    EXPECT_EQ(errors[0].details, L"No Method Store available");
    EXPECT_FALSE(services.GetLookup()->HasName(L"correct_inp_lrv_method"));
}

} // namespace
