#include "DTMSpecific/tests/GeneratedStores.h"
#include "DTMSpecific/tests/RealMenus.h"
#include "DeviceModel/LookupService.h"

namespace {

const LONG OnlineMenus[] = {1005000, 1005012, 1005010, 1005003, 1005013, 1005008, 1005009, 1005014,
                            1005015, 1005006, 1005007, 1005005, 1005011, 1005016, 1005017, 1005018};

size_t Count(const std::wstring& text, const std::wstring& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The generated menus as the real menu builder keeps and describes them.
TEST(RealMenuBuilder, HoldsBothTreesForEveryRole) {
    CRecordingLogger log;
    CFakeLanguageTexts texts;
    CTestOperations operations;
    CRealMenus menus(&operations);
    CMenuBuilder& builder = menus.builder;

    for (LONG id : OnlineMenus) {
        SCOPED_TRACE(id);
        IMenuItem* menu = builder.FindMenu(id);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetRoles(), 63u);
        EXPECT_EQ(
            builder.FindMenuByName(1, CRealMenus::OnlineProgId, menus.services.GetLookup()->GetName(id)),
            menu);
    }
    EXPECT_EQ(menus.services.GetLookup()->GetName(1005003), L"Online menu: basic_setup");
    EXPECT_EQ(builder.FindMenu(1005001), nullptr);
    EXPECT_NE(builder.FindMenu(1010019), nullptr);
    EXPECT_EQ(builder.FindMenuByName(63, CRealMenus::OnlineProgId, L"Offline menu: offline_device_root_menu"),
              nullptr);

    IMenuItem* basic = builder.FindMenu(1005003);
    EXPECT_TRUE(basic->IsDoubleColumn());
    EXPECT_FALSE(builder.FindMenu(1005005)->IsDoubleColumn());
    // The display menu starts hidden: the declared hardware carries no display.
    EXPECT_FALSE(builder.FindMenu(1005015)->IsVisible());

    CPlanningEngineer user;
    const std::wstring online = builder.GetLayoutDescription(&user, CRealMenus::OnlineProgId, 2);
    EXPECT_NE(online.find(L"UILayoutDescription"), std::wstring::npos)
        << std::string(online.begin(), online.end());
    const std::wstring offline = builder.GetLayoutDescription(&user, CRealMenus::OfflineProgId, 1);
    EXPECT_NE(online, offline);
    EXPECT_GT(Count(online, L"1005003"), 0u);
    EXPECT_EQ(Count(offline, L"1005003"), 0u);
}

} // namespace
