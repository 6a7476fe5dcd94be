#include "DeviceModel/Descriptions/MenuItem.h"

#include <gtest/gtest.h>

TEST(MenuItem, StartsEmptyAndAnswersNoneOutOfRange) {
    CMenuItemBase root(999999, L"", nullptr, true);
    EXPECT_EQ(0u, root.GetRoles());
    EXPECT_FALSE(root.IsDoubleColumn());
    EXPECT_TRUE(root.HasVerticalDivider());
    EXPECT_EQ(-1, root.GetHelpContextId());
    auto* child = new CMenuItemBase(100, L"{MAIN}", &root, true);
    root.AddChild(child);
    auto* entry = new MenuEntry;
    entry->id = 7;
    root.AddEntry(entry);
    for (LONG index : {-1L, 1L}) {
        EXPECT_EQ(nullptr, root.GetChild(index)) << index;
        EXPECT_EQ(nullptr, root.GetEntry(index)) << index;
    }
    EXPECT_EQ(child, root.GetChild(0));
    EXPECT_EQ(&root, child->GetParent());
    EXPECT_EQ(entry, root.FindEntry(7));
    EXPECT_EQ(nullptr, root.FindEntry(8));
    root.AddRoles(0x03);
    root.AddRoles(0x04);
    EXPECT_EQ(0x07u, root.GetRoles());

    const MenuEntry fresh;
    EXPECT_TRUE(fresh.visible);
    EXPECT_TRUE(fresh.horizontal);
    EXPECT_FALSE(fresh.autoSize);
    EXPECT_EQ(-1, fresh.helpContextId);
}
