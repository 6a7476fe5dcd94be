// The registered DTM's own views built with both control factories: every control element it
// writes is one they build, so none is skipped, and the offline view of the range, damping, units
// and date shows and edits its values as a user expects.
#include "customcontrols/customcontrolfactory.h"
#include "customcontrols/fdtcustomcomboboxcontrol.h"
#include "customcontrols/fdtdatepickercontrol.h"
#include "customcontrols/fdtnumericcontrol.h"
#include "userinterface/dtmtests/DtmViewFixture.h"
#include "userinterface/genericapplicationview.h"

#include "platform/base/Text.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"

#include <pugixml.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace endtoend {
namespace {

constexpr LONG kOfflineView = 1010019;

// The standard factory's ten and the custom factory's five.
const std::set<std::string> kBuiltNames{
    "FdtTextControl",    "FdtPackedAsciiControl",    "FdtButtonControl",        "FdtImageControl",
    "FdtCaptionControl", "FdtStaticTextControl",     "FdtBitEnumeratedControl", "FdtComboBoxControl",
    "FdtOptionControl",  "FdtIPAddressControl",      "FdtStaticControl",        "FdtDatePickerControl",
    "FdtNumericControl", "FdtCustomComboBoxControl", "FdtFloatBarControl"};

class DtmCustomControls : public DtmViewTest {
protected:
    void SetUp() override {
        DtmViewTest::SetUp();
        static CCustomControlFactory factory;
        CFdtControlFactory::GetInstance().SetCustomControlFactory(&factory);
    }

    // Every view the tree's entries name, built through the controller.
    void CheckTree(Dtm& dtm, const Tree& tree) {
        CComPtr<IParameterAccess> access = dtm.As<IParameterAccess>();
        ASSERT_TRUE(access);
        const CComBSTR progId(tree.progId);
        for (ULONG id : LoadTree(access, tree)) {
            const auto viewId = static_cast<LONG>(id);
            SCOPED_TRACE(viewId);
            const std::wstring menu = Text(
                [&](BSTR* out) { return access->GetMenuLayoutDescription(progId, tree.mode, viewId, out); });
            ASSERT_NO_THROW(Controller().SetLayoutDescription(menu));
            const pugi::xml_document views = Document(menu);
            for (const pugi::xpath_node& view : views.select_nodes("//GenericView")) {
                size_t elements = 0;
                for (pugi::xml_node element : view.node().children()) {
                    if (element.type() != pugi::node_element)
                        continue;
                    ++elements;
                    EXPECT_EQ(1u, kBuiltNames.count(element.name())) << element.name();
                }
                auto* built = dynamic_cast<CGenericApplicationView*>(
                    Controller().GetView(view.node().attribute("viewId").as_int()));
                ASSERT_TRUE(built);
                EXPECT_EQ(elements, built->GetControls().size());
            }
        }
    }

    // The view through the controller, shown and filled from the DTM's view data.
    CGenericApplicationView* ShowOfflineView(Dtm& dtm) {
        CComPtr<IParameterAccess> access = dtm.As<IParameterAccess>();
        const CComBSTR progId(L"Calderis.KorvanePyrel1Ctrl");
        const std::wstring layout =
            Text([&](BSTR* out) { return access->GetMenuLayoutDescription(progId, 1, kOfflineView, out); });
        EXPECT_NO_THROW(Controller().SetLayoutDescription(layout));
        Controller().ActivateView(kOfflineView);
        auto* view = dynamic_cast<CGenericApplicationView*>(Controller().GetView(kOfflineView));
        if (!view)
            return nullptr;
        m_viewData = Text(
            [&](BSTR* out) { return access->GetViewData(1, CComBSTR(view->GetControlList().c_str()), out); });
        Controller().SetViewData(kOfflineView, m_viewData);
        m_hosted->Pump();
        return view;
    }
    // The attribute of the parameter's ControlData in the view data.
    std::wstring DataOf(const std::wstring& tag, const char* attribute) {
        const pugi::xml_document data = Document(m_viewData);
        return text::FromUtf8(data.select_node(("//ControlData[@tag='" + text::ToUtf8(tag) + "']").c_str())
                                  .node()
                                  .attribute(attribute)
                                  .value());
    }
    template <class Control> static Control* Tagged(CGenericApplicationView* view, const std::wstring& tag) {
        for (IFdtControl* control : view->GetControls())
            if (auto* typed = dynamic_cast<Control*>(control); typed && typed->GetTag() == tag)
                return typed;
        return nullptr;
    }
    void Type(HWND window, const std::wstring& keys) {
        ::SetFocus(window);
        m_robot.Press(window, VK_END);
        m_robot.Type(window, keys);
        m_hosted->Pump();
    }

