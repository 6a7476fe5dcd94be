#include "DTMSpecific/ParameterInitializer.h"
#include "DTMSpecific/tests/GeneratedStores.h"
#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/CustomInitializers.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/HARTIndexArray.h"
#include "DeviceModel/ImageParameter.h"
#include "DeviceModel/LookupService.h"
#include "DeviceModel/NumericParameter.h"
#include "DeviceModel/StandardCollectionParameter.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/tests/DeviceModelTestDoubles.h"

#include <cfloat>
#include <set>
#include <vector>

namespace {

std::vector<LONG> ExpectedIds() {
    std::vector<LONG> ids = {0, 1, 2};
    for (LONG id = 4; id <= 124; ++id)
        ids.push_back(id);
    for (LONG id : {41000, 41001, 41002, 41003, 41004, 41005, 46000, 46001, 46002, 60000, 60001})
        ids.push_back(id);
    return ids;
}

// Errors and warnings only; the device-model logger announces itself at the information level.
std::vector<LogEntry> ProblemsIn(const std::vector<LogEntry>& entries) {
    std::vector<LogEntry> problems;
    for (const auto& e : entries)
        if (e.level <= LOG_LEVEL_WARNING)
            problems.push_back(e);
    return problems;
}

std::vector<LONG> HeldIds(const CVirtualMemory& store) {
    std::vector<LONG> ids;
    for (LONG id = 0; id <= 70000; ++id)
        if (store.Contains(id))
            ids.push_back(id);
    return ids;
}

TEST_F(GeneratedStores, EachStoreHoldsTheWholeModel) {
    StartUp();
    for (CVirtualMemory* store : {&online, &offline}) {
        SCOPED_TRACE(store->GetName());
        EXPECT_EQ(HeldIds(*store), ExpectedIds());
        EXPECT_EQ(HeldIds(*store).size(), 135u);
    }
    for (const auto& e : ProblemsIn(log.Entries()))
        ADD_FAILURE() << "unexpected log entry: " << std::string(e.message.begin(), e.message.end());
}

TEST_F(GeneratedStores, ValuesAfterDeclaration) {
    StartUp();
    const struct {
        LONG id;
        ULONG value;
    } cases[] = {{50, 1},  {51, 1},  {25, 1}, {29, 0}, {35, 0}, {63, 32}, {68, 1}, {64, 0},
                 {88, 54}, {90, 13}, {97, 0}, {96, 0}, {98, 0}, {5, 6},   {27, 0}};
    for (CVirtualMemory* store : {&online, &offline})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            EXPECT_EQ(Value(*store, c.id), c.value);
        }
    auto& pressureUnits = Get<CEnumParameter>(online, 5);
    EXPECT_EQ(pressureUnits.GetPossibleValueCount(), 16) << "the first unit-system run fills the list";
    EXPECT_EQ(Get<CEnumParameter>(online, 27).GetPossibleValueCount(), 67);
}

TEST_F(GeneratedStores, ScalingRangesAndLimits) {
    StartUp();
    auto& zero = Get<CNumericParameter>(online, 43);
    zero.GetValueWrapper()->SetFloat(0.0125f);
    EXPECT_EQ(zero.GetEngineeringValue().substr(0, 7), L" 1.2500");
    std::wstring message;
    ASSERT_TRUE(zero.SetFromEngineeringValue(L"2.5", message)) << std::string(message.begin(), message.end());
    EXPECT_FLOAT_EQ(zero.GetValueWrapper()->GetFloat(), 0.025f);
    EXPECT_EQ(zero.GetUnit(), L"Percent");

    auto& damping = Get<CNumericParameter>(online, 9);
    EXPECT_TRUE(damping.IsInRange(0));
    EXPECT_TRUE(damping.IsInRange(128));
    EXPECT_FALSE(damping.IsInRange(128.01));
    EXPECT_EQ(damping.GetUnit(), L"sec");
    EXPECT_EQ(damping.GetEditFormat(), L"%4.2f");

    for (LONG id : {4, 6, 7, 8, 11, 21, 22, 43, 114, 116, 118, 119}) {
        SCOPED_TRACE(id);
        CNumericRange* range = Get<CNumericParameter>(offline, id).GetRanges();
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->GetMinimum(), -3.4028234663852886e38);
        EXPECT_EQ(range->GetMaximum(), 3.4028234663852886e38);
        EXPECT_EQ(range->GetNext(), nullptr);
    }
    auto& count = Get<CNumericParameter>(online, 49);
    EXPECT_EQ(count.GetEditFormat(), L"%d");
    EXPECT_TRUE(count.IsInRange(-128) && count.IsInRange(127) && !count.IsInRange(128));
    EXPECT_TRUE(Get<CNumericParameter>(online, 10).IsInRange(16777215));
    EXPECT_EQ(Get<CNumericParameter>(online, 105).GetRanges()->GetMinimum(), 5);
}

