#include "userinterface/layoutdescriptionparser.h"

#include "userinterface/applicationviewbase.h"
#include "userinterface/fdtcontrolbase.h"
#include "userinterface/layoutmanagerfactory.h"
#include "userinterface/navigationarea.h"
#include "userinterface/tabbedapplicationviewbase.h"
#include "userinterface/tests/AreaHost.h"
#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/FdtTestControls.h"
#include "userinterface/textprovider.h"

#include "platform/ui/GdiWrappers.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Owns the views it registers, as the real controller does.
class COwningController : public uitest::CRecordingController {
public:
    bool RegisterView(int viewId, IApplicationView* view) override {
        if (!CRecordingController::RegisterView(viewId, view))
            return false;
        owned[viewId].reset(view);
        return true;
    }
    void RemoveView(int viewId) override {
        CRecordingController::RemoveView(viewId);
        owned.erase(viewId);
    }
    void RemoveAllViews() override {
        CRecordingController::RemoveAllViews();
        owned.clear();
    }

    std::map<int, std::unique_ptr<IApplicationView>> owned;
};

std::wstring Layout(const std::wstring& navigation, const std::wstring& views) {
    return L"<UILayoutDescription><NavigationArea" + navigation + L"</NavigationArea><ApplicationArea>" +
           views + L"</ApplicationArea></UILayoutDescription>";
}

class LayoutDescriptionParser : public uitest::AreaTest {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        RECT pane{0, 0, 150, 240};
        ASSERT_NE(nullptr, tree.Create(parent, pane, nullptr, WS_CHILD | WS_VISIBLE | TVS_HASLINES));
        tree.SetController(&controller);
        controller.navigationArea = &tree;
        controller.applicationAreaWindow = parent;
        factory.names.clear();
    }
    void TearDown() override {
        controller.owned.clear();
        tree.DestroyWindow();
        AreaTest::TearDown();
    }

    void Parse(const std::wstring& layout) {
        CLayoutDescriptionParser parser;
        parser.Initialize(parent, &controller, &tree, tree.m_hWnd, &texts);
        parser.Parse(layout);
    }
    // The items below the parent in order, as "view/tag" with their children in brackets.
    std::wstring TreeText(HTREEITEM under = TVI_ROOT) {
        std::wstring text;
        HTREEITEM item = under == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(under);
        for (; item; item = tree.GetNextSiblingItem(item)) {
            TreeItemInfo* info = tree.GetItemInfo(item);
            text += std::to_wstring(info->viewId) + L"/" + info->tag;
            if (tree.GetChildItem(item))
                text += L"(" + TreeText(item) + L")";
            text += L" ";
        }
        return text;
    }
    ULONG SelectedViewId() {
        TreeItemInfo* info = tree.GetItemInfo(tree.GetSelectedItem());
        return info ? info->viewId : 0;
    }
    IApplicationView* View(int viewId) {
        auto found = controller.owned.find(viewId);
        return found == controller.owned.end() ? nullptr : found->second.get();
    }
    // The test controls of a view in id order.
    std::vector<uitest::CFdtTestControl*> Controls(int viewId) {
        std::vector<uitest::CFdtTestControl*> controls;
        for (auto* control : uitest::CFdtTestControl::Living())
            if (control->ParentView() == View(viewId))
                controls.push_back(control);
        return controls;
    }

    CTextProvider texts;
    COwningController controller;
    CNavigationArea tree;
    uitest::CFdtTestControlFactory& factory = uitest::InstallFdtTestControlFactory();
};

const std::wstring kEntries = L"><Entry label='A' assignedApplicationViewId='7' tag='a'/>"
                              L"<Entry label='B' assignedApplicationViewId='8' tag='b'>"
                              L"<Entry label='C' assignedApplicationViewId='9' tag='c'/></Entry>";

TEST_F(LayoutDescriptionParser, EntriesBecomeTreeItemsInDocumentOrder) {
    Parse(Layout(kEntries, L""));
    EXPECT_EQ(L"7/a 8/b(9/c ) ", TreeText());
    EXPECT_EQ(7u, SelectedViewId()) << "nothing was selected: the first root";
    EXPECT_EQ(static_cast<HWND>(tree), ::GetFocus());
}

TEST_F(LayoutDescriptionParser, ARebuiltTreeSelectsThePreviousViewAgain) {
    Parse(Layout(kEntries, L""));
    tree.SelectItem(tree.GetItemByViewId(9));
    ::SetFocus(parent);
    Parse(Layout(L"><Entry assignedApplicationViewId='9'/><Entry assignedApplicationViewId='5'/>", L""));
    EXPECT_EQ(L"9/ 5/ ", TreeText());
    EXPECT_EQ(9u, SelectedViewId());
    EXPECT_EQ(static_cast<HWND>(tree), ::GetFocus());

    ::SetFocus(parent);
    Parse(Layout(L"><Entry assignedApplicationViewId='4'/>", L""));
    EXPECT_EQ(0u, SelectedViewId());
    EXPECT_EQ(static_cast<HWND>(parent), ::GetFocus());
}

TEST_F(LayoutDescriptionParser, ALayoutWithoutEntriesReplacesItsViewAndLeavesTheTree) {
    Parse(Layout(kEntries, L"<GenericView viewId='3'><X tag='old'/></GenericView>"));
    tree.SelectItem(tree.GetItemByViewId(8));
    IApplicationView* old = View(3);
    controller.calls.clear();
    Parse(Layout(L">", L"<GenericView viewId='3'><X tag='new'/></GenericView>"));
    EXPECT_EQ(L"7/a 8/b(9/c ) ", TreeText());
    EXPECT_EQ(8u, SelectedViewId());
    ASSERT_NE(nullptr, View(3));
    EXPECT_NE(old, View(3));
    EXPECT_EQ(L"<ListOfControls id=\"3\"><Control tag=\"new\"/></ListOfControls>", View(3)->GetControlList());
    EXPECT_EQ((std::vector<std::wstring>{L"RemoveView 3", L"RegisterView 3"}), [&] {
        std::vector<std::wstring> lines;
        for (const auto& line : controller.calls)
            if (line.rfind(L"RemoveView", 0) == 0 || line.rfind(L"RegisterView", 0) == 0)
                lines.push_back(line);
        return lines;
    }());
}

