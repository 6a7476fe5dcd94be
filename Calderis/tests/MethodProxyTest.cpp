#include "Calderis/methodproxy.h"
#include "common/NotificationIds.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComUtil.h"
#include "userinterface/globalutilities.h"
#include "userinterface/iactionarea.h"
#include "userinterface/testsupport/scripteddtm.h"
#include "userinterface/tests/ControllerDouble.h"

#include <gtest/gtest.h>

namespace {

using uitest::CScriptedDtm;
using uitest::DtmInterface;

constexpr const wchar_t* kPage =
    L"<MethodPage><UILayoutDescription><ApplicationArea><GenericView viewId='1'>"
    L"<FdtTextControl tag='zero'/><FdtComboBoxControl tag='mode'/><FdtBitEnumeratedControl tag='bits'/>"
    L"<FdtButtonControl tag='next' actionId='7'/></GenericView></ApplicationArea></UILayoutDescription>"
    L"<ControlData tag='zero' value='0'/><Response clicked=''><Value tag='zero' value='0'/>"
    L"<Value tag='mode' value=''/><Value tag='bits' value=''/></Response></MethodPage>";

// Records what the proxy does to the buttons into the controller's lines.
class CActionAreaDouble : public IActionArea {
public:
    explicit CActionAreaDouble(std::vector<std::wstring>& lines) : m_lines(lines) {}
    void EnableButton(int, bool) override {}
    void EnableAllButtons(bool enable) override {
        m_lines.push_back(std::wstring(L"EnableAllButtons ") + (enable ? L"true" : L"false"));
    }
    bool AddButtonEx(int, const std::wstring&, int, const RECT&) override { return false; }
    bool AddButton(int, const std::wstring&, int) override { return false; }
    bool RemoveButton(int) override { return false; }
    bool SetLogo(const std::wstring&) override { return false; }
    bool SetCaption(const std::wstring&, const LOGFONTW&, COLORREF) override { return false; }
    void RemoveAllButtons() override {}
    bool SetButtonText(const std::wstring&, int) override { return false; }

private:
    std::vector<std::wstring>& m_lines;
};

std::wstring Attribute(const std::wstring& xml, const std::wstring& xpath) {
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(xml);
    return document ? CGlobalUtilities::GetNodeValue(document, xpath, L"(none)") : L"(not XML)";
}

class MethodProxy : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        dtm = MakeComObject<CScriptedDtm>();
        controller.actionArea = &actions;
        controller.userLevel = L"Maintenance";
        controller.activeViewId = 12;
        proxy.Initialize(&controller, static_cast<IDTMBaseServices*>(dtm.p));
        proxy.SetProgId(L"Calderis.KorvanePyrel1Ctrl");
    }
    void TearDown() override {
        dtm.Release();
        CoUninitialize();
    }

    // A started method with its first page shown; the calls are cleared.
    void ShowFirstPage(const std::wstring& page = kPage) {
        proxy.StartMethod(L"zero_trim");
        ASSERT_TRUE(proxy.OnNotification(NOTIFY_METHOD_PAGE, page));
        controller.activeViewId = 999999;
        controller.calls.clear();
        dtm->ClearCalls();
    }
    bool Press(int actionId, const std::wstring& tag) {
        CActionEventImpl event(actionId);
        event.SetResultData(tag);
        return proxy.OnButtonEvent(&event);
    }
    std::wstring SentPage() {
        const auto sent = dtm->CallsTo(L"SetMethodResponse");
        return sent.size() == 1 ? sent[0].args.at(0) : L"";
    }
    std::vector<std::wstring> FrameCalls() {
        std::vector<std::wstring> lines;
        for (const auto& line : controller.calls)
            if (line.rfind(L"Get", 0) != 0 && line.rfind(L"Is", 0) != 0)
                lines.push_back(line);
        return lines;
    }

    CComPtr<CScriptedDtm> dtm;
    uitest::CRecordingController controller;
    CActionAreaDouble actions{controller.calls};
    CMethodProxy proxy;
};

