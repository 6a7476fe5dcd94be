#include "userinterface/editmodelbase.h"

#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/testsupport/scripteddtm.h"

#include "platform/com/Apartment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CPlainEditModel : public CEditModelBase {};

// Answers every text event it is given, to show that the base dispatches to the overrides.
class CAnsweringEditModel : public CEditModelBase {
public:
    bool OnTextDataSetEvent(CTextDataSetEvent* event) override {
        event->SetReplyText(L"refused " + event->GetValue());
        return true;
    }
};

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

} // namespace

TEST(EditModelBase, EditingNeedsTheAcceptedRegistrationAndAUserOtherThanObserver) {
    struct Case {
        const wchar_t* userLevel;
        bool editingEnabled;
        bool allowed;
    } cases[] = {
        {L"observer", true, false},   {L"Observer", true, true},      {L"", true, true},
        {L"maintenance", true, true}, {L"maintenance", false, false}, {L"observer", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Narrow(c.userLevel) << " " << c.editingEnabled);
        uitest::CRecordingController controller;
        controller.userLevel = c.userLevel;
        controller.editingEnabled = c.editingEnabled;
        CPlainEditModel model;
        model.Initialize(&controller, nullptr, nullptr, L"tag", L"Prog.Id");
        model.SetUserLevel(L"observer"); // the controller's level counts, not this one
        EXPECT_EQ(model.IsEditingAllowed(), c.allowed);
    }
}

TEST(EditModelBase, FunctionIdIsTheAttributeInTheFunctionsNamespaceUnderAnyPrefix) {
    const std::wstring ns = L"x-schema:DTMFunctionsSchema.xml";
    struct Case {
        std::wstring call;
        ULONG id;
    } cases[] = {
        {L"<FunctionCall xmlns:fdt='" + ns + L"' fdt:functionId='12'/>", 12},
        {L"<FunctionCall xmlns:other='" + ns + L"' other:functionId='12'/>", 12},
        {L"<a xmlns:f='" + ns + L"'><b f:functionId='7'/></a>", 7},
        {L"<FunctionCall xmlns='" + ns + L"' functionId='12'/>", 0},
        {L"<FunctionCall xmlns:fdt='x-schema:Other.xml' fdt:functionId='12'/>", 0},
        {L"<FunctionCall functionId='12'/>", 0},
        {L"<FunctionCall xmlns:fdt='" + ns + L"' fdt:functionId='twelve'/>", 0},
        {L"<FunctionCall xmlns:fdt='" + ns + L"' fdt:functionId='-1'/>", 0},
        {L"<FunctionCall xmlns:fdt='" + ns + L"' fdt:functionId='12'", 0},
        {L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.call));
        CPlainEditModel model;
        model.SetFunctionCall(c.call);
        EXPECT_EQ(model.GetFunctionId(), c.id);
    }
}

TEST(EditModelBase, EventsReachTheOverriddenHandlersAndGetEventsNone) {
    CAnsweringEditModel model;
    CTextDataSetEventImpl set(1, 2, L"7", L"12", true);
    EXPECT_TRUE(model.HandleEvent(&set));
    EXPECT_EQ(set.GetReplyText(), L"refused 12");
    CTextDataGetEventImpl get(1, 2, L"7");
    EXPECT_FALSE(model.HandleEvent(&get));
    CActionEventImpl action(100);
    EXPECT_FALSE(model.HandleEvent(&action)) << "the base handlers answer false";
    EXPECT_FALSE(model.HandleEvent(nullptr));
}

TEST(EditModelBase, WithoutADtmTextsAreTheKeyMarkedUnresolved) {
    CPlainEditModel model;
    model.Initialize(nullptr, nullptr, nullptr, L"tag", L"Prog.Id");
    EXPECT_EQ(model.GetText(L"ID_TITLE"), L"##ID_TITLE");
    EXPECT_EQ(model.GetDtmServices(), nullptr);
    EXPECT_TRUE(model.CanClose());
}

TEST(EditModelBase, TextsComeFromTheDtmAsItAnswersUntilItIsReleased) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        CComPtr<uitest::CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
        dtm->SetText(L"ID_TITLE", L"Pressure");
        CPlainEditModel model;
        model.Initialize(nullptr, nullptr, dtm, L"tag", L"Prog.Id");
        EXPECT_EQ(model.GetText(L"ID_TITLE"), L"Pressure");
        EXPECT_EQ(model.GetText(L"ID_NONE"), L"##ID_NONE");
        EXPECT_NE(model.GetDtmServices(), nullptr);
        model.ReleaseDtm();
        EXPECT_EQ(model.GetText(L"ID_TITLE"), L"##ID_TITLE");
        EXPECT_EQ(model.GetDtmServices(), nullptr);

        dtm->Omit(uitest::DtmInterface::BaseServices);
        model.Initialize(nullptr, nullptr, dtm, L"tag", L"Prog.Id");
        EXPECT_EQ(model.GetText(L"ID_TITLE"), L"##ID_TITLE") << "a DTM without the services";
    }
    CoUninitialize();
}
