#include "DTMSpecific/DeclarationTables.h"
#include "DTMSpecific/tests/GeneratedStores.h"
#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/HARTIndexArray.h"
#include "DeviceModel/ImageParameter.h"
#include "DeviceModel/StandardCollectionParameter.h"
#include "common/LanguageSupportImpl.h"
#include "common/Paths.h"
#include "platform/base/Text.h"
#include "platform/win32/Module.h"

#include <algorithm>
#include <array>
#include <set>

namespace {

// The keys of the enumeration values seen, with their help keys.
std::set<std::wstring> enumerationKeys;

void Collect(CParameterBase* parameter, std::set<std::wstring>& keys) {
    auto add = [&](const std::wstring& key) {
        if (!key.empty())
            keys.insert(key);
    };
    auto addValue = [&](const std::wstring& key) {
        add(key);
        if (!key.empty() && key.find(L'_') != std::wstring::npos)
            enumerationKeys.insert(key);
    };
    add(parameter->CParameterBase::GetLabel());
    add(parameter->CParameterBase::GetHelp());
    if (auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter))
        add(primitive->GetUnit());
    if (auto* enumeration = dynamic_cast<CEnumParameter*>(parameter))
        for (const auto& value : enumeration->GetPossibleValues()) {
            addValue(value->GetDescription());
            addValue(value->GetHelp());
        }
    if (auto* bits = dynamic_cast<CBitEnumParameter*>(parameter))
        for (const auto& value : bits->GetPossibleValues()) {
            addValue(value->GetDescription());
            addValue(value->GetHelp());
        }
    if (auto* record = dynamic_cast<CStandardCollectionParameter*>(parameter))
        for (const auto& [id, member] : record->GetMembers()) {
            add(member.name);
            add(member.helpKey);
        }
    if (auto* array = dynamic_cast<CHARTIndexArray*>(parameter))
        for (const auto& element : array->GetElements()) {
            add(element.name);
            add(element.helpKey);
        }
    if (auto* image = dynamic_cast<CImageParameter*>(parameter))
        add(image->GetImagePath());
}

// What a key formed from a parameter's name and a value would show without a text of its own
// ("temperatureUnits 32"); empty for the other keys, which name what they stand for.
std::wstring KeyAsText(std::wstring key) {
    for (const wchar_t* suffix :
         {L"_BitEnumDescr", L"_BitEnumHelp", L"_EnumDescr", L"_EnumHelp", L"_enumDescr"}) {
        const std::wstring s(suffix);
        if (key.size() > s.size() && key.compare(key.size() - s.size(), s.size(), s) == 0) {
            key.resize(key.size() - s.size());
            std::replace(key.begin(), key.end(), L'_', L' ');
            return key;
        }
    }
    return std::wstring();
}

// The build merges the generated texts into the language file beside this test, as beside the DTM.
TEST_F(GeneratedStores, EveryKeyOfBothStoresHasAText) {
    StartUp();
    std::set<std::wstring> keys;
    for (CVirtualMemory* store : {&online, &offline}) {
        for (LONG id = 0; id <= 70000; ++id)
            if (store->Contains(id))
                Collect(store->GetParameter(id), keys);
        // The keys the updaters form: both unit lists and every status picture.
        for (ULONG system : {1u, 0u}) {
            Set(*store, 14, system);
            Collect(store->GetParameter(5), keys);
            Collect(store->GetParameter(27), keys);
        }
        for (const auto& status : std::vector<std::array<ULONG, 4>>{{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}})
            for (LONG reader = 120; reader <= 123; ++reader) {
                for (LONG i = 0; i < 4; ++i)
                    Get(*store, 120 + i).GetValueWrapper()->SetULong(status[i]);
                Get(*store, reader).RunReadNotifications();
                Collect(store->GetParameter(60000), keys);
            }
    }
    // The command table's response codes and the menus' brace keys.
    const declarations::DeviceDeclarations& d = declarations::GetDeviceDeclarations();
    for (const auto& code : d.responseCodes)
        keys.insert(code.descriptionKey);
    for (const auto& op : d.menuOps) {
        const std::wstring text = op.text;
        if (text.size() > 2 && text.front() == L'{' && text.back() == L'}')
            keys.insert(text.substr(1, text.size() - 2));
    }
    EXPECT_TRUE(keys.count(L"diaplay_page_Label") && keys.count(L"invalid_poll_address_selection"));
    EXPECT_GT(keys.size(), 1000u);
    EXPECT_TRUE(keys.count(L"status_image_ImagePath_11") && keys.count(L"pressureUnits_12_enumDescr"));

    const std::wstring file = JoinPath(GetModuleDirectory(nullptr), L".\\NLS\\Language.xml");
    CLanguageSupportImpl language;
    language.SetLanguageFromFile(file, L"1033", false);
    for (const auto& key : keys)
        EXPECT_TRUE(language.HasText(key)) << text::ToUtf8(key);
    // Every enumeration value, the units among them, shows a text of its own, never its key.
    EXPECT_GT(enumerationKeys.size(), 500u);
    for (const auto& key : enumerationKeys) {
        const std::wstring text = language.GetText(key);
        EXPECT_NE(text, key) << text::ToUtf8(key);
        EXPECT_NE(text, KeyAsText(key)) << text::ToUtf8(key);
    }

    const struct {
        const wchar_t* key;
        const wchar_t* text;
    } texts[] = {
        {L"degrees_celsius_help", L"Degrees Celsius"},
        {L"Allen_Bradley", L"Allen Bradley"},
        {L"company_identification_code_141_EnumDescr", L"Manufacturer 141"},
        {L"pressureValue_Label", L"pressureValue"},
        {L"pressureUnits_12_enumDescr", L"kPa"},
        {L"kPA", L"kPa"},
        {L"disp_unit_1_enumDescr", L"inH2O"},
        {L"temperatureUnits_32_EnumDescr", L"degC"},
        {L"alarm_pv_conf_0_EnumDescr", L"Off"},
        {L"disp_mode_1_EnumDescr", L"Pressure"},
        {L"ERROR_TEXT_516", L"Unknown error"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(language.GetText(t.key), t.text) << text::ToUtf8(t.key);
}

} // namespace
