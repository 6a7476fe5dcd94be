#include "userinterface/uicontroller.h"

#include "userinterface/dialogmessagehook.h"
#include "userinterface/fdtsplitterwindow.h"
#include "userinterface/globalutilities.h"
#include "userinterface/iapplicationview.h"
#include "userinterface/iuieditmodel.h"
#include "userinterface/layoutdescriptionparser.h"
#include "userinterface/uievents.h"

#include "common/AutoFlag.h"
#include "common/NotificationIds.h"
#include "platform/com/ComUtil.h"

bool CUIController::FireEvent(CUIEventBase* event) {
    CAutoFlag busy(&m_busy);
    return m_editModel ? m_editModel->HandleEvent(event) : false;
}

void CUIController::ActivateView(int viewId) {
    if (!m_frame)
        return;
    IApplicationView* view = GetView(viewId);
    if (!view) {
        if (m_editModel) {
            CViewRequestEventImpl request(viewId);
            m_editModel->HandleEvent(&request);
        }
        view = GetView(viewId);
        if (!view)
            return;
    }
    HideShownView();
    HWND window = view->GetWindow();
    if (!::IsWindow(window))
        return;
    m_frame->SetSplitterPane(SPLIT_PANE_RIGHT, window);
    ::ShowWindow(window, SW_SHOW);
    if (m_dialogMessageHook)
        m_dialogMessageHook->Register(CDialogMessageHook::kSlotShownView, window);
    m_activeViewId = viewId;
    view->Activate();
    CViewActivatedEventImpl activated(m_activeViewId);
    FireEvent(&activated);
}

void CUIController::HideShownView() {
    HWND shown = m_frame->GetSplitterPane(SPLIT_PANE_RIGHT);
    if (!::IsWindow(shown))
        return;
    if (IApplicationView* view = FindViewByWindow(shown))
        view->Deactivate();
    ::ShowWindow(shown, SW_HIDE);
}

void CUIController::UpdateView(int viewId, const std::wstring& data) {
    SetViewData(viewId, data);
}

void CUIController::SetViewData(int viewId, const std::wstring& data) {
    if (IApplicationView* view = GetView(viewId))
        view->SetViewData(data);
}

void CUIController::SetLayoutDescription(const std::wstring& layout) {
    if (layout.empty() || !m_navigationArea)
        return;
    CLayoutDescriptionParser parser;
    parser.Initialize(GetApplicationAreaWindow(), this, m_navigationArea,
                      m_navigationWindow ? m_navigationWindow->m_hWnd : nullptr, m_textResource);
    parser.Parse(layout);
}

bool CUIController::RegisterView(int viewId, IApplicationView* view) {
    if (!view || m_views.contains(viewId))
        return false;
    m_views.emplace(viewId, view);
    return true;
}

HWND CUIController::GetApplicationAreaWindow() {
    return m_frame ? m_frame->m_hWnd : nullptr;
}

void CUIController::DestroyWindowOf(IApplicationView* view) {
    HWND window = view->GetWindow();
    if (::IsWindow(window))
        ::DestroyWindow(window);
}

void CUIController::DestroyView(IApplicationView* view) {
    if (!view)
        return;
    DestroyWindowOf(view);
    for (auto entry = m_views.begin(); entry != m_views.end(); ++entry) {
        if (entry->second.get() == view) {
            m_views.erase(entry);
            return;
        }
    }
    delete view;
}

void CUIController::RemoveView(int viewId) {
    const auto entry = m_views.find(viewId);
    if (entry == m_views.end())
        return;
    DestroyWindowOf(entry->second.get());
    m_views.erase(entry);
}

void CUIController::RemoveAllViews() {
    while (!m_views.empty()) {
        DestroyWindowOf(m_views.begin()->second.get());
        m_views.erase(m_views.begin());
    }
}

IApplicationView* CUIController::GetView(int viewId) {
    const auto entry = m_views.find(viewId);
    return entry == m_views.end() ? nullptr : entry->second.get();
}

IApplicationView* CUIController::FindViewByWindow(HWND window) {
    for (auto entry = m_views.rbegin(); entry != m_views.rend(); ++entry) {
        if (entry->second->GetWindow() == window)
            return entry->second.get();
    }
    return nullptr;
}

