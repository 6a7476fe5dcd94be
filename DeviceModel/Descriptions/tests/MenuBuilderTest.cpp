#include "DeviceModel/Descriptions/MenuBuilder.h"

#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/BrandingManager.h"
#include "DeviceModel/DateParameter.h"
#include "DeviceModel/Descriptions/tests/ServiceFixture.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/ImageParameter.h"
#include "DeviceModel/IndexParameter.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/StringParameter.h"
#include "common/XMLLoader.h"
#include "dtmbase/documents/UserInfo.h"
#include "frame/schemas/SchemaFolder.h"

#include <functional>

namespace {

const wchar_t kNone[] = L"<none>";
using Checks = std::vector<std::pair<std::wstring, std::wstring>>;
const wchar_t kProgId[] = L"Calderis.KorvanePyrel1Ctrl";

// The parameter under id 7 of the store.
template <class P, class... Args> P* Make(CVirtualMemory& store, Args&&... args) {
    auto* parameter = new P(&store, 7, L"p7", std::forward<Args>(args)...);
    store.Add(parameter, 7);
    return parameter;
}

class CBooleanParameter : public CUInt8Parameter {
public:
    CBooleanParameter(CVirtualMemory* store, LONG id, const std::wstring& name)
        : CUInt8Parameter(store, id, name) {
        SetDataType(110);
    }
};

class CUInt64Parameter : public CUInt8Parameter {
public:
    CUInt64Parameter(CVirtualMemory* store, LONG id, const std::wstring& name)
        : CUInt8Parameter(store, id, name) {
        SetDataType(17);
    }
};

} // namespace

class MenuBuilderTest : public ServiceFixture {
protected:
    MenuBuilderTest() {
        texts.AddText(L"{MENU}", L"unused");
        texts.AddText(L"MAIN", L"Main menu");
    }

    std::wstring Layout(ULONG level = 3, const std::wstring& progId = kProgId) {
        CFakeUserInfo user(static_cast<LONG>(level));
        return builder.GetLayoutDescription(&user, progId, 1);
    }
    std::wstring View(LONG menuId, LONG level = 3) {
        CFakeUserInfo user(level);
        return builder.GetMenuLayoutDescription(&user, kProgId, 1, menuId);
    }
    // A tree with one top-level menu 100 whose view is declared by the body.
    std::wstring ViewOf(const std::function<void(IMenuBuilder&)>& body, bool doubleColumn = false) {
        builder.AddMenuTree(kProgId, false);
        builder.BeginMenu(100, L"menu100", L"Menu", true, -1);
        if (doubleColumn)
            builder.SetVerticalDivider(true);
        body(builder);
        builder.EndMenu();
        return View(100);
    }

    CMenuBuilder builder{&registry, nullptr, &services, nullptr, &dtm, &audit, &operations};
};

TEST_F(MenuBuilderTest, UserRolesFromLevelAndFlags) {
    const struct {
        LONG level;
        bool administrator;
        bool oem;
        ULONG roles;
    } cases[] = {
        {0, false, false, 0x01}, {1, false, false, 0x02}, {2, false, false, 0x04},
        {3, false, false, 0x08}, {7, false, false, 0x01}, {-1, false, false, 0x01},
        {2, true, false, 0x24},  {0, false, true, 0x11},  {3, true, true, 0x38},
    };
    for (const auto& c : cases) {
        CFakeUserInfo user(c.level, c.administrator, c.oem);
        EXPECT_EQ(c.roles, CMenuBuilder::GetUserRoles(&user)) << c.level << c.administrator << c.oem;
    }
}

