#include "customcontrols/fdtnumericcontrol.h"
#include "customcontrols/tests/CustomControlView.h"

#include "userinterface/globalutilities.h"

#include "common/XMLComHelpers.h"
#include "platform/ui/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using customtest::CustomControlView;

class FdtNumericControl : public CustomControlView {
protected:
    // A numeric control with tag 9 alone in the view, with the DTM's ControlData applied.
    CFdtNumericControl* Show(const std::wstring& attributes, const std::wstring& controlData,
                             const std::wstring& content = L"") {
        ShowView(L"<FdtNumericControl tag='9' label='Damping' " + attributes + L"/>");
        LoadViewData(L"<ControlData tag='9' " + controlData + L">" + content + L"</ControlData>");
        return ControlAt<CFdtNumericControl>(0);
    }
    // Typed at the end of the text, as a user appends.
    std::wstring TypeAtEnd(CFdtNumericControl& control, const std::wstring& keys) {
        ::SetFocus(control);
        Press(control, VK_END);
        Type(control, keys);
        return CFdtControlBase::ReadWindowText(control);
    }
    // Over the whole text, as a user pastes.
    void Paste(CFdtNumericControl& control, const std::wstring& text) {
        ui::SetClipboardText(text);
        control.SendMessage(EM_SETSEL, 0, -1);
        control.SendMessage(WM_PASTE);
        hosted.Pump();
    }
};

TEST_F(FdtNumericControl, TypedTextKeepsANumberOfTheValueTypeFormatAndRange) {
    struct Case {
        const wchar_t* controlData;
        const wchar_t* keys;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"valueType='EInt8'", L"-5", L"-5"},
        {L"valueType='EFloat'", L"-1.5", L"-1.5"},
        {L"valueType='EUInt8'", L"-5", L"5"},
        {L"valueType='EFloat'", L"1e-5", L"1e-5"},
        {L"valueType='EFloat'", L"1E5x", L"1E5"},
        {L"valueType='EDouble'", L"2.5e-300", L"2.5e-300"},
        {L"valueType='EUInt8'", L"256", L"256"},
        {L"valueType='EUInt8'", L"257", L"25"},
        {L"valueType='EUInt8'", L"2560", L"256"},
        {L"valueType='EInt32'", L"-2147483648", L"-214748364"},
        {L"valueType='EInt32'", L"-2147483647", L"-2147483647"},
        {L"valueType='EFloat' editFormat='%3.1f'", L"1234", L"123"},
        {L"valueType='EFloat' editFormat='%3.1f'", L"123.45", L"123.4"},
        {L"valueType='EFloat' editFormat='%.2f'", L"12345.678", L"12345.67"},
        {L"valueType='EUInt16' editFormat='%3d'", L"12345", L"123"},
        {L"valueType='EUInt8' editFormat='%X'", L"FFF", L"FF"},
        {L"valueType='EUInt8' editFormat='%X' max='7F'", L"80", L"8"},
        {L"valueType='EFloat' min='0' max='10'", L"105", L"10"},
        {L"valueType='EFloat' min='-1' max='1'", L"-2", L"-"},
        // Unknown names and formats leave the type's rules, or none.
        {L"valueType='EUInt8' editFormat='%lu'", L"2560", L"256"},
        {L"valueType='EUInt64'", L"12", L""},
        {L"", L"1-.aE", L""},
    };
    for (const Case& c : cases) {
        CFdtNumericControl* control = Show(L"", std::wstring(c.controlData) + L" value=''");
        ASSERT_TRUE(control) << c.controlData;
        EXPECT_EQ(c.shown, TypeAtEnd(*control, c.keys)) << c.controlData << " typing " << c.keys;
    }
}

TEST_F(FdtNumericControl, ACharacterTypedOverASelectionIsCheckedInItsPlace) {
    CFdtNumericControl* control = Show(L"", L"valueType='EUInt8' value='123'");
    EXPECT_EQ(L"123", TypeAtEnd(*control, L"9"));
    control->SendMessage(EM_SETSEL, 0, -1);
    Type(*control, L"9");
    EXPECT_EQ(L"9", CFdtControlBase::ReadWindowText(*control));
    control->SendMessage(EM_SETSEL, 0, 1);
    Type(*control, L"-");
    EXPECT_EQ(L"9", CFdtControlBase::ReadWindowText(*control));
}