TEST_F(MethodProxy, StartTakesTheFrameOverOnlyWhenTheDtmAccepts) {
    dtm->SetAnswer(L"ExecuteMethod", false);
    proxy.StartMethod(L"zero_trim");
    EXPECT_FALSE(proxy.IsMethodRunning());
    EXPECT_TRUE(FrameCalls().empty());

    dtm->SetAnswer(L"ExecuteMethod", true);
    proxy.StartMethod(L"zero_trim");
    EXPECT_TRUE(proxy.IsMethodRunning());
    EXPECT_EQ(dtm->CallsTo(L"ExecuteMethod").back().Text(),
              L"ExecuteMethod Calderis.KorvanePyrel1Ctrl zero_trim");
    EXPECT_EQ(FrameCalls(), (std::vector<std::wstring>{L"HideNavigationArea true", L"EnableAllButtons false",
                                                       L"HideToolbarArea true", L"ActivateView 0"}));

    // A second start while one runs is not sent.
    proxy.StartMethod(L"loop_test");
    EXPECT_EQ(dtm->CountOf(L"ExecuteMethod"), 2u);
}

TEST_F(MethodProxy, PagesOutsideTheirMethodAreTakenAndShowNothing) {
    EXPECT_TRUE(proxy.OnNotification(NOTIFY_METHOD_PAGE, kPage));
    EXPECT_TRUE(proxy.OnNotification(NOTIFY_EDIT_ACTION_PAGE, kPage));
    EXPECT_FALSE(proxy.OnNotification(NOTIFY_VIEW_LAYOUT, L""));
    EXPECT_FALSE(proxy.OnNotification(NOTIFY_LAYOUT, L""));
    EXPECT_TRUE(FrameCalls().empty());

    // A page does not answer while no page is shown.
    EXPECT_FALSE(Press(7, L"next"));
    EXPECT_EQ(dtm->CountOf(L"SetMethodResponse"), 0u);
}

TEST_F(MethodProxy, APageIsShownAsItsOwnEditableView) {
    proxy.StartMethod(L"zero_trim");
    controller.calls.clear();
    EXPECT_TRUE(proxy.OnNotification(NOTIFY_METHOD_PAGE, kPage));
    const auto calls = FrameCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], L"SetUserLevel PlanningEngineer");
    EXPECT_EQ(calls[1], L"NotifyUserLevelChanged");
    const std::wstring layout = calls[2].substr(std::wstring(L"SetLayoutDescription ").size());
    EXPECT_EQ(Attribute(layout, L"//GenericView/@viewId"), L"999999");
    EXPECT_EQ(calls[3], L"UpdateView 999999 " + layout);
    EXPECT_EQ(calls[4], L"ActivateView 999999");
    EXPECT_EQ(controller.Calls(L"GetView"), (std::vector<std::wstring>{L"GetView 999999"}));
    EXPECT_TRUE(proxy.OnNotification(NOTIFY_VIEW_LAYOUT, L""));
}