TEST_F(MenuBuilderTest, UserRolesFollowTheFrameUserInformation) {
    CComPtr<IXMLDOMSchemaCollection> previous = GetXMLLoader().GetSchemaCache();
    GetXMLLoader().SetSchemaCache(frameschemas::LoadSchemaCache(frameschemas::Flavour::Fdt121));
    CUserInfo user;
    // Without a document the flags fail: the observer bit stands alone.
    EXPECT_EQ(0x01u, CMenuBuilder::GetUserRoles(&user));
    const struct {
        const wchar_t* attributes;
        ULONG roles;
    } cases[] = {
        {L"userLevel='maintenance' administrator='1'", 0x24},
        {L"userLevel='observer' oemService='1'", 0x11},
        {L"userLevel='planningEngineer' administrator='0' oemService='1'", 0x18},
    };
    for (const auto& c : cases) {
        user.LoadFromXML(
            std::wstring(L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation ") +
            c.attributes + L"/></FDT>");
        EXPECT_EQ(c.roles, CMenuBuilder::GetUserRoles(&user)) << c.attributes;
    }
    GetXMLLoader().SetSchemaCache(previous);
}

TEST_F(MenuBuilderTest, RolesDecideWhoSeesWhichMenu) {
    builder.AddMenuTree(kProgId, true);
    builder.BeginMenu(100, L"open", L"{MAIN}", true, -1); // no roles: gets the root's at EndMenu
    builder.BeginMenu(101, L"inner", L"Inner", true, -1);
    builder.EndMenu();
    builder.EndMenu();
    builder.BeginMenu(200, L"service", L"Service", true, -1);
    builder.AddRoles(0x0C);
    builder.BeginMenu(201, L"planning", L"Planning", true, -1);
    builder.AddRoles(0x08);
    builder.EndMenu();
    builder.EndMenu();

    const std::wstring planning = Layout(3);
    EXPECT_EQ(kProgId, Attribute(planning, L"/UILayoutDescription/@progId"));
    EXPECT_EQ(L"1", Attribute(planning, L"//NavigationArea/@hide"));
    EXPECT_EQ(L"Main menu", Attribute(planning, L"//Entry[@assignedApplicationViewId='100']/@label"))
        << planning;
    EXPECT_EQ(L"RootItem", Attribute(planning, L"//Entry[@assignedApplicationViewId='100']/@tag"));
    EXPECT_EQ(L"<none>", Attribute(planning, L"//Entry[@assignedApplicationViewId='101']/@tag"));
    EXPECT_NE(
        L"<none>",
        Attribute(planning,
                  L"//Entry[@assignedApplicationViewId='200']/Entry[@assignedApplicationViewId='201']"));

    const std::wstring maintenance = Layout(2);
    EXPECT_NE(L"<none>", Attribute(maintenance, L"//Entry[@assignedApplicationViewId='200']"));
    EXPECT_EQ(L"<none>", Attribute(maintenance, L"//Entry[@assignedApplicationViewId='201']"));
    EXPECT_NE(L"<none>", Attribute(Layout(0), L"//Entry[@assignedApplicationViewId='101']"));
    EXPECT_EQ(L"<none>", Attribute(Layout(0), L"//Entry[@assignedApplicationViewId='200']"));
    EXPECT_EQ(L"0", Attribute(Layout(0), L"//GenericView[0]/@viewId"));
}

TEST_F(MenuBuilderTest, InvisibleMenusLeaveTheTreeButKeepTheirViews) {
    builder.AddMenuTree(kProgId, false);
    builder.BeginMenu(100, L"hidden", L"Hidden", false, -1);
    builder.BeginMenu(101, L"below", L"Below", true, -1);
    builder.AddCaption(L"seen", true);
    builder.EndMenu();
    builder.EndMenu();
    EXPECT_EQ(L"<none>", Attribute(Layout(), L"//Entry"));
    EXPECT_EQ(L"seen", Attribute(View(101), L"//GenericView[@viewId='101']/FdtCaptionControl/@label"));
    // A ProgID that differs in case finds no tree.
    const std::wstring other = Layout(3, L"calderis.korvanepyrel1ctrl");
    EXPECT_EQ(L"<none>", Attribute(other, L"/UILayoutDescription/@progId"));
    EXPECT_EQ(L"0", Attribute(other, L"//GenericView/@viewId"));
}

TEST_F(MenuBuilderTest, AutomaticMenusAndLookups) {
    builder.AddMenuTree(kProgId, false);
    builder.BeginAutoMenu(L"Auto", L"", true);
    builder.EndMenu();
    builder.BeginAutoMenu(L"Auto", L"second", true);
    builder.EndMenu();
    builder.BeginMenu(100, L"named", L"Named", true, 4);
    builder.EndMenu();
    EXPECT_EQ(L"MenuItem1000001", services.GetLookup()->GetName(1000001));
    EXPECT_EQ(L"second", services.GetLookup()->GetName(1000002));
    EXPECT_EQ(nullptr, builder.FindMenu(1000001));
    ASSERT_NE(nullptr, builder.FindMenu(100));
    EXPECT_EQ(100, builder.FindMenu(100)->GetId());
    EXPECT_EQ(builder.FindMenu(100), builder.FindMenuByName(0x01, kProgId, L"named"));
    EXPECT_EQ(nullptr, builder.FindMenuByName(0x01, kProgId, L"unknown"));
    EXPECT_EQ(L"4", Attribute(View(100), L"//GenericView[@viewId='100']/@helpContextId"));

    // Closing the root is ignored.
    const size_t before = log.Entries().size();
    EXPECT_NE(nullptr, builder.EndMenu());
    EXPECT_EQ(before + 1, log.Entries().size());

    // The root's view answers for its id; an unknown menu answers the template.
    builder.AddCaption(L"root caption", true);
    EXPECT_EQ(L"root caption",
              Attribute(View(999999), L"//GenericView[@viewId='999999']/FdtCaptionControl/@label"));
    EXPECT_EQ(L"<none>", Attribute(View(4242), L"/UILayoutDescription/@progId"));
}

TEST_F(MenuBuilderTest, DoubleColumnPositions) {
    for (LONG id : {1, 2, 3, 4, 6, 8})
        Declare<CUInt8Parameter>(offline, id);
    Declare<CUInt8Parameter>(offline, 5)->SetVisible(false);
    const std::wstring xml = ViewOf(
        [](IMenuBuilder& b) {
            b.AddParameter(1, true, false, false, -1);
            b.AddParameter(2, true, false, false, -1);
            b.NewColumn();
            b.AddParameter(3, false, false, false, -1); // hidden entry: changes nothing
            b.AddParameter(4, true, false, false, -1);
            b.NewRow();
            b.AddParameter(8, true, false, false, -1);
            b.NewRow();
            b.AddParameter(5, true, false, false, -1); // invisible parameter: no control, still a place
            b.AddParameter(6, true, false, false, -1);
        },
        true);
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"1", L"1/0"}, {L"2", L"0/0"}, {L"4", L"0/1"}, {L"8", L"1/0"}, {L"6", L"0/0"}};
    for (const auto& [tag, position] : expected) {
        const std::wstring q = std::wstring(L"//FdtNumericControl[@tag='") + tag + L"']/Location/@";
        EXPECT_EQ(position, Attribute(xml, q + L"newRow") + L"/" + Attribute(xml, q + L"column"))
            << tag << "\n"
            << xml;
    }
    EXPECT_EQ(L"DoubleColumnLayout", Attribute(xml, L"//GenericView[@viewId='100']/@layoutManager"));
    EXPECT_EQ(L"1", Attribute(xml, L"//GenericView[@viewId='100']/@verticalDivider"));
    EXPECT_EQ(L"<none>", Attribute(xml, L"//FdtNumericControl[@tag='3']"));
    EXPECT_EQ(L"<none>", Attribute(xml, L"//GenericView[@viewId='100']/*[5]"));
}