TEST_F(GeneratedStores, KeysAreSpeltAsDeclared) {
    StartUp();
    const struct {
        LONG id;
        const wchar_t* label;
        const wchar_t* help;
    } cases[] = {
        {4, L"pressureValue_Label", L"digital_value_pressure_help"},
        {8, L"pressure_minimum_span", L"minimum_span_pressure_help"},
        {39, L"status_record_0_Label", L""},
        {56, L"set_output_value_Label", L""},
        {58, L"", L""},
        {76, L"lock_device_codes_Label", L""},
        {88, L"manufacturer_id", L"manufacturer_id_Help"},
        {92, L"physical_signalling_code", L"physical_signalling_code_help"},
        {94, L"extended_fld_device_status_Label", L"extended_fld_device_status_Help"},
        {105, L"number_of_response_preambles", L"number_of_response_preambles_help"},
        {106, L"", L""},
        {111, L"descriptor_Label", L"discriptor_help"},
        {124, L"EEPROM_select", L"eeprom_select_help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Get(online, c.id).CParameterBase::GetLabel(), c.label);
        EXPECT_EQ(Get(online, c.id).CParameterBase::GetHelp(), c.help);
    }
    const struct {
        LONG id;
        ULONG value;
        const wchar_t* description;
        const wchar_t* help;
    } values[] = {
        {29, 255, L"cutoff_mode_255_EnumDescr", L"cutoff_mode_255_EnumHelp"},
        {15, 4, L"alarm_state_4_BitEnumDescr", L"alarm_state_4_BitEnumHelp"},
        {12, 32, L"temperatureUnits_32_EnumDescr", L""},
        {65, 11, L"vito", L"viton_help"},
        {65, 9, L"co_cr_ni", L"cobalt_chromium_nickel_help"},
        {65, 250, L"not_used", L""},
        {97, 5, L"too_few_data_bytes_recieved", L""},
        {64, 2, L"square_root_to_the_third_power_sup", L"square_root_third_power_help"},
        {71, 64, L"flag_assignment_64_EnumDescr", L""},
        {96, 128, L"device_flags_128_BitEnumDescr", L""},
        {78, 250, L"not_used", L""},
        {88, 54, L"manufacturer_id_54_EnumDescr", L""},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(std::to_string(v.id) + "/" + std::to_string(v.value));
        CParameterBase* parameter = online.GetParameter(v.id);
        if (auto* bits = dynamic_cast<CBitEnumParameter*>(parameter)) {
            EXPECT_EQ(bits->GetDescriptionForValue(v.value), v.description);
            EXPECT_EQ(bits->GetHelpForValue(v.value), v.help);
        } else {
            auto& enumeration = Get<CEnumParameter>(online, v.id);
            EXPECT_TRUE(enumeration.IsDefinedValue(v.value));
            EXPECT_EQ(enumeration.GetDescriptionForValue(v.value), v.description);
            EXPECT_EQ(enumeration.GetHelpForValue(v.value), v.help);
        }
    }
    auto& material = Get<CEnumParameter>(online, 65);
    EXPECT_EQ(material.GetPossibleValueCount(), 47);
    EXPECT_FALSE(material.IsDefinedValue(29) || material.IsDefinedValue(238));
    EXPECT_FALSE(Get<CEnumParameter>(online, 97).IsDefinedValue(1));
    EXPECT_EQ(Get<CEnumParameter>(online, 54).GetPossibleValueCount(), 256);
    EXPECT_EQ(Get(online, 58).GetHandling(), 3);
    EXPECT_EQ(Get(online, 95).GetHandling(), 2);
}

TEST_F(GeneratedStores, UnitCodesPlainAndClassified) {
    StartUp();
    auto& units = Get<CEnumParameter>(online, 63);
    EXPECT_EQ(units.GetDataType(), 61);
    EXPECT_EQ(units.GetPossibleValueCount(), 343);
    const struct {
        ULONG value;
        const wchar_t* description;
        const wchar_t* help;
    } cases[] = {
        {32, L"degC", L"degrees_celsius_help"},
        {1, L"InH2O", L"inches_of_water_68_degrees_F_help"},
        {12, L"kPA", L"kilopascals_help"},
        {57, L"Percent", L"percent_help"},
        {151, L"Ftin16", L""},
        {250, L"not_used", L""},
        {253, L"special", L""},
        {16416, L"degC", L"degrees_celsius_help"},
        {16938, L"CuFt_s", L"cubic_feet_per_second_help"},
        {16943, L"ImpGal_day", nullptr},
        {17815, L"Ftin16", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(units.IsDefinedValue(c.value));
        EXPECT_EQ(units.GetDescriptionForValue(c.value), c.description);
        if (c.help) {
            EXPECT_EQ(units.GetHelpForValue(c.value), c.help);
        }
    }
    for (ULONG absent : {16922u, 156u, 19604u /* class 76 */, 148u + 256u * 73u, 250u + 256u * 81u})
        EXPECT_FALSE(units.IsDefinedValue(absent)) << absent;
    ULONG first = 0;
    ASSERT_TRUE(units.GetPossibleValueAt(0, first));
    EXPECT_EQ(first, 32u);
    ULONG last = 0;
    ASSERT_TRUE(units.GetPossibleValueAt(342, last));
    EXPECT_EQ(last, 90u * 256 + 169);
}

TEST_F(GeneratedStores, ManufacturerCodes) {
    StartUp();
    auto& companies = Get<CEnumParameter>(online, 68);
    EXPECT_EQ(companies.GetPossibleValueCount(), 171);
    const struct {
        ULONG value;
        const wchar_t* description;
    } cases[] = {{54, L"Orbelle"},
                 {2, L"Allen_Bradley"},
                 {17, L"Endress_and_Hauser"},
                 {5, L"Elsag_Bailey"},
                 {18, L"Elsag_Bailey"},
                 {22, L"Elsag_Bailey"},
                 {118, L"company_identification_code_118_EnumDescr"},
                 {141, L"company_identification_code_141_EnumDescr"},
                 {166, L"company_identification_code_166_EnumDescr"},
                 {249, L"company_identification_code_249_EnumDescr"},
                 {251, L"none"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(companies.GetDescriptionForValue(c.value), c.description);
        EXPECT_EQ(companies.GetHelpForValue(c.value), L"");
    }
    EXPECT_FALSE(companies.IsDefinedValue(167) || companies.IsDefinedValue(0));
}

TEST_F(GeneratedStores, DeclarationsRaiseNoChangeEventsAndNotificationIsOnAfterwards) {
    CRecordingUIManager ui;
    online.SetUIManager(&ui);
    online.AddNotificationKey(L"Sorrelin.KorvanePyrel1Ctrl");
    CHARTParameterInitializer(&online, &services, &operations, &layer).Initialize();
    for (const auto& [event, data] : ui.Events())
        EXPECT_NE(event, 110) << std::string(data.begin(), data.end());
    for (LONG id : ExpectedIds()) {
        if (id < 41000) {
            EXPECT_TRUE(online.GetParameter(id)->GetNotifyChanges()) << id;
        }
    }
    EXPECT_FALSE(online.GetParameter(41000)->GetNotifyChanges());
    EXPECT_FALSE(online.GetParameter(60000)->GetNotifyChanges());

    Get(online, 110).SetLabel(L"message_Label");
    const auto events = ui.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), std::make_pair(LONG{110}, std::wstring(L"110"))), 1);
}

