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

#include <array>
#include <set>

namespace {

void Collect(CParameterBase* parameter, std::set<std::wstring>& keys) {
    auto add = [&](const std::wstring& key) {
        if (!key.empty())
            keys.insert(key);
    };
    add(parameter->CParameterBase::GetLabel());
    add(parameter->CParameterBase::GetHelp());
    if (auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter))
        add(primitive->GetUnit());
    if (auto* enumeration = dynamic_cast<CEnumParameter*>(parameter))
        for (const auto& value : enumeration->GetPossibleValues()) {
            add(value->GetDescription());
            add(value->GetHelp());
        }
    if (auto* bits = dynamic_cast<CBitEnumParameter*>(parameter))
        for (const auto& value : bits->GetPossibleValues()) {
            add(value->GetDescription());
            add(value->GetHelp());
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

    const struct {
        const wchar_t* key;
        const wchar_t* text;
    } texts[] = {
        {L"degrees_celsius_help", L"Degrees Celsius"},
        {L"Allen_Bradley", L"Allen Bradley"},
        {L"company_identification_code_141_EnumDescr", L"company identification code 141"},
        {L"pressureValue_Label", L"pressureValue"},
        {L"pressureUnits_12_enumDescr", L"kPA"},
        {L"ERROR_TEXT_516", L"Unknown error"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(language.GetText(t.key), t.text) << text::ToUtf8(t.key);
}

} // namespace