TEST_F(MenuBuilderTest, NewColumnThenControlSitsInTheSecondColumn) {
    Declare<CUInt8Parameter>(offline, 1);
    Declare<CUInt8Parameter>(offline, 2);
    const std::wstring xml = ViewOf([](IMenuBuilder& b) {
        b.AddParameter(1, true, false, false, -1);
        b.NewColumn();
        b.AddParameter(2, true, false, false, -1);
    });
    EXPECT_EQ(L"0", Attribute(xml, L"//FdtNumericControl[@tag='2']/Location/@newRow")) << xml;
    EXPECT_EQ(L"1", Attribute(xml, L"//FdtNumericControl[@tag='2']/Location/@column"));
}

TEST_F(MenuBuilderTest, EmptyMenuShowsTheDevicePictureAndMenuZeroUsesViewZero) {
    builder.AddMenuTree(kProgId, false);
    builder.BeginMenu(100, L"empty", L"Empty", true, -1);
    builder.EndMenu();
    builder.BeginMenu(0, L"zero", L"Zero", true, -1);
    builder.AddCaption(L"in view 0", true);
    builder.EndMenu();
    const std::wstring empty = View(100);
    EXPECT_EQ(L"", Attribute(empty, L"//GenericView[@viewId='100']/FdtImageControl/@tag")) << empty;
    EXPECT_NE(L"<none>", Attribute(empty, L"//GenericView[@viewId='100']/FdtImageControl/@imagePath"));
    EXPECT_EQ(L"0", Attribute(empty, L"//GenericView[0]/@viewId"));
    const std::wstring zero = View(0);
    EXPECT_EQ(L"in view 0", Attribute(zero, L"//GenericView[@viewId='0']/FdtCaptionControl/@label")) << zero;
    EXPECT_EQ(L"<none>", Attribute(zero, L"//GenericView[1]"));
}