    std::wstring m_viewData;
    ui::CRobot m_robot;
};

TEST_P(DtmCustomControls, EveryElementOfBothTreesIsOneTheFactoriesBuild) {
    Dtm dtm = Create(L"PT-601");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(CheckTree(dtm, {L"Calderis.KorvanePyrel1Ctrl", 1}));
    ASSERT_TRUE(Connect(dtm));
    ASSERT_NO_FATAL_FAILURE(CheckTree(dtm, {L"Sorrelin.KorvanePyrel1Ctrl", 2}));
    ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

TEST_P(DtmCustomControls, TheOfflineRangeViewShowsAndEditsTheDataSetsValues) {
    Dtm dtm = Create(L"PT-602");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    CGenericApplicationView* view = ShowOfflineView(dtm);
    ASSERT_TRUE(view);

    CFdtNumericControl* damping = Tagged<CFdtNumericControl>(view, L"9");
    ASSERT_TRUE(damping) << text::ToUtf8(m_viewData);
    EXPECT_EQ(DataOf(L"9", "value"), CFdtControlBase::ReadWindowText(*damping));
    // This data set describes the damping as read-only: the keys are checked with the edit opened.
    EXPECT_EQ(L"0", DataOf(L"9", "enabled"));
    damping->SendMessage(EM_SETREADONLY, FALSE);
    damping->SetWindowText(L"");
    Type(*damping, L"12.254");
    EXPECT_EQ(L"12.25", CFdtControlBase::ReadWindowText(*damping)) << "two decimals";
    damping->SetWindowText(L"");
    Type(*damping, L"200");
    EXPECT_EQ(L"20", CFdtControlBase::ReadWindowText(*damping)) << "the range";
    // What gets in otherwise the validator judges.
    ui::SetClipboardText(L"200");
    damping->SendMessage(EM_SETSEL, 0, -1);
    damping->SendMessage(WM_PASTE);
    m_hosted->Pump();
    EXPECT_EQ(CONTROL_STATE_INVALID, damping->GetControlState());
    EXPECT_NE(std::wstring::npos, damping->GetValidationMessage().find(L"128"))
        << text::ToUtf8(damping->GetValidationMessage());

    for (const wchar_t* range : {L"119", L"118"}) {
        CFdtNumericControl* value = Tagged<CFdtNumericControl>(view, range);
        ASSERT_TRUE(value) << text::ToUtf8(range);
        EXPECT_EQ(DataOf(range, "value"), CFdtControlBase::ReadWindowText(*value)) << text::ToUtf8(range);
    }
    CFdtCustomComboBoxControl* units = Tagged<CFdtCustomComboBoxControl>(view, L"5");
    ASSERT_TRUE(units);
    EXPECT_EQ(16, units->SendMessage(CB_GETCOUNT));
    EXPECT_EQ(std::stol(DataOf(L"5", "selectedIndex")), units->SendMessage(CB_GETCURSEL));
    CFdtDatePickerControl* date = Tagged<CFdtDatePickerControl>(view, L"112");
    ASSERT_TRUE(date);
    SYSTEMTIME shown{};
    date->GetSystemTime(&shown);
    EXPECT_EQ(DataOf(L"112", "value"), CFdtDatePickerControl::FormatDate(shown));
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Fdt, DtmCustomControls, ::testing::Values("1.2"));

} // namespace endtoend
