#include "userinterface/fdtactiveximpl.h"

#include "userinterface/tooltipmanager.h"

#include "userinterface/testsupport/testcontrol.h"
#include "userinterface/testsupport/scripteddtm.h"

#include "platform/com/Apartment.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TestContainer.h"
#include "platform/win32/Thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using uitest::CScriptedDtm;
using uitest::CTestControl;
using uitest::DtmInterface;

namespace {

const wchar_t kCall[] = L"<FunctionCall xmlns='x-schema:DTMFunctionCallSchema.xml'/>";
const wchar_t kInfo[] = L"<DTMInfo name='Pressure 3000' state='Online' dataSetState='default' "
                        L"userLevel='maintenance' isPrivateDialogEnabled='1'/>";

// A further test control in a container of its own, 600 x 400 pixels, its window made.
struct HostedControl {
    HostedControl() {
        EXPECT_EQ(container.Host(static_cast<IDtmActiveXControl*>(control.p)), S_OK);
        container.PumpUntilIdle();
    }
    HRESULT Init(IDtm* dtm, VARIANT_BOOL* answer) {
        const HRESULT hr = control->Init(CComBSTR(L"tag-2"), CComBSTR(kCall), dtm, answer);
        container.PumpUntilIdle();
        return hr;
    }

    CComPtr<CTestControl> control = MakeComObject<CTestControl>();
    ui::CTestContainer container{SIZE{600, 400}};
};

// The test control in a container 600 x 400 pixels, its window made, and a scripted DTM.
class FdtActiveXImplTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        m_dtm = MakeComObject<CScriptedDtm>();
        m_dtm->SetDtmInfo(kInfo);
        m_control = MakeComObject<CTestControl>();
        m_container = std::make_unique<ui::CTestContainer>(SIZE{600, 400});
        ASSERT_EQ(m_container->Host(static_cast<IDtmActiveXControl*>(m_control.p)), S_OK);
        m_container->PumpUntilIdle();
    }
    // As the frame does: the release before the window goes (the DTM holds a registered control).
    void TearDown() override {
        VARIANT_BOOL released = VARIANT_FALSE;
        m_control->editModel.canClose = true;
        m_control->PrepareToRelease(&released);
        m_container.reset();
        m_control = nullptr;
        m_dtm = nullptr;
        CoUninitialize();
    }

    HRESULT Init(const std::wstring& call = kCall, IDtm* dtm = nullptr, VARIANT_BOOL* result = nullptr) {
        VARIANT_BOOL answer = VARIANT_FALSE;
        const HRESULT hr = m_control->Init(CComBSTR(L"tag-1"), CComBSTR(call), dtm ? dtm : m_dtm.p, &answer);
        if (result)
            *result = answer;
        m_container->PumpUntilIdle();
        return hr;
    }
    VARIANT_BOOL InitAnswer(const std::wstring& call = kCall) {
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ(Init(call, nullptr, &answer), S_OK);
        return answer;
    }
    CUIController& Controller() { return m_control->GetController(); }
    // Dispatches every message but one until done answers true; false after 30 s.
    static bool PumpAllBut(UINT kept, const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            MSG msg{};
            bool any = false;
            while (::PeekMessageW(&msg, nullptr, 0, kept - 1, PM_REMOVE) ||
                   ::PeekMessageW(&msg, nullptr, kept + 1, 0xFFFFFFFF, PM_REMOVE)) {
                ::DispatchMessageW(&msg);
                any = true;
            }
            if (!any)
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        return true;
    }
    std::vector<std::wstring> Log() const { return m_control->log; }
    // The window's place in the control's client area.
    RECT PlaceOf(HWND window) {
        RECT r{};
        ::GetWindowRect(window, &r);
        ::MapWindowPoints(nullptr, m_container->ControlWindow(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    CComPtr<CScriptedDtm> m_dtm;
    CComPtr<CTestControl> m_control;
    std::unique_ptr<ui::CTestContainer> m_container;
};

TEST_F(FdtActiveXImplTest, InitRefusesWithoutADtmOrTheFunctionCallSchemaAndBuildsNothing) {
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_EQ(m_control->Init(CComBSTR(L"tag-1"), CComBSTR(kCall), nullptr, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(InitAnswer(L"<FunctionCall xmlns='x-schema:DTMFunctionsSchema.xml'/>"), VARIANT_FALSE);
    EXPECT_EQ(InitAnswer(L""), VARIANT_FALSE);
    EXPECT_THAT(m_dtm->CallTexts(), IsEmpty());
    EXPECT_THAT(Log(), IsEmpty());

    EXPECT_EQ(InitAnswer(L"<FunctionCall note='x-schema:DTMFunctionCallSchema.xml'/>"), VARIANT_TRUE)
        << "the text inside an attribute value counts";
}

TEST_F(FdtActiveXImplTest, InitBeforeTheControlHasItsWindowRefusesAndBuildsNothing) {
    CComPtr<CTestControl> windowless = MakeComObject<CTestControl>();
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_EQ(windowless->Init(CComBSTR(L"tag-1"), CComBSTR(kCall), m_dtm, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_THAT(m_dtm->CallTexts(), IsEmpty());
    EXPECT_THAT(windowless->log, IsEmpty());
}

TEST_F(FdtActiveXImplTest, TheFrameworkInterfaceIsUsedBeforeTheBaseServicesForEverything) {
    struct Case {
        bool offerFramework;
        DtmInterface expected;
    } cases[] = {{true, DtmInterface::FrameworkServices}, {false, DtmInterface::BaseServices}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offerFramework);
        CComPtr<CScriptedDtm> dtm = MakeComObject<CScriptedDtm>();
        dtm->SetDtmInfo(kInfo);
        if (!c.offerFramework)
            dtm->Omit(DtmInterface::FrameworkServices);
        HostedControl hosted;
        CTestControl* control = hosted.control;
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_EQ(hosted.Init(dtm, &answer), S_OK);
        EXPECT_EQ(answer, VARIANT_TRUE);
        control->PrepareToRelease(&answer);
        std::vector<std::wstring> names;
        for (const auto& call : dtm->Calls())
            if (call.on == DtmInterface::FrameworkServices || call.on == DtmInterface::BaseServices) {
                EXPECT_EQ(call.on, c.expected) << std::string(call.name.begin(), call.name.end());
                names.push_back(call.name);
            }
        EXPECT_THAT(names, testing::IsSupersetOf({L"RegisterActiveXControl", L"GetDTMInfo", L"GetText",
                                                  L"UnregisterActiveXControl"}));
    }
}

TEST_F(FdtActiveXImplTest, InitRegistersAppliesTheStateAndHandsTheEditModelEverythingInOrder) {
    EXPECT_EQ(InitAnswer(), VARIANT_TRUE);
    EXPECT_THAT(m_dtm->CallsTo(L"RegisterActiveXControl").at(0).args,
                ElementsAre(CTestControl::kProgId, L"tag-1", L"object", L"true"));
    EXPECT_EQ(m_dtm->Registered(), std::vector<std::wstring>{L"tag-1"});
    const auto log = Log();
    const auto at = [&log](const std::wstring& line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    EXPECT_LT(at(L"user level maintenance"), at(L"initialize tag-1 Test.FrameworkCtrl"));
    EXPECT_LT(at(L"initialize tag-1 Test.FrameworkCtrl"), at(L"function call"));
    EXPECT_LT(at(L"function call"), at(L"create editing"));
    EXPECT_TRUE(Controller().IsEditingEnabled());
    EXPECT_TRUE(Controller().IsPrivateDialogEnabled());
    EXPECT_EQ(Controller().GetUserLevel(), L"maintenance");
    EXPECT_EQ(Controller().GetProgId(), CTestControl::kProgId);
    EXPECT_EQ(InitAnswer(), VARIANT_FALSE) << "a second Init";
    EXPECT_EQ(m_dtm->CountOf(L"RegisterActiveXControl"), 1u);
    EXPECT_EQ(Controller().GetActiveViewId(), 1) << "the first root item is selected";
    EXPECT_EQ(::GetFocus(), dynamic_cast<CNavigationArea*>(Controller().GetNavigationArea())->m_hWnd)
        << "the tree has the focus";
}

TEST_F(FdtActiveXImplTest, ARefusedRegistrationOpensWithEditingDisabled) {
    m_dtm->SetAnswer(L"RegisterActiveXControl", false);
    EXPECT_EQ(InitAnswer(), VARIANT_TRUE);
    EXPECT_FALSE(Controller().IsEditingEnabled());
    EXPECT_FALSE(m_control->editModel.IsEditingAllowed());
    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(m_control->PrepareToRelease(&released), S_OK);
    EXPECT_THAT(m_dtm->CallsTo(L"UnregisterActiveXControl").at(0).args, ElementsAre(L"tag-1", L"false"));
}

TEST_F(FdtActiveXImplTest, WithoutBaseServicesTheUserInterfaceStillComesWithBuiltInTexts) {
    m_dtm->Omit(DtmInterface::BaseServices);
    m_dtm->Omit(DtmInterface::FrameworkServices);
    EXPECT_EQ(InitAnswer(), VARIANT_FALSE);
    EXPECT_THAT(Log(), Contains(L"create"));
    EXPECT_EQ(m_dtm->CountOf(L"RegisterActiveXControl"), 0u);
    EXPECT_EQ(Controller().GetTextResource()->GetTextById(kTextValueOutOfRange),
              CTextProvider::GetDefaultText(kTextValueOutOfRange));
}

TEST_F(FdtActiveXImplTest, AnExceptionAfterTheRegistrationUndoesIt) {
    m_control->editModel.failCreateUI = true;
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_EQ(Init(kCall, nullptr, &answer), E_FAIL);
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_THAT(m_dtm->CallsTo(L"UnregisterActiveXControl").at(0).args, ElementsAre(L"tag-1", L"true"));
    EXPECT_THAT(m_dtm->Registered(), IsEmpty());
    EXPECT_THAT(Log(), Contains(L"release dtm")) << "the edit model lets the DTM go too";
}

TEST_F(FdtActiveXImplTest, PrepareToReleaseKeepsEverythingWhileTheEditModelCannotClose) {
    InitAnswer();
    m_control->editModel.canClose = false;
    VARIANT_BOOL released = VARIANT_TRUE;
    EXPECT_EQ(m_control->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(released, VARIANT_FALSE);
    EXPECT_EQ(m_dtm->Registered().size(), 1u);
    EXPECT_THAT(Log(), testing::Not(Contains(L"release dtm")));

    m_control->editModel.canClose = true;
    EXPECT_EQ(m_control->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(released, VARIANT_TRUE);
    EXPECT_THAT(Log(), Contains(L"release dtm"));
    EXPECT_THAT(m_dtm->CallsTo(L"UnregisterActiveXControl").at(0).args, ElementsAre(L"tag-1", L"true"));
    CActionEventImpl action(ACTION_OK);
    EXPECT_FALSE(Controller().FireEvent(&action)) << "the edit model is detached";

    m_dtm->ClearCalls();
    released = VARIANT_FALSE;
    EXPECT_EQ(m_control->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(released, VARIANT_TRUE);
    EXPECT_THAT(m_dtm->CallTexts(), IsEmpty()) << "a second release asks nothing";
}

TEST_F(FdtActiveXImplTest, WorkerNotificationsRunOnTheUserInterfaceThreadAsText) {
    InitAnswer();
    std::vector<DWORD> threads;
    m_control->editModel.onUpdateUI = [&threads](int) { threads.push_back(::GetCurrentThreadId()); };
    m_dtm->NotifyFromWorker({{110, CComVariant(L"7")}, {140, CComVariant(50L)}});
    ASSERT_TRUE(m_dtm->WaitForWorkers());
    EXPECT_EQ(threads, (std::vector<DWORD>{::GetCurrentThreadId(), ::GetCurrentThreadId()}));
    const auto log = Log();
    EXPECT_THAT(log, Contains(L"notification 110 7"));
    EXPECT_THAT(log, Contains(L"notification 140 50"));
    EXPECT_EQ(m_dtm->WorkerResults(), (std::vector<HRESULT>{S_OK, S_OK}));
}

// Two worker notifications arrive while an event handler pumps messages. A loop that has not come
// to the posted replays yet leaves them for after the handler, in order; one that dispatches them
// inside the handler drops them.
TEST_F(FdtActiveXImplTest, WorkerNotificationsDuringAnEventAreAppliedAfterItOrDroppedInsideIt) {
    InitAnswer();
    for (bool pumpReplays : {false, true}) {
        SCOPED_TRACE(pumpReplays);
        m_control->log.clear();
        std::vector<std::wstring> during;
        const size_t delivered = m_dtm->WorkerResults().size() + 2;
        m_control->editModel.onAction = [this, &during, pumpReplays, delivered] {
            m_dtm->NotifyFromWorker({{110, CComVariant(L"7")}, {110, CComVariant(L"8")}});
            if (pumpReplays) {
                EXPECT_TRUE(m_dtm->WaitForWorkers());
            } else {
                EXPECT_TRUE(PumpAllBut(WM_APP_DEFERRED_UPDATE, [this, delivered] {
                    return m_dtm->WorkerResults().size() == delivered;
                }));
            }
            during = Log();
        };
        CActionEventImpl action(ACTION_APPLY);
        Controller().FireEvent(&action);
        ASSERT_TRUE(m_dtm->WaitForWorkers());
        m_container->PumpUntilIdle();
        EXPECT_THAT(during, testing::Not(Contains(L"notification 110 7")));
        std::vector<std::wstring> applied;
        for (const auto& line : Log())
            if (line.rfind(L"notification 110", 0) == 0)
                applied.push_back(line);
        if (pumpReplays)
            EXPECT_THAT(applied, IsEmpty());
        else
            EXPECT_THAT(applied, ElementsAre(L"notification 110 7", L"notification 110 8"));
    }
}

TEST_F(FdtActiveXImplTest, TheFrameReadsFromTopToBottomAndShortHeightServesTheStatusBarFirst) {
    InitAnswer();
    HWND identification = dynamic_cast<CIdentificationArea*>(Controller().GetIdentificationArea())->m_hWnd;
    HWND toolbar = dynamic_cast<CToolbarArea*>(Controller().GetToolbarArea())->m_hWnd;
    HWND splitter = Controller().GetApplicationAreaWindow();
    HWND action = dynamic_cast<CActionArea*>(Controller().GetActionArea())->m_hWnd;
    HWND status = dynamic_cast<CStatusArea*>(Controller().GetStatusArea())->GetWindow();
    const int toolbarHeight = PlaceOf(toolbar).bottom - PlaceOf(toolbar).top;
    const int actionHeight = PlaceOf(action).bottom - PlaceOf(action).top;
    const int statusHeight = PlaceOf(status).bottom - PlaceOf(status).top;
    ASSERT_GT(actionHeight, 0);
    ASSERT_GT(statusHeight, 0);
    EXPECT_EQ(PlaceOf(identification).top, 0);
    EXPECT_EQ(PlaceOf(toolbar).top, PlaceOf(identification).bottom);
    EXPECT_EQ(PlaceOf(splitter).top, PlaceOf(toolbar).bottom);
    EXPECT_EQ(PlaceOf(action).top, PlaceOf(splitter).bottom);
    EXPECT_EQ(PlaceOf(status).top, PlaceOf(action).bottom);
    EXPECT_EQ(PlaceOf(status).bottom, 400);
    EXPECT_EQ(PlaceOf(splitter).right, 600);

    const int splitterHeight = PlaceOf(splitter).bottom - PlaceOf(splitter).top;
    Controller().HideActionArea(true);
    m_container->PumpUntilIdle();
    EXPECT_EQ(PlaceOf(splitter).bottom - PlaceOf(splitter).top, splitterHeight + actionHeight);
    Controller().HideActionArea(false);

    m_container->Resize(SIZE{600, statusHeight + toolbarHeight + actionHeight / 2});
    m_container->PumpUntilIdle();
    EXPECT_EQ(PlaceOf(status).bottom - PlaceOf(status).top, statusHeight);
    EXPECT_EQ(PlaceOf(toolbar).bottom - PlaceOf(toolbar).top, toolbarHeight);
    EXPECT_EQ(PlaceOf(action).bottom - PlaceOf(action).top, actionHeight / 2);
    EXPECT_EQ(PlaceOf(identification).bottom - PlaceOf(identification).top, 0);
    EXPECT_EQ(PlaceOf(splitter).bottom - PlaceOf(splitter).top, 0);
}

TEST_F(FdtActiveXImplTest, TheBarStandsAtTheProportionElseAtTheNavigationWidth) {
    struct Case {
        double proportion;
        int width;
        int expected; // -1: the middle
    } cases[] = {{0.25, 90, 150}, {0.0, 90, 90}, {0.0, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proportion);
        HostedControl hosted;
        CTestControl* control = hosted.control;
        control->editModel.onCreateUI = [control, c] {
            control->GetController().SetNavigationAreaProportion(c.proportion);
            control->GetController().SetNavigationAreaWidth(c.width);
        };
        VARIANT_BOOL answer = VARIANT_FALSE;
        hosted.Init(m_dtm, &answer);
        HWND frame = control->GetController().GetApplicationAreaWindow();
        RECT tree{};
        ::GetWindowRect(::GetWindow(frame, GW_CHILD), &tree);
        RECT whole{};
        ::GetClientRect(frame, &whole);
        const int expected =
            c.expected == -1 ? (whole.right - ::GetSystemMetrics(SM_CXSIZEFRAME)) / 2 : c.expected;
        EXPECT_EQ(tree.right - tree.left, expected);
        VARIANT_BOOL released = VARIANT_FALSE;
        control->PrepareToRelease(&released);
    }
}

TEST_F(FdtActiveXImplTest, DestroyingOneOfTwoControlsLeavesTheOtherItsTextsAndHooks) {
    m_dtm->SetText(L"ID_TITLE", L"Pressure");
    InitAnswer();
    {
        HostedControl second;
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_EQ(second.Init(m_dtm, &answer), S_OK);
        second.control->PrepareToRelease(&answer);
    }
    EXPECT_TRUE(CToolTipManager::IsInstalled());
    EXPECT_TRUE(CDialogMessageHook::IsInstalled());
    EXPECT_EQ(Controller().GetTextResource()->GetText(L"ID_TITLE"), L"Pressure");

    m_container.reset();
    EXPECT_FALSE(CToolTipManager::IsInstalled());
    EXPECT_FALSE(CDialogMessageHook::IsInstalled());
}

} // namespace

namespace {

// The test control as the frame shows it: header, tree with its three items, the view of the
// first item, OK, Cancel and Apply and the status bar; for people to look at, and in the dump.
TEST_F(FdtActiveXImplTest, TheHostedTestControlShowsItsFrameWithTreeViewAndButtons) {
    ASSERT_EQ(InitAnswer(), VARIANT_TRUE);
    std::wstring dump = m_container->DumpTree();
    for (LPCWSTR part :
         {L"items=3 selected=\"Device\"", L"\"OK\"", L"\"Cancel\"", L"\"Apply\"", L"Pressure 3000"})
        EXPECT_NE(std::wstring::npos, dump.find(part))
            << "missing " << std::string(part, part + wcslen(part));
    EXPECT_THAT(Log(), Contains(L"view 1 activated"));
    EXPECT_TRUE(ui::SaveSnapshotForPeople(m_container->Window(), L"test-control"));
}

} // namespace

namespace {

// The layout road: the controller hands a description to the parser, which rebuilds the control's
// tree, registers the view and gives the tree the focus; an empty text changes nothing.
TEST_F(FdtActiveXImplTest, ALayoutDescriptionRebuildsTheTreeAndRegistersItsViews) {
    ASSERT_EQ(InitAnswer(), VARIANT_TRUE);
    Controller().SetLayoutDescription(L"");
    Controller().SetLayoutDescription(
        L"<UILayoutDescription><NavigationArea><Entry label='Setup' assignedApplicationViewId='77'/>"
        L"</NavigationArea><ApplicationArea><GenericView viewId='77' layoutManager='SingleColumnLayout'/>"
        L"</ApplicationArea></UILayoutDescription>");
    m_container->PumpUntilIdle();
    EXPECT_NE(nullptr, Controller().GetView(77));
    CTreeViewCtrl focused(::GetFocus());
    wchar_t label[16] = L"";
    ASSERT_TRUE(focused.GetItemText(focused.GetRootItem(), label, 16));
    EXPECT_STREQ(L"Setup", label);
    EXPECT_EQ(nullptr, focused.GetNextSiblingItem(focused.GetRootItem()));
}

} // namespace
