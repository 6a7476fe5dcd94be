#include "userinterface/fdtipaddresscontrol.h"

#include "userinterface/tests/ControlViewFixture.h"
#include "userinterface/tests/ControllerDouble.h"

#include "common/UserInterfaceIds.h"
#include "platform/ui/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the text of each text event; answers with a reply when one is given.
class CAddressController : public uitest::CRecordingController {
public:
    bool FireEvent(CUIEventBase* event) override {
        if (auto* text = dynamic_cast<CTextDataSetEvent*>(event)) {
            texts.push_back(text->GetValue() + L" " + text->GetTag() + (text->IsValid() ? L" valid" : L""));
            if (!reply.empty())
                text->SetReplyText(reply);
        }
        return CRecordingController::FireEvent(event);
    }
    std::vector<std::wstring> texts;
    std::wstring reply;
};

class IPAddressControl : public uitest::ControlViewFixture<CAddressController> {
protected:
    void SetUp() override {
        ControlViewFixture::SetUp();
        control = Build<CFdtIPAddressControl>(L"<FdtIPAddressControl tag='IP' label='Address'/>");
        // Somewhere to tab to.
        RECT rect{0, 100, 80, 120};
        other.Create(WC_EDITW, view, rect, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    }
    void Enter() {
        ::SetFocus(control->GetWindow(GW_CHILD));
        robot.PumpUntilIdle();
    }
    void Leave() {
        ::SetFocus(other);
        robot.PumpUntilIdle();
    }

    CFdtIPAddressControl* control = nullptr;
    CWindow other;
};

TEST_F(IPAddressControl, LeavingReportsOnlyAChangedAddress) {
    Apply(L"IP", L"value='192.168.1.20'");
    EXPECT_EQ(L"192.168.1.20", control->GetAddressText());
    robot.TypeAddressField(*control, 0, L"192");
    Leave();
    EXPECT_TRUE(controller.texts.empty());

    robot.TypeAddressField(*control, 2, L"2");
    robot.TypeAddressField(*control, 3, L"20"); // moving between the fields says nothing
    EXPECT_TRUE(controller.texts.empty());
    Leave();
    EXPECT_EQ(std::vector<std::wstring>{L"192.168.2.20 IP valid"}, controller.texts);
    Leave();
    EXPECT_EQ(1u, controller.texts.size());
}

TEST_F(IPAddressControl, AddressesThatDoNotConvertShowZerosAndAreReportedOnLeaving) {
    struct Case {
        const wchar_t* value;
        const wchar_t* shown;
        bool reported;
    } cases[] = {
        {L"192.168.1.300", L"0.0.0.0", true},
        {L"1.2.3", L"0.0.0.0", true},
        {L"010.0.0.1", L"10.0.0.1", true},
        {nullptr, L"0.0.0.0", false},
    };
    for (const auto& c : cases) {
        controller.texts.clear();
        Apply(L"IP", c.value ? std::wstring(L"value='") + c.value + L"'" : L"");
        EXPECT_EQ(c.shown, control->GetAddressText());
        Enter();
        Leave();
        const auto expected = c.reported ? std::vector<std::wstring>{std::wstring(c.shown) + L" IP valid"}
                                         : std::vector<std::wstring>{};
        EXPECT_EQ(expected, controller.texts) << (c.value ? c.value : L"none");
    }
}

TEST_F(IPAddressControl, AReplyBecomesTheSemanticErrorAndBadFlagsKeepEventsFree) {
    Apply(L"IP", L"value='10.0.0.1'");
    controller.reply = L"refused";
    robot.TypeAddressField(*control, 3, L"2");
    Leave();
    EXPECT_EQ(CONTROL_STATE_INVALID, control->GetControlState());
    EXPECT_EQ(L"refused", control->GetSemanticErrorText());

    EXPECT_ANY_THROW(ApplyTo(control, L"<ControlData value='10.0.0.1' visible='sometimes'/>"));
    Enter();
    robot.TypeAddressField(*control, 3, L"3");
    Leave();
    EXPECT_EQ(2u, controller.texts.size());
}

TEST_F(IPAddressControl, AttachedDialogWindowsWorkAsCreatedOnesAndStayTheDialogs) {
    HWND label = DialogWindow(WC_STATICW, 0, {0, 140, 100, 160});
    HWND icon = DialogWindow(WC_STATICW, SS_ICON, {100, 140, 116, 156});
    HWND address = DialogWindow(WC_IPADDRESSW, WS_TABSTOP, {120, 140, 270, 164});
    {
        CFdtIPAddressControl attached(21, &view, &controller, false);
        attached.SetTag(L"A2");
        attached.AttachWindows(label, icon, address);
        attached.CreateControl(); // makes nothing over attached windows
        EXPECT_EQ(address, attached.m_hWnd);
        EXPECT_FALSE(attached.IsReadOnly());
        for (HWND notifying : {label, icon})
            EXPECT_TRUE(::GetWindowLongW(notifying, GWL_STYLE) & SS_NOTIFY);

        ApplyTo(&attached, L"<ControlData value='10.0.0.1' label='Gateway'/>");
        EXPECT_EQ(L"Gateway", CFdtControlBase::ReadWindowText(label));
        robot.TypeAddressField(address, 3, L"7");
        Leave();
        EXPECT_EQ(std::vector<std::wstring>{L"10.0.0.7 A2 valid"}, controller.texts);
        ApplyTo(&attached, L"<ControlData value='10.0.0.7' enabled='false'/>");
        EXPECT_FALSE(::IsWindowEnabled(address));

        ExpectMovesAndLeaves(attached, {label, icon, address});
        EXPECT_EQ(270, attached.GetSize().cx);
    }
    ExpectWindowsExist({label, icon, address});
    ::EnableWindow(address, TRUE);
    robot.TypeAddressField(address, 3, L"8"); // its own procedure again
    Leave();
    EXPECT_EQ(1u, controller.texts.size());

    HWND disabled = DialogWindow(WC_IPADDRESSW, WS_DISABLED, {0, 200, 150, 224});
    CFdtIPAddressControl readOnly(22, &view, &controller, false);
    readOnly.AttachWindows(nullptr, nullptr, disabled);
    EXPECT_TRUE(readOnly.IsReadOnly());
    ApplyTo(&readOnly, L"<ControlData/>");
    EXPECT_FALSE(::IsWindowEnabled(disabled));
    ::DestroyWindow(disabled); // the dialog may take its windows back at any time
    EXPECT_EQ(nullptr, readOnly.m_hWnd);
}

} // namespace
