#include "userinterface/fdtpackedasciicontrol.h"
#include "userinterface/fdttextcontrol.h"
#include "userinterface/sharedicons.h"
#include "userinterface/tests/FactoryViewTest.h"

#include "common/UserInterfaceIds.h"
#include "platform/ui/EditCommands.h"
#include "platform/win32/Input.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using uitest::Text;

class FdtTextControl : public uitest::CFactoryViewTest {
protected:
    void SetUp() override {
        CFactoryViewTest::SetUp();
        view.SetViewId(1010019);
    }
    CFdtTextControl* BuildText(const std::wstring& attributes, const std::wstring& children = L"") {
        return Build<CFdtTextControl>(L"<FdtTextControl tag='111' " + attributes + L">" + children +
                                      L"</FdtTextControl>");
    }
    void TypeInto(HWND edit, const std::wstring& text) {
        ::SetFocus(edit);
        robot.Press(edit, VK_END); // as a user appends
        robot.Type(edit, text);
        robot.PumpUntilIdle(view);
    }
    void Press(HWND window, WORD key) {
        robot.Press(window, key);
        robot.PumpUntilIdle(view);
    }
    static HICON IconOf(HWND icon) {
        return reinterpret_cast<HICON>(::SendMessageW(icon, STM_GETICON, 0, 0));
    }
};

TEST_F(FdtTextControl, TheRowIsLabelIconEditAndUnitAndTheStringLengthCutsTheText) {
    auto* text = BuildText(L"label='Tag' unit='mbar'");
    EXPECT_EQ(Text(RECT{0, 0, 160, 32}), Text(ChildRect(text->GetLabelWindow())));
    EXPECT_EQ(160, ChildRect(text->GetStateIconWindow()).left);
    const RECT edit = ChildRect(*text);
    EXPECT_EQ(186, edit.left);
    EXPECT_EQ(336, edit.right);
    const RECT unit = ChildRect(text->GetUnitWindow());
    EXPECT_EQ(346, unit.left);
    EXPECT_EQ(376, unit.right);
    EXPECT_EQ(32, text->GetSize().cy);
    EXPECT_EQ(L"mbar", CFdtControlBase::ReadWindowText(text->GetUnitWindow()));
    EXPECT_EQ(CSharedIcons::GetIcon(ICON_NORMAL), IconOf(text->GetStateIconWindow()));

    Apply(text, L"<ControlData value='ABCDEFG'/>");
    Apply(text, L"<ControlData stringLength='4'/>");
    EXPECT_EQ(L"ABCD", CFdtControlBase::ReadWindowText(*text));
    DWORD start = 0, end = 0;
    text->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(4u, start);
    EXPECT_EQ(4u, end);
}

TEST_F(FdtTextControl, ReturnAndTabCommitOnlyWhatWasTypedSinceTheLastData) {
    auto* text = BuildText(L"", L"<Validator type='numericRange' min='0' max='100'/>");
    auto* next = Build<CFdtTextControl>(L"<FdtTextControl tag='next'/>");
    next->MoveTo(0, 40);
    Apply(text, L"<ControlData value='5'><Validator type='numericRange' min='0' max='100'/></ControlData>");
    EXPECT_TRUE(controller.texts.empty());

    TypeInto(*text, L"0");
    EXPECT_TRUE(controller.texts.empty());
    Press(*text, VK_RETURN);
    ASSERT_EQ(1u, controller.texts.size());
    EXPECT_EQ(L"50", controller.texts[0].value);
    EXPECT_TRUE(controller.texts[0].valid);
    EXPECT_EQ(L"111", controller.texts[0].tag);
    EXPECT_EQ(1010019, controller.texts[0].viewId);
    EXPECT_EQ(text->GetControlId(), controller.texts[0].controlId);
    Press(*text, VK_RETURN);
    EXPECT_EQ(1u, controller.texts.size());

    TypeInto(*text, L"0");
    Press(*text, VK_TAB);
    ASSERT_EQ(2u, controller.texts.size());
    EXPECT_EQ(L"500", controller.texts[1].value);
    EXPECT_FALSE(controller.texts[1].valid); // reported all the same
    EXPECT_EQ(CSharedIcons::GetIcon(ICON_INVALID), IconOf(text->GetStateIconWindow()));
    EXPECT_EQ(CONTROL_STATE_INVALID, text->GetControlState());

    // New data replaces the pending state: leaving the field now sends nothing.
    TypeInto(*text, L"1");
    Apply(text, L"<ControlData value='7'/>");
    ::SetFocus(*next);
    robot.PumpUntilIdle(view);
    EXPECT_EQ(2u, controller.texts.size());
}

TEST_F(FdtTextControl, TheStateIconTakesTheFirstStateThatHolds) {
    auto* text = BuildText(L"");
    struct Case {
        const wchar_t* data;
        int state;
        int icon;
    };
    const Case cases[] = {
        {L"available='0' refreshing='1' modified='1' value='500'", CONTROL_STATE_NOT_AVAILABLE,
         ICON_NOT_AVAILABLE},
        {L"refreshing='1' modified='1' value='500'", CONTROL_STATE_REFRESHING, ICON_REFRESHING},
        {L"modified='1' semanticError='refused' value='500'", CONTROL_STATE_INVALID, ICON_INVALID},
        {L"modified='1' semanticError='refused' value='5'", CONTROL_STATE_INVALID, ICON_INVALID},
        {L"modified='1' value='5'", CONTROL_STATE_MODIFIED, ICON_MODIFIED},
        {L"value='5'", CONTROL_STATE_NORMAL, ICON_NORMAL},
    };
    for (const Case& c : cases) {
        Apply(text, std::wstring(L"<ControlData ") + c.data +
                        L"><Validator type='numericRange' min='0' max='100'/></ControlData>");
        EXPECT_EQ(c.state, text->GetControlState()) << c.data;
        EXPECT_EQ(CSharedIcons::GetIcon(c.icon), IconOf(text->GetStateIconWindow())) << c.data;
    }
    EXPECT_EQ(L"", view.toolTips[text->GetStateIconWindow()]);
    Apply(text, L"<ControlData semanticError='refused'/>");
    EXPECT_EQ(L"refused", view.toolTips[text->GetStateIconWindow()]);

    // A reply of the edit model to a commit becomes the semantic error.
    Apply(text, L"<ControlData value='5'/>");
    controller.reply = L"Write refused";
    TypeInto(*text, L"1");
    Press(*text, VK_RETURN);
    EXPECT_EQ(CONTROL_STATE_INVALID, text->GetControlState());
    EXPECT_EQ(L"Write refused", text->GetSemanticErrorText());
}