TEST_F(MethodProxy, EntriesTravelWithTheNextButton) {
    ShowFirstPage();
    CTextDataSetEventImpl typed(999999, 2, L"zero", L"1.5", true);
    CTextDataSetEventImpl invalid(999999, 2, L"zero", L"abc", false);
    CComboBoxSetEventImpl chosen(999999, 3, L"mode", CChoice(L"Fast", L"2", 0), 1);
    CComboBoxSetEventImpl none(999999, 3, L"mode", CChoice(true), 0);
    CBitEnumSetEventImpl bits(999999, 4, L"bits", 0x81, true);
    CViewActivatedEventImpl other(999999);
    EXPECT_TRUE(proxy.OnButtonEvent(&typed));
    EXPECT_TRUE(proxy.OnButtonEvent(&invalid));
    EXPECT_TRUE(proxy.OnButtonEvent(&chosen));
    EXPECT_FALSE(proxy.OnButtonEvent(&none));
    EXPECT_TRUE(proxy.OnButtonEvent(&bits));
    EXPECT_FALSE(proxy.OnButtonEvent(&other));
    EXPECT_EQ(dtm->CountOf(L"SetMethodResponse"), 0u);

    EXPECT_TRUE(Press(7, L"next"));
    const std::wstring sent = SentPage();
    EXPECT_EQ(Attribute(sent, L"//Response/@clicked"), L"next");
    EXPECT_EQ(Attribute(sent, L"//Value[@tag='zero']/@value"), L"1.5");
    EXPECT_EQ(Attribute(sent, L"//Value[@tag='mode']/@value"), L"2");
    EXPECT_EQ(Attribute(sent, L"//Value[@tag='bits']/@value"), L"129");
    EXPECT_EQ(Attribute(sent, L"//GenericView/@viewId"), L"999999");
    // Locked until the DTM answers.
    EXPECT_EQ(controller.userLevel, L"observer");
}

TEST_F(MethodProxy, FrameButtonsLockThePageWithoutAnswering) {
    for (int actionId : {100, 200, 300, 10, 11}) {
        ShowFirstPage();
        controller.userLevel = L"PlanningEngineer";
        EXPECT_FALSE(Press(actionId, L"next")) << actionId;
        EXPECT_EQ(controller.userLevel, L"observer") << actionId;
        EXPECT_EQ(dtm->CountOf(L"SetMethodResponse"), 0u) << actionId;
        proxy.OnNotification(NOTIFY_METHOD_ENDED, L"");
    }
}

// Entries that would set another entry or leave a page the method cannot read.
TEST_F(MethodProxy, EntriesStayInsideTheirOwnValue) {
    const struct {
        const wchar_t* tag;
        const wchar_t* typed;
        const wchar_t* sent;
    } cases[] = {
        {L"x' or @tag='zero", L"9", L"0"},
        {L"zero", L"1\x0e.5\x01\tx\xfffe<&", L"1.5\tx<&"},
    };
    for (const auto& c : cases) {
        dtm->ClearCalls();
        ShowFirstPage();
        CTextDataSetEventImpl typed(999999, 2, c.tag, c.typed, true);
        EXPECT_TRUE(proxy.OnButtonEvent(&typed));
        EXPECT_TRUE(Press(7, L"next"));
        EXPECT_EQ(Attribute(SentPage(), L"//Value[@tag='zero']/@value"), c.sent) << c.tag;
        proxy.OnNotification(NOTIFY_METHOD_ENDED, L"");
    }
}

TEST_F(MethodProxy, APageThatDoesNotLoadLeavesThePageShown) {
    ShowFirstPage();
    CTextDataSetEventImpl typed(999999, 2, L"zero", L"3", true);
    proxy.OnButtonEvent(&typed);
    for (const wchar_t* bad : {L"", L"<MethodPage>", L"not a page"}) {
        EXPECT_TRUE(proxy.OnNotification(NOTIFY_METHOD_PAGE, bad));
        EXPECT_TRUE(FrameCalls().empty()) << bad;
    }
    EXPECT_TRUE(Press(7, L"next"));
    EXPECT_EQ(Attribute(SentPage(), L"//Value[@tag='zero']/@value"), L"3");
}

