#include "userinterface/fdtbitenumeratedcontrol.h"

#include "userinterface/fdtcontrolfactory.h"
#include "userinterface/genericapplicationview.h"
#include "userinterface/globalutilities.h"
#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/ControlViewFixture.h"

#include "common/UserInterfaceIds.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records the masks of the bit events and answers with a reply when one is given.
class CBitController : public uitest::CRecordingController {
public:
    bool FireEvent(CUIEventBase* event) override {
        if (auto* bits = dynamic_cast<CBitEnumSetEvent*>(event)) {
            masks.push_back(bits->GetBitMask());
            tags.push_back(bits->GetTag());
            viewIds.push_back(bits->GetViewId());
            if (!reply.empty())
                bits->SetReplyText(reply);
        }
        return CRecordingController::FireEvent(event);
    }
    std::vector<std::uint32_t> masks;
    std::vector<std::wstring> tags;
    std::vector<int> viewIds;
    std::wstring reply;
};

class BitEnumeratedControl : public uitest::ControlViewFixture<CBitController> {
protected:
    CFdtBitEnumeratedControl* Build(const std::wstring& bits) {
        return ControlViewFixture::Build<CFdtBitEnumeratedControl>(
            L"<FdtBitEnumeratedControl tag='P1' label='Flags'><BitEnumeratorList>" + bits +
            L"</BitEnumeratorList></FdtBitEnumeratedControl>");
    }
    CFdtBitEnumeratedControl* BuildOneTwoFourSix() {
        return Build(L"<BitEnumerator label='One' value='1'/><BitEnumerator label='Two' value='2'/>"
                     L"<BitEnumerator label='Four' value='4'/><BitEnumerator label='Both' value='6'/>");
    }
    void Apply(const std::wstring& attributes) { ControlViewFixture::Apply(L"P1", attributes); }
    void Click(CFdtBitEnumeratedControl* control, size_t box) {
        ControlViewFixture::Click(control->GetCheckBoxWindow(box));
    }
    std::vector<bool> Ticks(CFdtBitEnumeratedControl* control, size_t count) {
        std::vector<bool> ticks;
        for (size_t i = 0; i < count; ++i)
            ticks.push_back(::SendMessageW(control->GetCheckBoxWindow(i), BM_GETCHECK, 0, 0) == BST_CHECKED);
        return ticks;
    }
};

TEST_F(BitEnumeratedControl, TicksTheBoxesWhoseBitsAreAllSetWithoutFiring) {
    auto* control = BuildOneTwoFourSix();
    struct Case {
        const wchar_t* value;
        std::vector<bool> ticks;
    } cases[] = {
        {L"5", {true, false, true, false}},
        {L"2", {false, true, false, false}},
        {L"6", {false, true, true, true}},
        {L"0", {false, false, false, false}},
    };
    for (const auto& c : cases) {
        Apply(std::wstring(L"value='") + c.value + L"'");
        EXPECT_EQ(c.ticks, Ticks(control, 4)) << c.value;
    }
    EXPECT_TRUE(controller.masks.empty());
}

TEST_F(BitEnumeratedControl, ClicksReportTheNewMaskOnlyWhenItChanges) {
    auto* control = BuildOneTwoFourSix();
    Apply(L"value='7'");
    Click(control, 3); // clears 2 and 4
    ASSERT_EQ(std::vector<std::uint32_t>{1u}, controller.masks);
    EXPECT_EQ(L"P1", controller.tags[0]);
    EXPECT_EQ(kViewId, controller.viewIds[0]);
    EXPECT_EQ(1u, control->GetValue());

    Apply(L"value='6'");
    controller.masks.clear();
    Click(control, 1); // clears 2: 4 stays
    Click(control, 1); // ticks 2 again
    EXPECT_EQ((std::vector<std::uint32_t>{4u, 6u}), controller.masks);
}

TEST_F(BitEnumeratedControl, TickingABoxWhoseBitsAreSetFiresNothing) {
    auto* control = BuildOneTwoFourSix();
    Apply(L"value='2'");
    Click(control, 3); // sets 4 as well
    Click(control, 2); // its 4 is set already
    EXPECT_EQ(std::vector<std::uint32_t>{6u}, controller.masks);
    EXPECT_EQ(6u, control->GetValue());
}