TEST_F(FdtTextControl, ControlDataThatDoesNotConvertEndsTheUpdateWithWhatWasApplied) {
    auto* text = BuildText(L"");
    Apply(text, L"<ControlData visible='0'/>");
    EXPECT_FALSE(text->IsWindowVisible());
    Apply(text, L"<ControlData value='abc'/>");
    EXPECT_TRUE(text->IsWindowVisible());
    EXPECT_TRUE(::IsWindowVisible(text->GetLabelWindow()));

    Apply(text, L"<ControlData value='new' label='Kept' enabled='yes' modified='1'/>");
    EXPECT_EQ(L"new", CFdtControlBase::ReadWindowText(*text));
    EXPECT_EQ(L"Kept", CFdtControlBase::ReadWindowText(text->GetLabelWindow()));
    EXPECT_NE(CONTROL_STATE_MODIFIED, text->GetControlState());
    // Events are unblocked again: typing and Return still commit.
    TypeInto(*text, L"x");
    Press(*text, VK_RETURN);
    EXPECT_EQ(1u, controller.texts.size());

    Apply(text, L"<ControlData enabled='0'/>");
    EXPECT_TRUE(text->GetStyle() & ES_READONLY);
    EXPECT_TRUE(text->IsWindowEnabled());
}

TEST_F(FdtTextControl, FactorySizesApplyInTheTablesOrder) {
    auto* zero = BuildText(L"><OverwriteSize controlWidth='0'/");
    EXPECT_EQ(0, ChildRect(*zero).right - ChildRect(*zero).left);
    auto* ignored = BuildText(L"autoSize='1' stringLength='0'");
    EXPECT_EQ(150, ChildRect(*ignored).right - ChildRect(*ignored).left);
    auto* wide = BuildText(L"autoSize='1' stringLength='32'");
    const int w = TextWidthIn(*wide, L"W");
    EXPECT_EQ(std::max(150, 32 * w + 6), ChildRect(*wide).right - ChildRect(*wide).left);
    auto* readOnly = BuildText(L"enabled='true'");
    EXPECT_TRUE(readOnly->GetStyle() & ES_READONLY);
    Apply(readOnly, L"<ControlData enabled='1'/>");
    EXPECT_TRUE(readOnly->GetStyle() & ES_READONLY);
}

TEST_F(FdtTextControl, PackedAsciiTakesOnlyItsCharactersAndShowsLettersInUpperCase) {
    auto* packed = Build<CFdtPackedAsciiControl>(L"<FdtPackedAsciiControl tag='111'/>");
    EXPECT_EQ(L"FdtPackedAsciiControl", packed->GetControlType());
    TypeInto(*packed, L"pt {`");
    packed->SendMessage(WM_CHAR, 0x03);
    packed->SendMessage(WM_CHAR, 0x16);
    EXPECT_EQ(L"PT ", CFdtControlBase::ReadWindowText(*packed));
    TypeInto(*packed, L"\b1");
    EXPECT_EQ(L"PT1", CFdtControlBase::ReadWindowText(*packed));

    packed->SendMessage(EM_SETSEL, 0, -1);
    packed->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    packed->SendMessage(EM_SETSEL, 3, 3);
    packed->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    EXPECT_EQ(L"PT1PT1", CFdtControlBase::ReadWindowText(*packed));
    Press(*packed, VK_RETURN);
    ASSERT_EQ(1u, controller.texts.size());
    EXPECT_EQ(L"PT1PT1", controller.texts[0].value);
}

TEST_F(FdtTextControl, AttachedWindowsAreWorkedButLeftToTheirOwner) {
    const auto child = [this](const wchar_t* className, DWORD style) {
        return ::CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 50, 20, view,
                                 nullptr, nullptr, nullptr);
    };
    HWND label = child(WC_STATICW, 0);
    HWND edit = child(WC_EDITW, ES_READONLY);
    {
        CFdtPackedAsciiControl packed(7, &view, &controller, false);
        packed.SetStringLength(3);
        ::SetWindowTextW(edit, L"abcdef");
        packed.AttachWindows(label, nullptr, edit, nullptr);
        packed.CreateControl(); // makes nothing over attached windows
        EXPECT_TRUE(packed.IsReadOnly());
        EXPECT_EQ(L"abc", CFdtControlBase::ReadWindowText(edit));
        EXPECT_TRUE(::GetWindowLongW(edit, GWL_STYLE) & ES_UPPERCASE);
        EXPECT_TRUE(::GetWindowLongW(label, GWL_STYLE) & SS_NOTIFY);
        packed.SetLabel(L"Attached");
        EXPECT_EQ(L"Attached", CFdtControlBase::ReadWindowText(label));
    }
    EXPECT_TRUE(::IsWindow(edit));
    EXPECT_TRUE(::IsWindow(label));
}

} // namespace