TEST_F(MenuBuilderTest, ParameterControlsByDataType) {
    texts.AddText(L"one", L"One");
    texts.AddText(L"image_key", L"/pictures/flange.png");
    struct Case {
        const char* name;
        std::function<void(CVirtualMemory&)> declare;
        bool readOnly;
        LONG help;
        bool autoSize;
        Checks checks;
    };
    const Case cases[] = {
        {"numeric with edit format and help",
         [](auto& s) { Make<CFloatParameter>(s)->SetEditFormat(L"%.2f"); },
         true,
         5,
         false,
         {{L"//FdtNumericControl/@tag", L"7"},
          {L"//FdtNumericControl/@editFormat", L"%.2f"},
          {L"//FdtNumericControl/@helpContextID", L"5"},
          {L"//FdtNumericControl/@enabled", L"0"}}},
        {"editable numeric has no enabled",
         [](auto& s) { Make<CUInt8Parameter>(s); },
         false,
         -1,
         false,
         {{L"//FdtNumericControl/@enabled", kNone}, {L"//FdtNumericControl/@helpContextID", kNone}}},
        {"64-bit integer",
         [](auto& s) { Make<CUInt64Parameter>(s); },
         false,
         -1,
         false,
         {{L"//GenericView[@viewId='100']/*", kNone}}},
        {"boolean",
         [](auto& s) { Make<CBooleanParameter>(s); },
         false,
         -1,
         false,
         {{L"//GenericView[@viewId='100']/*", kNone}}},
        {"enumeration as option buttons",
         [](auto& s) {
             auto* p = Make<CEnum8Parameter>(s);
             p->AddPossibleValue(1u, L"one", L"");
             p->SetPresentationStyle(2);
         },
         false,
         -1,
         false,
         {{L"//FdtOptionControl/ChoiceCollection/Choice/@caption", L"One"},
          {L"//FdtOptionControl/ChoiceCollection/Choice/@tag", L"1"}}},
        {"enumeration as combo box",
         [](auto& s) { Make<CEnum8Parameter>(s)->AddPossibleValue(1u, L"one", L""); },
         false,
         3,
         false,
         {{L"//FdtCustomComboBoxControl/@helpContextID", L"3"}, {L"//FdtCustomComboBoxControl/*", kNone}}},
        {"index ignores the help context",
         [](auto& s) { Make<CIndex8Parameter>(s, 46000); },
         false,
         3,
         false,
         {{L"//FdtCustomComboBoxControl/@tag", L"7"}, {L"//FdtCustomComboBoxControl/@helpContextID", kNone}}},
        {"bit enumeration",
         [](auto& s) {
             auto* p = Make<CBitEnum8Parameter>(s);
             p->AddPossibleValue(1u, L"one", L"");
             p->AddPossibleValue(2u, L"two", L"two_help");
         },
         false,
         -1,
         false,
         {{L"//FdtBitEnumeratedControl/BitEnumeratorList/BitEnumerator[0]/@label", L"One"},
          {L"//FdtBitEnumeratedControl/BitEnumeratorList/BitEnumerator[0]/@tooltip", kNone},
          {L"//FdtBitEnumeratedControl/BitEnumeratorList/BitEnumerator[1]/@tooltip", L"##two_help"},
          {L"//FdtBitEnumeratedControl/BitEnumeratorList/BitEnumerator[1]/@status", L"ok"}}},
        {"bit enumeration as LEDs",
         [](auto& s) { Make<CBitEnum8Parameter>(s)->SetBitEnumMode(2); },
         false,
         -1,
         false,
         {{L"//FdtLEDControl/@tag", L"7"}}},
        {"ascii with auto size",
         [](auto& s) { Make<CStringAsciiParameter>(s, 32); },
         true,
         -1,
         true,
         {{L"//FdtTextControl/@autoSize", L"1"},
          {L"//FdtTextControl/@stringLength", L"32"},
          {L"//FdtTextControl/@enabled", L"0"}}},
        {"packed ascii without auto size",
         [](auto& s) { Make<CStringPackedAsciiParameter>(s, 8); },
         false,
         2,
         false,
         {{L"//FdtPackedAsciiControl/@stringLength", kNone},
          {L"//FdtPackedAsciiControl/@helpContextID", kNone}}},
        {"date",
         [](auto& s) { Make<CDateParameter>(s); },
         false,
         6,
         false,
         {{L"//FdtDatePickerControl/@helpContextID", L"6"}}},
        {"image",
         [](auto& s) { Make<CImageParameter>(s)->SetImagePath(L"image_key"); },
         false,
         -1,
         false,
         {{L"//FdtImageControl/@tag", L"7"}, {L"//FdtImageControl/@imagePath", L"/pictures/flange.png"}}},
        {"invisible",
         [](auto& s) { Make<CUInt8Parameter>(s)->SetVisible(false); },
         false,
         -1,
         false,
         {{L"//GenericView[@viewId='100']/*", kNone}}},
    };
    for (const Case& c : cases) {
        CVirtualMemory store(nullptr, &services, L"Store", false);
        c.declare(store);
        CParameters own;
        own.AddStore(&store, 1);
        CMenuBuilder menus(&own, nullptr, &services, nullptr, &dtm, &audit, &operations);
        menus.AddMenuTree(kProgId, false);
        menus.BeginMenu(100, L"m", L"M", true, -1);
        menus.AddParameter(7, true, c.readOnly, c.autoSize, c.help);
        menus.EndMenu();
        CFakeUserInfo user(0);
        const std::wstring xml = menus.GetMenuLayoutDescription(&user, kProgId, 1, 100);
        for (const auto& [query, expected] : c.checks)
            EXPECT_EQ(expected, Attribute(xml, query)) << c.name << ": " << query << "\n" << xml;
    }
}

