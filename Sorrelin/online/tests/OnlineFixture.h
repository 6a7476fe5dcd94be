// The online edit model in a user control hosted by the test container and initialised against the
// scripted DTM, on the manual clock: a tree of two views, one with a refreshing value, their view
// data by view, and helpers to read what the frame shows.
#pragma once

#include "Sorrelin/online/consistencyview.h"
#include "Sorrelin/online/onlineids.h"
#include "Sorrelin/online/tests/OnlineControl.h"

#include "userinterface/fdttextcontrol.h"
#include "userinterface/genericapplicationview.h"
#include "userinterface/testsupport/scripteddtm.h"

#include "common/NotificationIds.h"
#include "common/UserInterfaceIds.h"
#include "platform/com/Apartment.h"
#include "platform/ui/TestContainer.h"
#include "platform/win32/Module.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace onlinetest {

// View 10 "Process" shows the refreshing pressure (parameter 1001) and the unit (1002); view 20
// "Setup" the descriptor (2001), which only the device can take (write-only), and a tag (2002).
inline const std::wstring kLayout =
    L"<UILayoutDescription><NavigationArea>"
    L"<Entry assignedApplicationViewId='10' label='Process' tag='RootItem'/>"
    L"<Entry assignedApplicationViewId='20' label='Setup'/></NavigationArea><ApplicationArea>"
    L"<GenericView viewId='10' layoutManager='SingleColumnLayout'><FdtTextControl "
    L"tag='1001'/><FdtTextControl tag='1002'/></GenericView>"
    L"<GenericView viewId='20' layoutManager='SingleColumnLayout'><FdtTextControl "
    L"tag='2001'/><FdtTextControl tag='2002'/></GenericView>"
    L"</ApplicationArea></UILayoutDescription>";

inline const std::wstring kMenuLayouts[] = {
    L"<UILayoutDescription><ApplicationArea><GenericView viewId='10' "
    L"layoutManager='SingleColumnLayout'><FdtTextControl tag='1001'/>"
    L"<FdtTextControl tag='1002'/></GenericView></ApplicationArea></UILayoutDescription>",
    L"<UILayoutDescription><ApplicationArea><GenericView viewId='20' "
    L"layoutManager='SingleColumnLayout'><FdtTextControl tag='2001'/>"
    L"<FdtTextControl tag='2002'/></GenericView></ApplicationArea></UILayoutDescription>"};

inline const std::wstring kProcessData =
    L"<ViewData><ControlData tag='1001' parameterID='1001' label='Pressure' value='' enabled='1' "
    L"handling='ParameterHandlingRead' refreshing='1'/>"
    L"<ControlData tag='1002' parameterID='1002' label='Unit' value='bar' "
    L"handling='ParameterHandlingBoth'/></ViewData>";
inline const std::wstring kSetupData =
    L"<ViewData><ControlData tag='2001' parameterID='2001' label='Descriptor' value='' "
    L"handling='ParameterHandlingWrite'/>"
    L"<ControlData tag='2002' parameterID='2002' label='Tag' value='PT-1' enabled='1' "
    L"handling='ParameterHandlingBoth'/></ViewData>";

class OnlineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        dtm = MakeComObject<uitest::CScriptedDtm>();
        dtm->SetDtmInfo(L"<DTMInfo name='Transmitter' state='Online' userLevel='Maintenance'/>");
        dtm->SetLayout(online::kDataSetMode, kLayout);
        dtm->SetMenuLayout(online::kDataSetMode, 10, kMenuLayouts[0]);
        dtm->SetMenuLayout(online::kDataSetMode, 20, kMenuLayouts[1]);
        dtm->SetItemAnswer(L"IsIdentityCheckNeeded", CComVariant(L"0"));
        dtm->SetItemAnswer(L"IsConsistencyUploadNeeded", CComVariant(L"0"));
        CComVariant period;
        period.vt = VT_UINT;
        period.uintVal = 10000;
        dtm->SetItemAnswer(L"CyclicTimeInterval", period);
        dtm->SetText(L"BUTTON_LABEL_CLOSE", L"Close");
        dtm->SetText(L"ONLINEUI_MSGBOX_TITLE", L"Online");
        dtm->SetText(L"ONLINEUI_CANNOT_CLOSE_UI", L"A method runs.");
        dtm->SetText(L"ERROR_CREATING_ONLINE_CONSISTENCY", L"The upload failed.");
        dtm->SetText(L"ONLINE_CONSISTENCY_START", L"Upload starts");
        dtm->SetText(L"ONLINE_CONSISTENCY_INPROGRESS", L"Uploading");
        dtm->SetAnswer(L"ManageEditSession", false);
        viewData = {{10, kProcessData}, {20, kSetupData}};
        // The view data of the view the request names.
        dtm->OnCall([this](const uitest::ScriptedCall& call) {
            if (call.name != L"GetViewData")
                return;
            for (const auto& [id, data] : viewData)
                if (call.args.at(1).find(L"id=\"" + std::to_wstring(id) + L"\"") != std::wstring::npos)
                    dtm->SetViewData(online::kDataSetMode, data);
            if (onViewData)
                onViewData(call);
        });
        control = MakeComObject<COnlineControl>();
        container = std::make_unique<ui::CTestContainer>(SIZE{700, 480});
        ASSERT_EQ(S_OK, container->Host(static_cast<IDtmActiveXControl*>(control.p)));
        Pump();
    }
    void TearDown() override {
        VARIANT_BOOL released = VARIANT_FALSE;
        if (control)
            control->PrepareToRelease(&released);
        container.reset();
        control = nullptr;
        dtm = nullptr;
        CoUninitialize();
    }

    HRESULT Open() {
        VARIANT_BOOL answer = VARIANT_FALSE;
        const HRESULT hr = control->Init(
            CComBSTR(L"online-1"), CComBSTR(L"<FunctionCall xmlns='x-schema:DTMFunctionCallSchema.xml'/>"),
            dtm, &answer);
        Pump();
        return hr;
    }
    void Pump() { container->PumpUntilIdle(); }
    void Notify(LONG id, const std::wstring& data = L"") {
        dtm->Notify(id, data);
        Pump();
    }
    void Advance(DWORD milliseconds) {
        clock.Advance(milliseconds);
        Pump();
    }

    CUIController& Controller() { return control->GetController(); }
    COnlineEditModel& Model() { return control->editModel; }
    CConsistencyView* Progress() {
        return dynamic_cast<CConsistencyView*>(Controller().GetView(VIEW_ONLINE_PROGRESS));
    }
    bool IsShown(HWND window) { return window && ::IsWindowVisible(window); }
    bool IsViewShown(int viewId) {
        IApplicationView* view = Controller().GetView(viewId);
        return Controller().GetActiveViewId() == viewId && view && IsShown(view->GetWindow());
    }
    // The first descendant window with the text.
    static HWND FindByText(HWND parent, const std::wstring& text) {
        for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            wchar_t buffer[256] = {};
            ::GetWindowTextW(child, buffer, 256);
            if (text == buffer)
                return child;
            if (HWND found = FindByText(child, text))
                return found;
        }
        return nullptr;
    }
    HWND CloseButton() { return FindByText(container->ControlWindow(), L"Close"); }
    std::vector<std::wstring> Texts(const std::wstring& name) {
        std::vector<std::wstring> texts;
        for (const auto& call : dtm->CallsTo(name))
            texts.push_back(call.Text());
        return texts;
    }
    CFdtTextControl* TextControl(int viewId, const std::wstring& tag) {
        auto* view = dynamic_cast<CGenericApplicationView*>(Controller().GetView(viewId));
        if (!view)
            return nullptr;
        for (IFdtControl* control : view->GetControls())
            if (control->GetTag() == tag)
                return dynamic_cast<CFdtTextControl*>(control);
        return nullptr;
    }
    void Select(int viewId) {
        ASSERT_TRUE(dynamic_cast<CNavigationArea*>(Controller().GetNavigationArea())->SelectView(viewId));
        Pump();
    }
    void Fire(CUIEventBase& event) {
        Controller().FireEvent(&event);
        Pump();
    }

    win32::CManualClock clock{win32::CManualClock::Scope::TimersOnly};
    CComPtr<uitest::CScriptedDtm> dtm;
    CComPtr<COnlineControl> control;
    std::unique_ptr<ui::CTestContainer> container;
    std::map<int, std::wstring> viewData;
    std::function<void(const uitest::ScriptedCall&)> onViewData;
};

} // namespace onlinetest