TEST_F(GeneratedStores, NamesAreRegisteredByTheOnlineRunOnly) {
    CHARTParameterInitializer(&offline, nullptr, &operations, &layer).Initialize();
    EXPECT_FALSE(services.GetLookup()->HasName(L"pressureValue"));
    CHARTParameterInitializer(&online, &services, &operations, &layer).Initialize();
    for (const auto& [name, id] :
         std::vector<std::pair<const wchar_t*, LONG>>{{L"pressureValue", 4},
                                                      {L"units_code", 63},
                                                      {L"eeprom_select", 124},
                                                      {L"press", 41000},
                                                      {L"loop_warning_variables", 46001},
                                                      {L"Tessmor_image", 60001}})
        EXPECT_EQ(services.GetLookup()->GetIDForName(name), id) << std::wstring(name).size();
}

TEST_F(GeneratedStores, RecordsAndArraysResolve) {
    StartUp();
    auto& primary = Get<CStandardCollectionParameter>(offline, 41004);
    EXPECT_EQ(primary.GetMember(14), offline.GetParameter(41000));
    EXPECT_EQ(primary.GetMember(15), offline.GetParameter(41003));
    EXPECT_EQ(primary.GetMember(16), offline.GetParameter(41002));
    EXPECT_EQ(Get<CStandardCollectionParameter>(offline, 41005).GetMember(14), offline.GetParameter(41001));
    auto& press = Get<CStandardCollectionParameter>(offline, 41000);
    EXPECT_EQ(press.GetMemberCount(), 7);
    EXPECT_EQ(press.GetMember(5), offline.GetParameter(9));
    EXPECT_EQ(press.GetMembers().at(5).name, L"damping_value");
    EXPECT_EQ(press.GetMembers().at(5).helpKey, L"seconds_damping_value_help");

    auto& devices = Get<CHARTIndexArray>(offline, 46000);
    EXPECT_EQ(devices.GetParameterAtIndex(1), offline.GetParameter(41001));
    EXPECT_EQ(Get<CHARTIndexArray>(offline, 46002).GetParameterAtIndex(0), offline.GetParameter(41004));

    auto& warnings = Get<CHARTIndexArray>(offline, 46001);
    EXPECT_EQ(warnings.GetElementCount(), 15);
    EXPECT_EQ(warnings.FindElement(11).parameterId, 0);
    EXPECT_EQ(warnings.GetParameterAtIndex(15), offline.GetParameter(55));
    EXPECT_EQ(warnings.GetParameterAtIndex(14), offline.GetParameter(1));

    EXPECT_EQ(Get<CImageParameter>(offline, 60001).GetImagePath(), L"Tessmor_image_ImagePath");
    EXPECT_EQ(Get(offline, 4).GetUnitParameter(), offline.GetParameter(5));
    EXPECT_EQ(Get(offline, 22).GetUnitParameter(), offline.GetParameter(12));
    const auto& dependents = Get(offline, 120).GetDependentParameters();
    ASSERT_EQ(dependents.size(), 1u);
    EXPECT_EQ(dependents[0], offline.GetParameter(39));
    EXPECT_EQ(Get(offline, 39).GetUnitParameter(), nullptr);
}

