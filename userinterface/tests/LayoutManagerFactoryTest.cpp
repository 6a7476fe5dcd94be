#include "userinterface/layoutmanagerfactory.h"

#include "userinterface/genericapplicationview.h"
#include "userinterface/tests/ViewTestControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An item without windows: where the manager put it.
class CItem : public ILayoutItem {
public:
    CItem(int width, int height, int group = 0, int column = 0, bool newRow = true, POINT at = {0, 0})
        : size{width, height}, position(at) {
        SetGroupType(group);
        SetColumn(column);
        SetNewRow(newRow);
    }
    SIZE GetSize() override { return size; }
    POINT GetPosition() override { return position; }
    void MoveTo(int x, int y) override { position = POINT{x, y}; }

    SIZE size;
    POINT position;
};

class CLayoutView : public IApplicationViewLayout {
public:
    ILayoutManager* GetLayoutManager() override { return nullptr; }
    void SetLayoutManager(ILayoutManager*) override {}
    void SetScrollSize(SIZE size) override { scrollSizes.push_back(size); }
    std::vector<SIZE> scrollSizes;
};

struct Placed {
    long x, y;
    bool operator==(const Placed&) const = default;
};

class LayoutManagerTest : public ::testing::Test {
protected:
    std::vector<Placed> Lay(const std::wstring& name, std::vector<CItem>& items, bool divider = false) {
        std::unique_ptr<ILayoutManager> manager(
            CLayoutManagerFactory::GetInstance().CreateLayoutManager(name, &view, divider));
        EXPECT_TRUE(manager);
        if (!manager)
            return {};
        manager->AddItem(nullptr);
        for (CItem& item : items)
            manager->AddItem(&item);
        manager->DoLayout();
        std::vector<Placed> placed;
        for (const CItem& item : items)
            placed.push_back({item.position.x, item.position.y});
        return placed;
    }
    SIZE LastScrollSize() const { return view.scrollSizes.empty() ? SIZE{-1, -1} : view.scrollSizes.back(); }

    CLayoutView view;
};

TEST_F(LayoutManagerTest, SingleColumnStacksItemsAndSharesRowsWithinAGroup) {
    struct Case {
        std::vector<int> groups;
        std::vector<Placed> expected;
    };
    const std::vector<Case> cases{
        {{0, 0, 0}, {{22, 20}, {22, 48}, {22, 86}}},
        {{5, 5, 0}, {{22, 20}, {144, 20}, {22, 58}}},
        {{5, 6, 6}, {{22, 20}, {22, 48}, {124, 48}}},
        {{5, 0, 5}, {{22, 20}, {22, 48}, {22, 86}}},
    };
    for (const Case& c : cases) {
        std::vector<CItem> items{{100, 20, c.groups[0]}, {80, 30, c.groups[1]}, {60, 20, c.groups[2]}};
        EXPECT_EQ(c.expected, Lay(L"SingleColumnLayout", items)) << c.groups[0] << c.groups[1] << c.groups[2];
    }
}

TEST_F(LayoutManagerTest, SingleColumnScrollSizeCoversEveryItem) {
    std::vector<CItem> items{{100, 20, 5}, {300, 30, 5}, {60, 20}};
    Lay(L"SingleColumnLayout", items);
    const SIZE extent = LastScrollSize();
    EXPECT_EQ(144 + 300, extent.cx);
    EXPECT_EQ(58 + 20, extent.cy);

    std::vector<CItem> none;
    Lay(L"SingleColumnLayout", none);
    EXPECT_EQ(22, LastScrollSize().cx);
    EXPECT_EQ(8, LastScrollSize().cy);
}

TEST_F(LayoutManagerTest, DoubleColumnStartsTheRightColumnAfterTheWidestLeftItem) {
    std::vector<CItem> items{{100, 20, 0, 0}, {50, 20, 0, 1, false}, {60, 30, 0, 0}, {40, 20, 0, 1}};
    EXPECT_EQ((std::vector<Placed>{{22, 20}, {210, 20}, {22, 48}, {210, 86}}),
              Lay(L"DoubleColumnLayout", items));
    EXPECT_EQ(210 + 100, LastScrollSize().cx); // every width counts from the right column
    EXPECT_EQ(114, LastScrollSize().cy);
}

TEST_F(LayoutManagerTest, DummyLayoutKeepsPositionsAndNeverShrinks) {
    std::unique_ptr<ILayoutManager> manager(
        CLayoutManagerFactory::GetInstance().CreateLayoutManager(L"DummyLayout", &view, false));
    ASSERT_TRUE(manager);
    manager->DoLayout();
    EXPECT_EQ(0, LastScrollSize().cx);
    CItem far{50, 20, 0, 0, true, {200, 100}};
    CItem near{10, 10, 0, 0, true, {5, 5}};
    manager->AddItem(&far);
    manager->AddItem(&near);
    manager->DoLayout();
    EXPECT_EQ(200, far.position.x);
    EXPECT_EQ(5, near.position.y);
    EXPECT_EQ(250, LastScrollSize().cx);
    EXPECT_EQ(120, LastScrollSize().cy);
    far.position = POINT{0, 0};
    manager->DoLayout();
    EXPECT_EQ(250, LastScrollSize().cx);
}

TEST_F(LayoutManagerTest, NamesAreExact) {
    for (const wchar_t* name : {L"singlecolumnlayout", L"DUMMYLAYOUT", L"", L"DoubleColumn"})
        EXPECT_EQ(nullptr, CLayoutManagerFactory::GetInstance().CreateLayoutManager(name, &view, true))
            << name;
}

TEST(DoubleColumnLayoutTest, TheDividerIsAnEtchedLineBetweenTheColumns) {
    uitest::CViewHost host;
    CGenericApplicationView view;
    ASSERT_TRUE(view.Create(host));
    auto* manager =
        CLayoutManagerFactory::GetInstance().CreateLayoutManager(L"DoubleColumnLayout", &view, true);
    view.SetLayoutManager(manager);
    auto* left = new uitest::CViewTestControl(&view, 1, L"A", RECT{0, 0, 100, 20});
    auto* shorter = new uitest::CViewTestControl(&view, 2, L"B", RECT{0, 0, 60, 20});
    left->CreateControl();
    shorter->CreateControl();
    view.AddControl(left);
    view.AddControl(shorter);
    manager->DoLayout();

    HWND divider = nullptr;
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongW(child, GWL_STYLE) & SS_ETCHEDVERT)
            divider = child;
    ASSERT_TRUE(divider);
    RECT r{};
    GetWindowRect(divider, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(view, &corner);
    EXPECT_EQ(166, corner.x);
    EXPECT_EQ(20, corner.y);
    EXPECT_EQ(1, r.right - r.left);
    EXPECT_EQ(76 - 20, r.bottom - r.top);
}

} // namespace
