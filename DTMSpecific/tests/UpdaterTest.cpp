#include "DTMSpecific/tests/GeneratedStores.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/ImageParameter.h"

#include <vector>

namespace {

// The write-protect list in its order, sw_write_protect left out.
const LONG Protected[] = {2,  9,  117, 18,  24, 111, 112, 21, 118, 5,  38, 31,  25, 32,
                          17, 55, 33,  119, 20, 19,  34,  27, 22,  12, 26, 110, 28, 23};

TEST_F(GeneratedStores, WriteProtectionSetsHandlingInBothStores) {
    StartUp();
    for (CVirtualMemory* store : {&online, &offline}) {
        SCOPED_TRACE(store->GetName());
        for (LONG id : Protected)
            EXPECT_EQ(Get(*store, id).GetHandling(), 0) << id;
        EXPECT_EQ(Get(*store, 50).GetHandling(), 0);

        const struct {
            ULONG hardware, software, analogOutput;
            LONG listed, limits, softwareSwitch;
        } cases[] = {
            {0, 0, 0, 2, 2, 2}, {0, 0, 1, 2, 0, 2}, {1, 0, 0, 0, 0, 0},
            {0, 1, 0, 0, 0, 2}, {1, 1, 0, 0, 0, 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.hardware << c.software << c.analogOutput);
            Get(*store, 52).GetValueWrapper()->SetULong(c.analogOutput);
            Get(*store, 50).GetValueWrapper()->SetULong(c.software);
            Set(*store, 51, c.hardware);
            for (LONG id : Protected)
                EXPECT_EQ(Get(*store, id).GetHandling(), (id == 33 || id == 34) ? c.limits : c.listed) << id;
            EXPECT_EQ(Get(*store, 50).GetHandling(), c.softwareSwitch);
            // The software switch's own updater gives the same list, never touching itself.
            Get(*store, 50).SetHandling(7);
            Get(*store, 50).RunReadNotifications();
            for (LONG id : Protected)
                EXPECT_EQ(Get(*store, id).GetHandling(), (id == 33 || id == 34) ? c.limits : c.listed) << id;
            EXPECT_EQ(Get(*store, 50).GetHandling(), 7);
            Set(*store, 52, c.analogOutput);
            EXPECT_EQ(Get(*store, 33).GetHandling(), c.limits);
            EXPECT_EQ(Get(*store, 34).GetHandling(), c.limits);
        }
    }
}

TEST_F(GeneratedStores, VisibilityFollowsTheWatchedValues) {
    StartUp();
    struct Case {
        const char* name;
        std::vector<std::pair<LONG, ULONG>> values; // set in order, each with its notifications
        std::vector<std::pair<LONG, bool>> visible;
    };
    const Case cases[] = {
        {"alarm pv 0", {{17, 0}}, {{18, false}, {19, false}}},
        {"alarm pv 1", {{17, 1}}, {{18, true}, {19, false}}},
        {"alarm pv 3", {{17, 3}}, {{18, true}, {19, true}}},
        {"alarm pv outside", {{17, 4}}, {{18, false}, {19, false}}},
        {"alarm temp 2", {{20, 2}}, {{21, false}, {22, true}}},
        {"cutoff 255", {{117, 1}, {29, 255}}, {{30, false}, {29, true}}},
        {"cutoff 3", {{117, 1}, {29, 3}}, {{30, true}}},
        {"linear", {{29, 0}, {117, 0}}, {{29, false}, {30, false}, {26, true}}},
        {"square root", {{25, 1}, {117, 1}}, {{26, false}, {29, true}}},
        {"display mode 2", {{117, 0}, {25, 2}}, {{26, false}, {38, false}, {27, false}, {28, false}}},
        {"display mode 3",
         {{117, 0}, {25, 3}},
         {{26, true}, {38, true}, {31, true}, {32, true}, {27, true}, {28, true}}},
        {"type 33", {{35, 33}}, {{55, true}}},
        {"type 16", {{35, 16}}, {{55, false}}},
        {"type 128", {{35, 128}}, {{55, false}}},
        {"type 162", {{35, 162}}, {{55, true}}},
        {"contact output", {{53, 2}}, {{24, true}, {16, true}, {23, true}}},
        {"no contact output", {{53, 1}}, {{24, false}, {16, false}, {23, false}}},
    };
    for (CVirtualMemory* store : {&online, &offline})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " " << store->GetName().size());
            for (const auto& [id, value] : c.values)
                Set(*store, id, value);
            for (const auto& [id, visible] : c.visible)
                EXPECT_EQ(Get(*store, id).IsVisible(), visible) << id;
        }
}