// Fails the fetch of one id once, as a declaration would fail inside the core.
class CFailingStore : public CVirtualMemory {
public:
    CFailingStore(LONG failId)
        : CVirtualMemory(nullptr, nullptr, L"OfflineParameters", false), m_failId(failId) {}
    CParameterBase* GetParameter(LONG id) const override {
        if (id == m_failId && !m_failed) {
            m_failed = true;
            throw std::runtime_error("forced failure");
        }
        return CVirtualMemory::GetParameter(id);
    }

private:
    LONG m_failId;
    mutable bool m_failed = false;
};

TEST_F(GeneratedStores, FailedDeclarationKeepsWhatCameBeforeAndIsLoggedOnce) {
    for (LONG failId : {4L, 60L, 124L}) {
        SCOPED_TRACE(failId);
        const size_t before = ProblemsIn(log.Entries()).size();
        CFailingStore store(failId);
        EXPECT_NO_THROW(CHARTParameterInitializer(&store, nullptr, &operations, &layer).Initialize());
        for (LONG id = 0; id < failId; ++id)
            EXPECT_EQ(store.Contains(id), id != 3) << id;
        for (LONG id = failId + 1; id <= 70000; ++id)
            if (store.Contains(id))
                ADD_FAILURE() << "declared after the failure: " << id;
        const auto entries = ProblemsIn(log.Entries());
        ASSERT_EQ(entries.size(), before + 1);
        const LogEntry& entry = entries.back();
        EXPECT_EQ(entry.level, 1);
        EXPECT_EQ(entry.category, L"");
        EXPECT_EQ(entry.location.rfind(
                      L"CParameterInitializer::Initialize (.\\DTMSpecific\\ParameterInitializer:7123)", 0),
                  0u);
        EXPECT_EQ(entry.details, L"forced failure");
        if (failId > 4) {
            EXPECT_TRUE(store.GetParameter(4)->GetNotifyChanges());
        }
    }
}

// The declarations run to their end; only the core's lookup of the absent polling_address, which
// loop_warning_variables names, is logged.
TEST_F(GeneratedStores, WorkingCopyIsDeclaredWithoutTheStandardParameters) {
    CCommonServices ownServices;
    CVirtualMemory working(nullptr, &ownServices, L"WorkingVM", false);
    CParameterInitializerCustom(layer.CreateParameterInitializer(&working, &ownServices, &operations))
        .Initialize();
    std::vector<LONG> expected = ExpectedIds();
    expected.erase(expected.begin(), expected.begin() + 3);
    EXPECT_EQ(HeldIds(working), expected);
    for (const auto& e : log.Entries())
        EXPECT_EQ(e.location.find(L"CParameterInitializer::Initialize"), std::wstring::npos);
    EXPECT_TRUE(working.GetParameter(124)->GetNotifyChanges());
    EXPECT_EQ(ownServices.GetLookup()->GetIDForName(L"pressureValue"), 4);
}

} // namespace