TEST_F(LayoutDescriptionParser, OnlyHideOneHidesTheTree) {
    for (const wchar_t* hide : {L" hide='0'>", L" hide='true'>", L">"})
        Parse(Layout(hide, L""));
    EXPECT_TRUE(controller.Calls(L"HideNavigationArea").empty());
    Parse(Layout(L" hide='1'>", L""));
    EXPECT_EQ((std::vector<std::wstring>{L"HideNavigationArea true"}),
              controller.Calls(L"HideNavigationArea"));
}

TEST_F(LayoutDescriptionParser, LayoutManagerNamesAreExact) {
    Parse(Layout(L">",
                 L"<GenericView viewId='1'/><GenericView viewId='2' layoutManager='SingleColumnLayout'/>"
                 L"<GenericView viewId='3' layoutManager='DoubleColumnLayout'/>"
                 L"<GenericView viewId='4' layoutManager='singlecolumnlayout'/>"));
    auto manager = [&](int id) {
        return dynamic_cast<IApplicationViewLayout*>(View(id))->GetLayoutManager();
    };
    EXPECT_NE(nullptr, dynamic_cast<CDummyLayout*>(manager(1)));
    EXPECT_NE(nullptr, dynamic_cast<CSingleColumnLayout*>(manager(2)));
    EXPECT_NE(nullptr, dynamic_cast<CDoubleColumnLayout*>(manager(3)));
    EXPECT_EQ(nullptr, manager(4));
}

TEST_F(LayoutDescriptionParser, AutoSizedLabelsTakeTheWidestLabelForTheirViewOnly) {
    Parse(Layout(
        L">", L"<GenericView viewId='1' autoSizeLables='1'><X label='Short'/><!-- c -->"
              L"<X label='A much longer label'/></GenericView><GenericView viewId='2'><X/></GenericView>"));
    CClientDC dc(View(1)->GetWindow());
    SIZE widest{};
    dc.GetTextExtent(L"A much longer label", -1, &widest);
    auto first = Controls(1);
    ASSERT_EQ(2u, first.size());
    EXPECT_EQ(widest.cx, first[0]->LabelWidth());
    EXPECT_EQ(widest.cx, first[1]->LabelWidth());
    ASSERT_EQ(1u, Controls(2).size());
    EXPECT_EQ(kDefaultLabelWidth, Controls(2)[0]->LabelWidth());
    EXPECT_EQ(kDefaultLabelWidth, g_labelWidth);
}

TEST_F(LayoutDescriptionParser, AFailingViewPassesItsErrorAndLeavesNothingBehind) {
    size_t windows = win32::LiveWindowCount();
    Parse(Layout(L">", L"<GenericView viewId='1'/>"));
    const size_t perView = win32::LiveWindowCount() - windows;
    controller.RemoveAllViews();
    windows = win32::LiveWindowCount();
    try {
        Parse(Layout(L">", L"<GenericView viewId='2'/><GenericView viewId='3' autoSizeLables='1'>"
                           L"<X label='Label'/><X groupType='x'/></GenericView><GenericView viewId='4'/>"));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ("Input format is not valid", error.what());
    }
    EXPECT_EQ(kDefaultLabelWidth, g_labelWidth);
    EXPECT_NE(nullptr, View(2));
    EXPECT_EQ(nullptr, View(3));
    EXPECT_EQ(nullptr, View(4));
    EXPECT_EQ(windows + perView, win32::LiveWindowCount()) << "view 2 and nothing else";

    EXPECT_THROW(Parse(Layout(L">", L"<GenericView viewId='5' autoSizeLables='yes'/>")), std::runtime_error);
    EXPECT_EQ(nullptr, View(5));
    EXPECT_EQ(windows + perView, win32::LiveWindowCount());
}

TEST_F(LayoutDescriptionParser, TextThatIsNoDocumentChangesNothing) {
    Parse(Layout(kEntries, L""));
    controller.calls.clear();
    Parse(L"<UILayoutDescription><NavigationArea>");
    EXPECT_TRUE(controller.calls.empty());
    EXPECT_EQ(L"7/a 8/b(9/c ) ", TreeText());
}

TEST_F(LayoutDescriptionParser, ATabbedContainerIsOneViewWithAPagePerTab) {
    Parse(Layout(L">", L"<TabbedContainer viewId='20'><GenericView viewId='21' label='One'><X tag='p'/>"
                       L"</GenericView><GenericView viewId='22'/><GenericView viewId='23' label='Three'/>"
                       L"</TabbedContainer>"));
    auto* tabbed = dynamic_cast<CGenericTabbedApplicationView*>(View(20));
    ASSERT_NE(nullptr, tabbed);
    EXPECT_EQ((std::vector<std::wstring>{L"RegisterView 20"}), controller.Calls(L"RegisterView"));
    ASSERT_EQ(3, tabbed->GetTabs().GetPageCount());
    std::vector<std::wstring> texts;
    for (int i = 0; i < 3; ++i) {
        wchar_t text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        tabbed->GetTabs().GetItem(i, &item);
        texts.push_back(text);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"One", L"GenericView", L"Three"}), texts);
    EXPECT_EQ(21u, tabbed->GetTabs().GetPage(0)->GetViewId());
}

} // namespace
