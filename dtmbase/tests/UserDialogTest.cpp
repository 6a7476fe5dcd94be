#include "dtmbase/UserDialog.h"

#include "common/ErrorCode.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/tests/TestServices.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "dtmbase/tests/PersistenceDoubles.h"

#include <gtest/gtest.h>

using doctest::FailureOf;

namespace {

std::wstring Read(const std::wstring& document, const std::wstring& query) {
    CNullNamespaceManager namespaces;
    CComPtr<IXMLDOMDocument2> loaded = GetXMLLoader().LoadFromString(document, false, namespaces);
    return CXMLUtilities::GetNodeValue(loaded, query, false);
}

std::wstring Answer(const std::wstring& result) {
    return L"<FDT><Answer resultMessage='" + result + L"'/></FDT>";
}

class UserDialog : public ::testing::Test {
protected:
    CRecordingLogger log;
    doctest::CFrameSchemas schemas;
    persisttest::CContainerDouble frame;
    CUserDialog dialog{&frame};
};

TEST_F(UserDialog, ButtonsFormSendsTheMessageAndReadsThePressedButton) {
    frame.answer = Answer(L"buttonNo");
    EXPECT_EQ(7, dialog.ShowDialog(2, L"Title T", L"Text X", 4, 5));
    ASSERT_EQ(1u, frame.messages.size());
    const std::wstring& sent = frame.messages[0];
    EXPECT_EQ(L"messageQuestion", Read(sent, L"//FDTUserMessage/@messageType"));
    EXPECT_EQ(L"buttonsYesNo", Read(sent, L"//FDTUserMessage/@messageButtons"));
    EXPECT_EQ(L"buttonYes", Read(sent, L"//FDTUserMessage/@messageDefault"));
    EXPECT_EQ(L"Title T", Read(sent, L"//FDTUserMessage/@title"));
    EXPECT_EQ(L"Text X", Read(sent, L"//TextLine/@fdt:string"));
    EXPECT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt12, sent));
}

TEST_F(UserDialog, AnswersWithoutAKnownButtonGiveZero) {
    for (const std::wstring& answer : std::vector<std::wstring>{
             L"<FDT><Answer/></FDT>", L"", Answer(L"nobutton"), Answer(L"buttonMaybe")}) {
        frame.answer = answer;
        EXPECT_EQ(0, dialog.ShowDialog(2, L"T", L"X", 4, 5)) << doctest::Narrow(answer);
    }
}

TEST_F(UserDialog, NumbersOutsideTheTablesTakeTheirFallbacks) {
    struct Case {
        LONG type, buttons;
        const wchar_t* typeText;
        const wchar_t* buttonsText;
    };
    frame.answer = Answer(L"buttonOk");
    for (const Case& c :
         {Case{1, 1, L"messageInformation", L"buttonsOk"}, Case{9, 7, L"messageInformation", L"buttonsOk"},
          Case{3, 0, L"messageStop", L"buttonsAbortRetryIgnore"}}) {
        frame.messages.clear();
        EXPECT_EQ(4, dialog.ShowDialog(c.type, L"T", L"X", c.buttons, 3));
        ASSERT_EQ(1u, frame.messages.size());
        EXPECT_EQ(c.typeText, Read(frame.messages[0], L"//FDTUserMessage/@messageType"));
        EXPECT_EQ(c.buttonsText, Read(frame.messages[0], L"//FDTUserMessage/@messageButtons"));
    }
}

TEST_F(UserDialog, AnUnknownDefaultButtonFailsValidationAndShowsNothing) {
    frame.answer = Answer(L"buttonYes");
    EXPECT_EQ(0, dialog.ShowDialog(2, L"T", L"X", 4, 8));
    EXPECT_TRUE(frame.messages.empty());
}

TEST_F(UserDialog, OkFormSendsOkAndIgnoresTheAnswer) {
    frame.answer = L"not even XML";
    dialog.ShowDialog(3, L"T", L"X");
    ASSERT_EQ(1u, frame.messages.size());
    EXPECT_EQ(L"messageStop", Read(frame.messages[0], L"//FDTUserMessage/@messageType"));
    EXPECT_EQ(L"buttonsOk", Read(frame.messages[0], L"//FDTUserMessage/@messageButtons"));
    EXPECT_EQ(L"buttonOk", Read(frame.messages[0], L"//FDTUserMessage/@messageDefault"));
}

TEST_F(UserDialog, OkFormPassesAValidationFailureOn) {
    ASSERT_TRUE(
        persisttest::ReplaceSchema(L"x-schema:FDTUserMessageSchema.xml", persisttest::kNothingValidates));
    const doctest::Failure failure = FailureOf([&] { dialog.ShowDialog(1, L"T", L"X"); });
    EXPECT_EQ(doctest::Failure::Base, failure.kind);
    EXPECT_EQ(ERR_INVALID_XML_FORMAT, failure.code);
    EXPECT_EQ(0u, failure.message.rfind(L"XML validation at -->", 0)) << doctest::Narrow(failure.message);
    EXPECT_TRUE(frame.messages.empty());
}

TEST_F(UserDialog, TextAndTitleArriveEscaped) {
    frame.answer = Answer(L"buttonOk");
    const std::wstring text = L"a < b & 'c'";
    dialog.ShowDialog(1, text, text, 1, 3);
    ASSERT_EQ(1u, frame.messages.size());
    EXPECT_EQ(std::wstring::npos, frame.messages[0].find(L"a < b")) << doctest::Narrow(frame.messages[0]);
    EXPECT_EQ(text, Read(frame.messages[0], L"//TextLine/@fdt:string"));
    EXPECT_EQ(text, Read(frame.messages[0], L"//FDTUserMessage/@title"));
}

} // namespace