TEST_F(BitEnumeratedControl, StateIconFollowsAvailabilityRefreshingErrorsAndModified) {
    auto* control = BuildOneTwoFourSix();
    struct Case {
        const wchar_t* attributes;
        int state;
    } cases[] = {
        {L"value='5' available='0' refreshing='1'", CONTROL_STATE_NOT_AVAILABLE},
        {L"value='5' refreshing='1' inconsistentFlag='bad'", CONTROL_STATE_REFRESHING},
        {L"value='5' inconsistentFlag='bad' modified='1'", CONTROL_STATE_INVALID},
        {L"value='5' modified='1'", CONTROL_STATE_MODIFIED},
        {L"value='5'", CONTROL_STATE_NORMAL},
    };
    for (const auto& c : cases) {
        Apply(c.attributes);
        EXPECT_EQ(c.state, control->GetControlState()) << c.attributes;
    }
    Apply(L"value='5' available='0'");
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), Ticks(control, 4));
    EXPECT_EQ(0u, control->GetValue());
}

TEST_F(BitEnumeratedControl, AReplyBecomesTheSemanticError) {
    auto* control = BuildOneTwoFourSix();
    Apply(L"value='0'");
    controller.reply = L"refused";
    Click(control, 0);
    EXPECT_EQ(CONTROL_STATE_INVALID, control->GetControlState());
    EXPECT_EQ(L"refused", control->GetSemanticErrorText());
}

TEST_F(BitEnumeratedControl, BadControlDataFailsWithTheStepsBeforeKeptAndEventsFree) {
    auto* control = BuildOneTwoFourSix();
    Apply(L"value='5'");
    for (const wchar_t* value : {L"", L"-1", L"x", L"4294967296"}) {
        EXPECT_ANY_THROW(ApplyTo(control, std::wstring(L"<ControlData label='New' value='") + value + L"'/>"))
            << value;
        EXPECT_EQ(L"New", CFdtControlBase::ReadWindowText(control->GetLabelWindow()));
        EXPECT_EQ(5u, control->GetValue());
    }
    EXPECT_ANY_THROW(ApplyTo(control, L"<ControlData value='1' enabled='maybe'/>"));
    EXPECT_EQ(1u, control->GetValue());
    Click(control, 1);
    EXPECT_EQ(std::vector<std::uint32_t>{3u}, controller.masks);
}

TEST_F(BitEnumeratedControl, DisabledControlDataDisablesTheBoxesAndAReadOnlyElementKeepsThem) {
    auto* control = BuildOneTwoFourSix();
    Apply(L"value='0' enabled='false'");
    EXPECT_FALSE(::IsWindowEnabled(control->GetCheckBoxWindow(0)));
    Apply(L"value='0'");
    EXPECT_TRUE(::IsWindowEnabled(control->GetCheckBoxWindow(0)));

    control->SetReadOnly(true);
    control->EnableCheckBoxes(false);
    Apply(L"value='0' enabled='true'");
    EXPECT_FALSE(::IsWindowEnabled(control->GetCheckBoxWindow(0)));
}