void CUIController::RequestLayout() {
    if (m_frame && ::IsWindow(m_frame->m_hWnd))
        ::PostMessageW(::GetParent(m_frame->m_hWnd), WM_SIZE, 0, 0);
}

void CUIController::HideActionArea(bool hide) {
    if (m_actionWindow && ::IsWindow(m_actionWindow->m_hWnd))
        ::ShowWindow(m_actionWindow->m_hWnd, hide ? SW_HIDE : SW_SHOW);
    if (m_actionVisibility)
        m_actionVisibility->SetVisible(!hide);
    RequestLayout();
}

void CUIController::HideToolbarArea(bool hide) {
    if (m_toolbarVisibility)
        m_toolbarVisibility->SetVisible(!hide);
    RequestLayout();
}

void CUIController::HideNavigationArea(bool hide) {
    if (m_editModel && m_frame)
        m_frame->SetSinglePaneMode(hide ? SPLIT_PANE_RIGHT : SPLIT_PANE_NONE);
}

bool CUIController::IsNavigationAreaHidden() {
    return m_frame && m_frame->GetSinglePaneMode() == SPLIT_PANE_RIGHT;
}

void CUIController::OnHelpRequest(int source, int helpContextId) {
    if (m_editModel)
        m_editModel->OnHelpRequest(source, helpContextId);
}

void CUIController::SetUserLevel(const std::wstring& userLevel) {
    if (userLevel == m_userLevel)
        return;
    m_userLevel = userLevel;
    NotifyUserLevelChanged();
}

bool CUIController::IsEditingAllowed() {
    return m_editModel ? m_editModel->IsEditingAllowed() : true;
}

void CUIController::NotifyUserLevelChanged() {
    for (auto& [id, view] : m_views)
        view->OnUserLevelChanged();
}

void CUIController::OnViewStateChanged(int viewId) {
    if (m_navigationArea)
        m_navigationArea->UpdateViewState(static_cast<ULONG>(viewId));
    if (m_editModel)
        m_editModel->OnViewStateChanged(viewId);
}

void CUIController::OnUpdateUI(int id, const std::wstring& data) {
    if (id == NOTIFY_DTM_INFO) {
        CComPtr<IXMLDOMDocument2> info = CGlobalUtilities::LoadXmlDocument(data);
        if (!info)
            _com_issue_error(E_FAIL);
        const std::wstring privateDialog =
            CGlobalUtilities::GetNodeValue(info, L"//@isPrivateDialogEnabled", L"");
        if (!privateDialog.empty())
            m_privateDialogEnabled = privateDialog == L"1";
        const std::wstring userLevel = CGlobalUtilities::GetNodeValue(info, L"//@userLevel", L"");
        if (!userLevel.empty())
            SetUserLevel(userLevel);
    }
    for (IInternalUpdateUI* listener : {m_actionUpdates, static_cast<IInternalUpdateUI*>(m_editModel),
                                        m_identificationUpdates, m_statusUpdates, m_toolbarUpdates}) {
        if (listener)
            listener->OnUpdateUI(id, data);
    }
    if (m_notifyAllViews) {
        for (auto& [viewId, view] : m_views)
            view->OnUpdateUI(id, data);
    } else if (IApplicationView* shown = GetView(m_activeViewId)) {
        shown->OnUpdateUI(id, data);
    }
}

void CUIController::Release() {
    if (m_dialogMessageHook)
        m_dialogMessageHook->Unregister(CDialogMessageHook::kSlotShownView);
    while (!m_views.empty()) {
        const auto first = m_views.begin();
        try {
            IApplicationView* view = first->second.get();
            if (view->IsActivated())
                view->Deactivate();
            DestroyWindowOf(view);
        } catch (...) {
            // A broken view must not keep the others alive.
        }
        m_views.erase(first);
    }
    DropWiring();
}

void CUIController::DropWiring() {
    m_actionArea = nullptr;
    m_actionUpdates = nullptr;
    m_actionVisibility = nullptr;
    m_actionWindow = nullptr;
    m_identificationArea = nullptr;
    m_identificationUpdates = nullptr;
    m_statusArea = nullptr;
    m_statusUpdates = nullptr;
    m_toolbarArea = nullptr;
    m_toolbarUpdates = nullptr;
    m_toolbarVisibility = nullptr;
    m_frame = nullptr;
    m_editModel = nullptr;
}
