// The layouts of the registered DTM's own controls handed to the framework's test control: every
// view of the offline and the online tree builds without an error, one test control per element.
#include "userinterface/dtmtests/DtmViewFixture.h"
#include "userinterface/fdtbuttoncontrol.h"
#include "userinterface/fdtcaptioncontrol.h"
#include "userinterface/fdtpackedasciicontrol.h"
#include "userinterface/genericapplicationview.h"
#include "userinterface/tests/FdtTestControls.h"
#include "userinterface/testsupport/hostedcontrol.h"

#include "platform/base/Text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace endtoend {
namespace {

std::wstring WindowTextOf(HWND window) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

class DtmLayouts : public DtmViewTest {
protected:
    void SetUp() override {
        DtmViewTest::SetUp();
        m_factory = &uitest::InstallFdtTestControlFactory();
    }

    // The tree's layout, then every view its entries name, through the controller.
    void CheckTree(Dtm& dtm, const Tree& tree) {
        CComPtr<IParameterAccess> access = dtm.As<IParameterAccess>();
        ASSERT_TRUE(access);
        const CComBSTR progId(tree.progId);
        for (ULONG viewId : LoadTree(access, tree)) {
            SCOPED_TRACE(viewId);
            CheckView(access, progId, tree.mode, viewId);
        }
    }

    void CheckView(IParameterAccess* access, BSTR progId, LONG mode, ULONG viewId) {
        const std::wstring layout = Text([&](BSTR* out) {
            return access->GetMenuLayoutDescription(progId, mode, static_cast<LONG>(viewId), out);
        });
        m_factory->names.clear();
        ASSERT_NO_THROW(Controller().SetLayoutDescription(layout)) << text::ToUtf8(layout);
        const pugi::xml_document document = Document(layout);
        size_t elements = 0, builtControls = 0;
        for (const pugi::xpath_node& view : document.select_nodes("//GenericView")) {
            // Controls are numbered as they are built, so id order is document order.
            std::vector<std::string> tags;
            std::multiset<std::string> valued; // a caption has no tag and no value
            for (pugi::xml_node element : view.node().children()) {
                if (element.type() != pugi::node_element)
                    continue;
                ++elements;
                tags.emplace_back(element.attribute("tag").value());
                if (!tags.back().empty())
                    valued.insert(tags.back());
            }
            IApplicationView* built = Controller().GetView(view.node().attribute("viewId").as_int());
            ASSERT_TRUE(built);
            if (auto* generic = dynamic_cast<CGenericApplicationView*>(built))
                builtControls += generic->GetControls().size();
            const std::wstring request = built->GetControlList();
            std::vector<std::string> listed;
            const pugi::xml_document list = Document(request);
            for (const pugi::xpath_node& control : list.select_nodes("//Control"))
                listed.emplace_back(control.node().attribute("tag").value());
            EXPECT_EQ(tags, listed) << text::ToUtf8(request);

            CComBSTR data;
            ASSERT_EQ(S_OK, access->GetViewData(mode, CComBSTR(request.c_str()), &data));
            std::multiset<std::string> answered;
            const pugi::xml_document values = Document(data.str());
            for (const pugi::xpath_node& control : values.select_nodes("//ControlData"))
                answered.insert(control.node().attribute("tag").value());
            EXPECT_EQ(valued, answered) << text::ToUtf8(request) << "\n" << text::ToUtf8(data.str());
            if (std::string(view.node().attribute("layoutManager").value()) == "DoubleColumnLayout")
                CheckRows(view.node(), built);
        }
        // Every element became a control: of the framework's own kinds, else of the test factory.
        EXPECT_EQ(elements, builtControls);
    }

    // A row begins at an element whose location has newRow "1"; the elements after it with newRow
    // "0" continue it, and the first of them in the right column stands beside the row's first.
    void CheckRows(pugi::xml_node view, IApplicationView* built) {
        auto* generic = dynamic_cast<CGenericApplicationView*>(built);
        ASSERT_TRUE(generic);
        std::vector<ILayoutItem*> controls;
        for (IFdtControl* control : generic->GetControls())
            controls.push_back(dynamic_cast<ILayoutItem*>(control));
        size_t index = 0, rowStart = 0;
        bool rightColumnStarted = false;
        for (pugi::xml_node element : view.children()) {
            if (element.type() != pugi::node_element)
                continue;
            ASSERT_LT(index, controls.size());
            const pugi::xml_node location = element.child("Location");
            if (std::string(location.attribute("newRow").value()) != "0") {
                rowStart = index;
                rightColumnStarted = false;
            }
            if (std::string(location.attribute("column").value()) == "1" && !rightColumnStarted) {
                rightColumnStarted = true;
                ++m_besideNeighbours;
                const POINT first = controls[rowStart]->GetPosition();
                const POINT beside = controls[index]->GetPosition();
                EXPECT_EQ(first.y, beside.y) << element.attribute("tag").value();
                EXPECT_LT(first.x, beside.x) << element.attribute("tag").value();
            }
            ++index;
        }
    }

    // One view of a tree through the controller, as a selection in the tree builds it.
    CGenericApplicationView* BuildView(Dtm& dtm, const Tree& tree, LONG viewId) {
        CComPtr<IParameterAccess> access = dtm.As<IParameterAccess>();
        EXPECT_TRUE(access);
        if (!access)
            return nullptr;
        const CComBSTR progId(tree.progId);
        const std::wstring layout =
            Text([&](BSTR* out) { return access->GetMenuLayoutDescription(progId, tree.mode, viewId, out); });
        EXPECT_NO_THROW(Controller().SetLayoutDescription(layout));
        return dynamic_cast<CGenericApplicationView*>(Controller().GetView(viewId));
    }