TEST_F(GeneratedStores, MethodValidityAndTheDisplayMenu) {
    StartUp();
    // Declared values: transfer function 0, no hardware options.
    EXPECT_TRUE(operations.Method(20003).valid);
    EXPECT_FALSE(operations.Method(20004).valid);
    EXPECT_FALSE(operations.Method(20011).valid);
    EXPECT_FALSE(menus.menus[1005015].visible);
    const int onlineSets = menus.menus[1005015].visibilitySets;
    EXPECT_EQ(onlineSets, 1) << "only the online store switches the menu";

    Set(online, 117, 1);
    EXPECT_FALSE(operations.Method(20003).valid);
    EXPECT_TRUE(operations.Method(20004).valid);
    Set(online, 53, 3);
    EXPECT_TRUE(menus.menus[1005015].visible);
    EXPECT_TRUE(operations.Method(20011).valid && operations.Method(20012).valid);
    const int afterOnline = menus.menus[1005015].visibilitySets;
    EXPECT_GT(afterOnline, onlineSets);
    Set(offline, 53, 0);
    EXPECT_TRUE(menus.menus[1005015].visible);
    EXPECT_EQ(menus.menus[1005015].visibilitySets, afterOnline);
    EXPECT_FALSE(operations.Method(20011).valid);
}

TEST_F(GeneratedStores, UnitListsFollowTheUnitSystem) {
    StartUp();
    for (CVirtualMemory* store : {&online, &offline}) {
        SCOPED_TRACE(store->GetName());
        auto& pressure = Get<CEnum8Parameter>(*store, 5);
        auto& display = Get<CEnum8Parameter>(*store, 27);
        pressure.GetValueWrapper()->SetUChar(6);
        EXPECT_EQ(pressure.GetPossibleValueCount(), 16);
        EXPECT_EQ(pressure.GetDescriptionForValue(BYTE{171}), L"pressureUnits_171_enumDescr");
        EXPECT_EQ(display.GetDescriptionForValue(BYTE{251}), L"disp_unit_251_enumDescr");
        EXPECT_EQ(Value(*store, 27), 0u);

        Set(*store, 14, 1);
        EXPECT_EQ(pressure.GetPossibleValueCount(), 4);
        EXPECT_EQ(Value(*store, 5), 174u);
        EXPECT_EQ(pressure.GetDescriptionForValue(BYTE{12}), L"pressureUnits_12_enumDescr");
        EXPECT_EQ(pressure.GetHelpForValue(BYTE{12}), L"");
        EXPECT_FALSE(pressure.IsDefinedValue(6));
        EXPECT_EQ(display.GetPossibleValueCount(), 34);
        EXPECT_EQ(Value(*store, 27), 251u);

        Set(*store, 14, 0);
        EXPECT_EQ(pressure.GetPossibleValueCount(), 16);
        EXPECT_EQ(Value(*store, 5), 174u) << "174 is in both lists";
        EXPECT_EQ(Value(*store, 27), 251u);
        ULONG first = 0;
        ASSERT_TRUE(pressure.GetPossibleValueAt(0, first));
        EXPECT_EQ(first, 4u);
    }
}

TEST_F(GeneratedStores, StatusImageFollowsTheStatusBytes) {
    StartUp();
    auto& image = Get<CImageParameter>(online, 60000);
    const struct {
        ULONG status[4];
        LONG readId;
        const wchar_t* key;
    } cases[] = {
        {{0, 0, 0, 0}, 120, L"status_image_ImagePath_2"}, {{0, 0, 0, 0}, 123, L"status_image_ImagePath_11"},
        {{0, 0, 0, 1}, 121, L"status_image_ImagePath_3"}, {{0, 4, 0, 0}, 122, L"status_image_ImagePath_7"},
        {{8, 4, 0, 0}, 120, L"status_image_ImagePath_0"}, {{0, 0, 16, 0}, 123, L"status_image_ImagePath_10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readId);
        for (LONG i = 0; i < 4; ++i)
            Get(online, 120 + i).GetValueWrapper()->SetULong(c.status[i]);
        Get(online, c.readId).RunReadNotifications();
        EXPECT_EQ(image.GetImagePath(), c.key);
    }
}

// A working copy has no tag, no menu builder and here no methods either: those statements are
// skipped and the others still run.
TEST_F(GeneratedStores, MissingParametersMethodsAndMenusAreSkipped) {
    CTestOperations noMethods;
    CCommonServices ownServices;
    CVirtualMemory working(nullptr, &ownServices, L"WorkingVM", false);
    layer.CreateParameterInitializer(&working, &ownServices, &noMethods)->Initialize();
    EXPECT_NO_THROW(working.RunUpdaters(nullptr));
    EXPECT_EQ(Get(working, 9).GetHandling(), 0);
    Set(working, 51, 0);
    Set(working, 50, 0);
    EXPECT_EQ(Get(working, 9).GetHandling(), 2);
    EXPECT_NO_THROW(Set(working, 53, 3));
    EXPECT_TRUE(Get(working, 24).IsVisible());
    EXPECT_NO_THROW(Set(working, 117, 1));

    // The online store run without a menu builder touches no menu.
    CHARTParameterInitializer(&online, &services, &operations, &layer).Initialize();
    online.RunUpdaters(nullptr);
    Set(online, 53, 1);
    EXPECT_EQ(menus.menus[1005015].visibilitySets, 0);
    EXPECT_TRUE(operations.Method(20003).valid);
}

} // namespace