TEST_F(FdtNumericControl, ACommitReportsTheTextAndAHexadecimalNumberInDecimal) {
    CFdtNumericControl* control = Show(L"editFormat='%4.2f'", L"valueType='EFloat' value='1.5'",
                                       L"<Validator type='numericRange_double' min='0' max='128'/>");
    TypeAtEnd(*control, L"0");
    Press(*control, VK_RETURN);
    EXPECT_EQ(std::vector<std::wstring>{L"text 9 1.50"}, TakeEvents());

    // Pasted text is not filtered: the validator judges it at the commit.
    Paste(*control, L"200");
    Press(*control, VK_RETURN);
    EXPECT_EQ(std::vector<std::wstring>{L"text 9 200 invalid"}, TakeEvents());
    EXPECT_EQ(CONTROL_STATE_INVALID, control->GetControlState());

    control = Show(L"", L"valueType='EUInt8' editFormat='%X' value=''");
    TypeAtEnd(*control, L"FF");
    Press(*control, VK_RETURN);
    EXPECT_EQ(std::vector<std::wstring>{L"text 9 255"}, TakeEvents());
    Paste(*control, L"xyz");
    Press(*control, VK_RETURN);
    EXPECT_EQ(std::vector<std::wstring>{L"text 9 xyz"}, TakeEvents());
}

TEST_F(FdtNumericControl, TheValueLosesItsBlanksInTheFieldAndInTheData) {
    CFdtNumericControl* control = Show(L"", L"valueType='EFloat' value=' 12.5 '");
    EXPECT_EQ(L"12.5", CFdtControlBase::ReadWindowText(*control));

    auto data = CGlobalUtilities::LoadXmlDocument(L"<ControlData tag='9' value='\t7 '/>");
    auto node = xmlcom::SelectSingleNode(data, L"/ControlData");
    control->SetControlData(node);
    EXPECT_EQ(L"7", CGlobalUtilities::GetNodeValue(node, L"./@value", L"none"));
    EXPECT_EQ(L"7", CFdtControlBase::ReadWindowText(*control));

    // Data without a value leaves the field and the node as they were.
    data = CGlobalUtilities::LoadXmlDocument(L"<ControlData tag='9' refreshing='1'/>");
    node = xmlcom::SelectSingleNode(data, L"/ControlData");
    control->SetControlData(node);
    EXPECT_EQ(L"none", CGlobalUtilities::GetNodeValue(node, L"./@value", L"none"));
    EXPECT_EQ(L"7", CFdtControlBase::ReadWindowText(*control));
}

TEST_F(FdtNumericControl, ABoundThatIsNoNumberEndsTheUpdateWithTheEarlierSettingsKept) {
    CFdtNumericControl* control = Show(L"", L"valueType='EUInt8' value=''");
    LoadViewData(L"<ControlData tag='9' valueType='EInt8' min='low' max='5'/>");
    EXPECT_EQ(CNumericInputFilter::ValueClass::Signed, control->GetInputFilter().GetValueClass());
    EXPECT_EQ(-128, control->GetInputFilter().GetMinimum());
    EXPECT_EQ(127, control->GetInputFilter().GetMaximum());
    // A later ControlData without the attributes keeps them.
    LoadViewData(L"<ControlData tag='9' max='5'/>");
    LoadViewData(L"<ControlData tag='9' value='1'/>");
    EXPECT_EQ(5, control->GetInputFilter().GetMaximum());
    EXPECT_EQ(L"1", TypeAtEnd(*control, L"0"));
}

TEST_F(FdtNumericControl, TheFactoryTakesTheFormatAndAnyEnabledOtherThanOneMakesItReadOnly) {
    CFdtNumericControl* control = Show(L"editFormat='%2.1f'", L"valueType='EFloat' value=''");
    EXPECT_EQ(L"FdtNumericControl", control->GetControlType());
    EXPECT_EQ(L"9", control->GetTag());
    EXPECT_EQ(L"12.4", TypeAtEnd(*control, L"123.45"));

    for (const wchar_t* enabled : {L"0", L"true"}) {
        control = Show(std::wstring(L"enabled='") + enabled + L"'", L"valueType='EFloat' value='4'");
        EXPECT_TRUE(control->IsReadOnly()) << enabled;
        EXPECT_EQ(L"4", TypeAtEnd(*control, L"2")) << enabled;
    }
    // Without a format the type's rules hold.
    control = Show(L"editFormat=''", L"valueType='EUInt8' value=''");
    EXPECT_EQ(L"256", TypeAtEnd(*control, L"2560"));
}

} // namespace