    template <class Control> static std::vector<Control*> ControlsOf(CGenericApplicationView* view) {
        std::vector<Control*> found;
        for (IFdtControl* control : view->GetControls())
            if (auto* typed = dynamic_cast<Control*>(control))
                found.push_back(typed);
        return found;
    }

    size_t m_besideNeighbours = 0; // rows checked for their right column
    uitest::CFdtTestControlFactory* m_factory = nullptr;
};

TEST_P(DtmLayouts, OfTheOfflineTree) {
    Dtm dtm = Create(L"PT-501");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(CheckTree(dtm, {L"Calderis.KorvanePyrel1Ctrl", 1}));
    auto& tree = dynamic_cast<CNavigationArea&>(*Controller().GetNavigationArea());
    HTREEITEM root = tree.GetItemByViewId(1010001);
    ASSERT_TRUE(root);
    EXPECT_EQ(nullptr, tree.GetParentItem(root));
    HTREEITEM below = tree.GetItemByViewId(1010019);
    ASSERT_TRUE(below);
    EXPECT_EQ(root, tree.GetParentItem(below));
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

TEST_P(DtmLayouts, OfTheOnlineTreeOfTheConnectedTransmitter) {
    Dtm dtm = Create(L"PT-502");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    ASSERT_TRUE(Connect(dtm));
    ASSERT_NO_FATAL_FAILURE(CheckTree(dtm, {L"Sorrelin.KorvanePyrel1Ctrl", 2}));
    EXPECT_GT(m_besideNeighbours, 0u) << "the online views have double-column rows";
    ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

// The offline identity view: the menu's caption, and packed-ASCII edits for the descriptor and the
// message showing the data set's texts, each limited to its length.
TEST_P(DtmLayouts, TheOfflineIdentityViewShowsTheDataSetsTexts) {
    Dtm dtm = Create(L"PT-503");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    CGenericApplicationView* view = BuildView(dtm, {L"Calderis.KorvanePyrel1Ctrl", 1}, 1010019);
    ASSERT_TRUE(view);
    EXPECT_FALSE(ControlsOf<CFdtCaptionControl>(view).empty());
    std::vector<CFdtPackedAsciiControl*> texts;
    for (CFdtPackedAsciiControl* control : ControlsOf<CFdtPackedAsciiControl>(view))
        if (control->GetTag() == L"111" || control->GetTag() == L"110")
            texts.push_back(control);
    ASSERT_EQ(2u, texts.size());

    CComPtr<IParameterAccess> access = dtm.As<IParameterAccess>();
    CComBSTR data;
    ASSERT_EQ(S_OK, access->GetViewData(1, CComBSTR(view->GetControlList().c_str()), &data));
    view->SetViewData(data.str());
    const pugi::xml_document values = Document(data.str());
    for (CFdtPackedAsciiControl* control : texts) {
        const std::string tag = text::ToUtf8(control->GetTag());
        const pugi::xml_node controlData =
            values.select_node(("//ControlData[@tag='" + tag + "']").c_str()).node();
        ASSERT_TRUE(controlData) << tag;
        EXPECT_EQ(controlData.attribute("value").value(), text::ToUtf8(WindowTextOf(control->m_hWnd))) << tag;
        EXPECT_EQ(controlData.attribute("stringLength").as_uint(), control->SendMessage(EM_GETLIMITTEXT))
            << tag;
    }
    const std::set<LRESULT> limits{texts[0]->SendMessage(EM_GETLIMITTEXT),
                                   texts[1]->SendMessage(EM_GETLIMITTEXT)};
    EXPECT_EQ((std::set<LRESULT>{16, 32}), limits) << "the descriptor's and the message's lengths";
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

// The online view of the device's methods: a button per method, its tag the method's name.
TEST_P(DtmLayouts, TheOnlineMethodsViewGivesAButtonPerMethod) {
    Dtm dtm = Create(L"PT-504");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    ASSERT_TRUE(Connect(dtm));
    CComPtr<IParameterAccess> access = dtm.As<IParameterAccess>();
    const CComBSTR progId(L"Sorrelin.KorvanePyrel1Ctrl");
    const std::wstring layout =
        Text([&](BSTR* out) { return access->GetMenuLayoutDescription(progId, 2, 1005006, out); });
    CGenericApplicationView* view = BuildView(dtm, {L"Sorrelin.KorvanePyrel1Ctrl", 2}, 1005006);
    ASSERT_TRUE(view);
    std::vector<std::wstring> expected;
    const pugi::xml_document document = Document(layout);
    for (const pugi::xpath_node& button : document.select_nodes("//FdtButtonControl"))
        expected.push_back(text::FromUtf8(button.node().attribute("tag").value()));
    ASSERT_FALSE(expected.empty()) << text::ToUtf8(layout);
    std::vector<std::wstring> tags;
    for (CFdtButtonControl* button : ControlsOf<CFdtButtonControl>(view)) {
        tags.push_back(button->GetTag());
        EXPECT_FALSE(tags.back().empty());
        EXPECT_EQ(std::wstring::npos, tags.back().find_first_not_of(L"abcdefghijklmnopqrstuvwxyz_0123456789"))
            << text::ToUtf8(tags.back()) << " is a method's name";
    }
    EXPECT_EQ(expected, tags);
    EXPECT_NE(tags.end(), std::find(tags.begin(), tags.end(), L"zero_trim"));
    ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

INSTANTIATE_TEST_SUITE_P(Fdt, DtmLayouts, ::testing::Values("1.2"));

} // namespace
} // namespace endtoend