TEST_F(BitEnumeratedControl, BoxesStackUnderEachOtherAsWideAsTheWidestLabel) {
    auto* control = Build(L"<BitEnumerator label='A' value='1' tooltip='first'/>"
                          L"<BitEnumerator label='A much longer label' value='2'/>");
    const int widest =
        control->GetTextWidth(L"A much longer label", static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    for (int i = 0; i < 2; ++i) {
        RECT rect{};
        ::GetWindowRect(control->GetCheckBoxWindow(i), &rect);
        POINT topLeft{rect.left, rect.top};
        ::ScreenToClient(view.m_hWnd, &topLeft);
        EXPECT_EQ(kDefaultLabelWidth + 26, topLeft.x);
        EXPECT_EQ(26 * i, topLeft.y);
        EXPECT_EQ(widest + 30, rect.right - rect.left);
        EXPECT_EQ(16, rect.bottom - rect.top);
    }
    EXPECT_EQ(42, control->GetSize().cy);
    control->MoveTo(10, 50);
    EXPECT_EQ(10, control->GetPosition().x);
    EXPECT_EQ(50, control->GetPosition().y);

    auto* bare = Build(L"");
    EXPECT_EQ(nullptr, bare->GetCheckBoxWindow(0));
    EXPECT_EQ(32, bare->GetSize().cy);
    EXPECT_EQ(kDefaultLabelWidth + 16, bare->GetSize().cx);
}

TEST_F(BitEnumeratedControl, AttachedDialogBoxesWorkAsCreatedOnesAndStayTheDialogs) {
    HWND label = DialogWindow(WC_STATICW, 0, {0, 0, 100, 20});
    HWND icon = DialogWindow(WC_STATICW, SS_ICON, {100, 0, 116, 16});
    HWND one = DialogWindow(L"BUTTON", BS_AUTOCHECKBOX, {120, 0, 220, 16}, L"dialog one");
    HWND four = DialogWindow(L"BUTTON", BS_AUTOCHECKBOX, {120, 20, 220, 36}, L"dialog four");
    HWND locked = DialogWindow(L"BUTTON", BS_AUTOCHECKBOX | WS_DISABLED, {120, 40, 220, 56});
    {
        CFdtBitEnumeratedControl control(21, &view, &controller, false);
        control.SetTag(L"P1");
        control.SetContextValue(kViewId);
        control.AttachWindows(
            label, icon,
            {{L"One", L"", 1, one}, {L"", L"", 4, four}, {L"Two", L"", 2}, {L"", L"", 8, locked}});
        control.CreateControl(); // makes nothing over attached windows
        for (HWND notifying : {label, icon})
            EXPECT_TRUE(::GetWindowLongW(notifying, GWL_STYLE) & SS_NOTIFY);
        EXPECT_EQ(L"One", CFdtControlBase::ReadWindowText(one));
        EXPECT_EQ(L"dialog four", CFdtControlBase::ReadWindowText(four));
        EXPECT_EQ(nullptr, control.GetCheckBoxWindow(2));
        EXPECT_EQ(locked, control.GetCheckBoxWindow(3));

        ApplyTo(&control, L"<ControlData value='5' label='Flags'/>");
        EXPECT_EQ(L"Flags", CFdtControlBase::ReadWindowText(label));
        EXPECT_EQ((std::vector<bool>{true, true, false, false}), Ticks(&control, 4));
        ControlViewFixture::Click(four);
        EXPECT_EQ(std::vector<std::uint32_t>{1u}, controller.masks);
        EXPECT_EQ(kViewId, controller.viewIds[0]);
        ApplyTo(&control, L"<ControlData value='1' enabled='false'/>");
        EXPECT_FALSE(::IsWindowEnabled(one));
        ApplyTo(&control, L"<ControlData value='1'/>");
        EXPECT_TRUE(::IsWindowEnabled(one));
        EXPECT_FALSE(::IsWindowEnabled(locked));

        ::DestroyWindow(four); // the dialog may take its windows back at any time
        EXPECT_EQ(nullptr, control.GetCheckBoxWindow(1));
        ExpectMovesAndLeaves(control, {label, icon, one, locked});
        EXPECT_EQ(220, control.GetSize().cx);
        EXPECT_EQ(56, control.GetSize().cy);
    }
    ExpectWindowsExist({label, icon, one, locked});
    ControlViewFixture::Click(one); // its own procedure again: the click reaches no owner
    EXPECT_EQ(BST_UNCHECKED, ::SendMessageW(one, BM_GETCHECK, 0, 0));
    EXPECT_EQ(1u, controller.masks.size());
}

TEST(ReadBitEnumerators, ReadsEveryEntryInDocumentOrderWithEmptyDefaults) {
    auto document = CGlobalUtilities::LoadXmlDocument(
        L"<C><BitEnumeratorList><BitEnumerator label='a' tooltip='t' value='4294967295'/>"
        L"<BitEnumerator/></BitEnumeratorList></C>");
    CComPtr<IXMLDOMElement> element;
    document->get_documentElement(&element);
    const auto entries = CFdtControlFactory::ReadBitEnumerators(element);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(L"a", entries[0].GetLabel());
    EXPECT_EQ(L"t", entries[0].GetToolTip());
    EXPECT_EQ(0xFFFFFFFFu, entries[0].GetValue());
    EXPECT_EQ(L"", entries[1].GetLabel());
    EXPECT_EQ(0u, entries[1].GetValue());
}

} // namespace