TEST_F(MethodProxy, TheEndRestoresTheFrameAsItWas) {
    controller.navigationAreaHidden = true;
    ShowFirstPage();
    // A second page replaces the first; what was typed on it and not sent is gone.
    CTextDataSetEventImpl typed(999999, 2, L"zero", L"3", true);
    proxy.OnButtonEvent(&typed);
    proxy.OnNotification(NOTIFY_METHOD_PAGE, kPage);
    EXPECT_TRUE(Press(7, L"next"));
    EXPECT_EQ(Attribute(SentPage(), L"//Value[@tag='zero']/@value"), L"0");

    controller.calls.clear();
    EXPECT_TRUE(proxy.OnNotification(NOTIFY_METHOD_ENDED, L""));
    EXPECT_FALSE(proxy.IsMethodRunning());
    EXPECT_EQ(controller.userLevel, L"Maintenance");
    EXPECT_EQ(FrameCalls(), (std::vector<std::wstring>{L"SetUserLevel Maintenance", L"NotifyUserLevelChanged",
                                                       L"ActivateView 12", L"HideNavigationArea true",
                                                       L"EnableAllButtons true", L"HideToolbarArea false"}));
    // Once ended, further ends change nothing.
    controller.calls.clear();
    EXPECT_TRUE(proxy.OnNotification(NOTIFY_METHOD_ENDED, L""));
    EXPECT_TRUE(FrameCalls().empty());
}

TEST_F(MethodProxy, ADtmStartedMethodEndsOnlyWithItsOwnEnd) {
    proxy.EnterMethodMode();
    EXPECT_TRUE(proxy.IsMethodRunning());
    EXPECT_EQ(FrameCalls(), (std::vector<std::wstring>{L"HideNavigationArea true", L"EnableAllButtons false",
                                                       L"HideToolbarArea true"}));
    controller.calls.clear();
    EXPECT_TRUE(proxy.OnNotification(NOTIFY_EDIT_ACTION_PAGE, kPage));
    EXPECT_EQ(controller.Calls(L"ActivateView"), (std::vector<std::wstring>{L"ActivateView 999999"}));

    EXPECT_TRUE(proxy.OnNotification(NOTIFY_METHOD_ENDED, L""));
    EXPECT_TRUE(proxy.IsMethodRunning());
    EXPECT_TRUE(proxy.OnNotification(NOTIFY_EDIT_ACTIONS_ENDED, L""));
    EXPECT_FALSE(proxy.IsMethodRunning());
    EXPECT_EQ(controller.userLevel, L"Maintenance");

    // Back to idle: its pages show nothing now.
    controller.calls.clear();
    EXPECT_TRUE(proxy.OnNotification(NOTIFY_EDIT_ACTION_PAGE, kPage));
    EXPECT_TRUE(FrameCalls().empty());
}

TEST_F(MethodProxy, CancelAndOkButtonAndFailingDtm) {
    ShowFirstPage();
    proxy.EnableOkButton(false);
    proxy.EnableOkButton(true);
    EXPECT_EQ(controller.Calls(L"UpdateView"),
              (std::vector<std::wstring>{L"UpdateView 999999 <ControlData tag='ok' enabled='0'/>",
                                         L"UpdateView 999999 <ControlData tag='ok' enabled='1'/>"}));

    controller.calls.clear();
    proxy.CancelMethod();
    EXPECT_FALSE(proxy.IsMethodRunning());
    EXPECT_EQ(dtm->CallsTo(L"CancelMethod").at(0).Text(), L"CancelMethod ");
    EXPECT_TRUE(FrameCalls().empty());

    dtm->SetFailing(DtmInterface::MethodInteraction);
    EXPECT_THROW(proxy.StartMethod(L"zero_trim"), _com_error);
    EXPECT_FALSE(proxy.IsMethodRunning());
}

TEST_F(MethodProxy, WithoutMethodsTheDtmIsNeverAsked) {
    dtm->Omit(DtmInterface::MethodInteraction);
    proxy.Initialize(&controller, static_cast<IDTMBaseServices*>(dtm.p));
    proxy.StartMethod(L"zero_trim");
    proxy.CancelMethod();
    EXPECT_FALSE(proxy.IsMethodRunning());
    EXPECT_EQ(dtm->CountOf(L"ExecuteMethod") + dtm->CountOf(L"CancelMethod"), 0u);
}

} // namespace