TEST_F(MenuBuilderTest, MethodButtons) {
    services.GetLookup()->Register(20000, L"zero_trim");
    services.GetLookup()->Register(20001, L"labelled");
    services.GetLookup()->Register(20002, L"invalid");
    operations.Add(20000, L"zero_trim");
    CFakeMethod* labelled = operations.Add(20001, L"labelled");
    labelled->SetButtonText(L"TRIM_BUTTON");
    texts.AddText(L"TRIM_BUTTON", L"Trim");
    operations.Add(20002, L"invalid")->SetValid(false);
    const std::wstring xml = ViewOf([](IMenuBuilder& b) {
        b.AddMethod(L"zero_trim", true);
        b.AddMethod(L"labelled", true);
        b.AddMethod(L"invalid", true);
    });
    EXPECT_EQ(L"20000", Attribute(xml, L"//FdtButtonControl[@tag='zero_trim']/@actionId")) << xml;
    EXPECT_EQ(L"Trim", Attribute(xml, L"//FdtLabelButtonControl[@tag='labelled']/@buttonText"));
    EXPECT_EQ(L"<none>", Attribute(xml, L"//FdtLabelButtonControl/@icon"));
    EXPECT_EQ(L"20001", Attribute(xml, L"//FdtLabelButtonControl/@actionId"));
    EXPECT_EQ(L"<none>", Attribute(xml, L"//*[@tag='invalid']"));

    builder.BeginMenu(101, L"broken", L"Broken", true, -1);
    builder.AddMethod(L"nosuch", true);
    builder.EndMenu();
    const std::wstring broken = View(101);
    EXPECT_EQ(L"<none>", Attribute(broken, L"/UILayoutDescription/@progId")) << broken;
    EXPECT_EQ(L"<none>", Attribute(broken, L"//GenericView[@viewId='101']"));
}

TEST_F(MenuBuilderTest, MenuViewDataFollowsTheMenuLayout) {
    Declare<CUInt8Parameter>(offline, 12);
    Declare<CUInt8Parameter>(offline, 13);
    ViewOf([](IMenuBuilder& b) {
        b.AddParameter(12, true, true, false, -1);
        b.AddParameter(13, true, false, false, -1);
    });
    CFakeUserInfo user(3);
    const std::wstring data = builder.GetViewData(&user, kProgId, 1, 100);
    EXPECT_EQ(L"0", Attribute(data, L"/ViewData/ControlData[@tag='12']/@enabled")) << data;
    EXPECT_EQ(L"1", Attribute(data, L"/ViewData/ControlData[@tag='13']/@enabled"));
}
