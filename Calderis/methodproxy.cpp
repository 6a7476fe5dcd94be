#include "Calderis/methodproxy.h"

#include "common/NotificationIds.h"
#include "common/UserInterfaceIds.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComUtil.h"
#include "platform/win32/Window.h"
#include "userinterface/globalutilities.h"
#include "userinterface/iactionarea.h"
#include "userinterface/iapplicationview.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/uievents.h"

#include <cstdint>

namespace {

// A page's controls are editable whatever the user's own level; after a button press the page is
// locked until the DTM answers with the next page or the end.
constexpr const wchar_t* kPageUserLevel = L"PlanningEngineer";
constexpr const wchar_t* kLockedUserLevel = L"observer";

bool IsFrameAction(int actionId) {
    return actionId == ACTION_OK || actionId == ACTION_CANCEL || actionId == ACTION_APPLY ||
           actionId == ACTION_TOGGLE_NAVIGATION || actionId == ACTION_PRINT;
}

// Characters a document cannot hold would make the page unreadable to the method.
std::wstring XmlCharacters(const std::wstring& text) {
    std::wstring kept;
    kept.reserve(text.size());
    for (const wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
            (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF))
            kept.push_back(c);
    }
    return kept;
}

std::wstring XmlOf(IXMLDOMDocument2* document) {
    if (!document)
        _com_issue_error(E_POINTER);
    CComBSTR xml;
    com::ThrowIfFailed(document->get_xml(&xml));
    return com::BstrText(xml);
}

} // namespace

void CMethodProxy::Initialize(IUIController* controller, IUnknown* dtm) {
    m_controller = controller;
    m_methodInteraction.Release();
    if (dtm)
        dtm->QueryInterface(&m_methodInteraction);
    m_running = false;
}

void CMethodProxy::StartMethod(const std::wstring& tag) {
    if (m_running || !m_methodInteraction)
        return;
    VARIANT_BOOL started = VARIANT_FALSE;
    com::ThrowIfFailed(
        m_methodInteraction->ExecuteMethod(CComBSTR(m_progId.c_str()), CComBSTR(tag.c_str()), &started));
    if (started != VARIANT_TRUE)
        return;
    TakeFrameOver();
    // View 0 stands in, as the DTM answers for it, until the first page arrives.
    m_controller->ActivateView(VIEW_OBSERVE);
}

void CMethodProxy::EnterMethodMode() {
    if (m_running || m_externalMode || !m_controller)
        return;
    m_externalMode = true;
    TakeFrameOver();
}

void CMethodProxy::CancelMethod() {
    m_running = false;
    if (!m_methodInteraction)
        return;
    VARIANT_BOOL cancelled = VARIANT_FALSE;
    com::ThrowIfFailed(m_methodInteraction->CancelMethod(CComBSTR(L""), &cancelled));
}

bool CMethodProxy::OnNotification(long id, const std::wstring& data) {
    switch (id) {
    case NOTIFY_METHOD_PAGE:
        if (m_running)
            ShowMethodPage(data);
        return true;
    case NOTIFY_METHOD_ENDED:
        // A method the DTM started on its own ends only with its own notification.
        if (m_running && !m_externalMode)
            RestoreFrame();
        return true;
    case NOTIFY_VIEW_LAYOUT:
        return m_running;
    case NOTIFY_EDIT_ACTION_PAGE:
        if (m_externalMode)
            ShowMethodPage(data);
        return true;
    case NOTIFY_EDIT_ACTIONS_ENDED:
        if (m_running && m_externalMode) {
            RestoreFrame();
            m_externalMode = false;
        }
        return true;
    default:
        return false;
    }
}

bool CMethodProxy::OnButtonEvent(CUIEventBase* event) {
    if (!event || !m_controller || m_controller->GetActiveViewId() != VIEW_METHOD_PAGE)
        return false;
    switch (event->GetKind()) {
    case kComboBoxSetEvent: {
        auto* combo = dynamic_cast<CComboBoxSetEvent*>(event);
        if (!combo)
            return false;
        const CChoice choice = combo->GetChoice();
        if (choice.IsEmpty())
            return false;
        SetPageValue(combo->GetTag(), choice.GetValue());
        return true;
    }
    case kTextDataSetEvent: {
        auto* text = dynamic_cast<CTextDataSetEvent*>(event);
        if (!text)
            return false;
        if (text->IsValid())
            SetPageValue(text->GetTag(), text->GetValue());
        return true;
    }
    case kBitEnumSetEvent: {
        auto* bits = dynamic_cast<CBitEnumSetEvent*>(event);
        if (!bits)
            return false;
        SetPageValue(bits->GetTag(), std::to_wstring(bits->GetBitMask()));
        return true;
    }
    case kActionEvent: {
        auto* action = dynamic_cast<CActionEvent*>(event);
        if (!action)
            return false;
        LockPage();
        if (IsFrameAction(action->GetActionId()))
            return false;
        if (!m_methodInteraction || !m_pageDocument)
            return true;
        CGlobalUtilities::SetNodeValue(m_pageDocument, L"//@clicked", action->GetResultData());
        VARIANT_BOOL accepted = VARIANT_FALSE;
        com::ThrowIfFailed(
            m_methodInteraction->SetMethodResponse(CComBSTR(XmlOf(m_pageDocument).c_str()), &accepted));
        return true;
    }
    default:
        return false;
    }
}

void CMethodProxy::EnableOkButton(bool enable) {
    if (m_controller)
        m_controller->UpdateView(VIEW_METHOD_PAGE, enable ? L"<ControlData tag='ok' enabled='1'/>"
                                                          : L"<ControlData tag='ok' enabled='0'/>");
}

void CMethodProxy::ShowMethodPage(const std::wstring& data) {
    // A page that does not load shows nothing and keeps the page shown before it.
    CComPtr<IXMLDOMDocument2> page = CGlobalUtilities::LoadXmlDocument(data);
    if (!page)
        return;
    m_pageDocument = page;
    m_controller->SetUserLevel(kPageUserLevel);
    m_controller->NotifyUserLevelChanged();
    CGlobalUtilities::SetNodeValue(m_pageDocument, L"//@viewId", std::to_wstring(VIEW_METHOD_PAGE));
    const std::wstring text = XmlOf(m_pageDocument);
    m_controller->SetLayoutDescription(text);
    m_controller->UpdateView(VIEW_METHOD_PAGE, text);
    m_controller->ActivateView(VIEW_METHOD_PAGE);
    FocusView(VIEW_METHOD_PAGE);
}

void CMethodProxy::SetPageValue(const std::wstring& tag, const std::wstring& value) {
    // An apostrophe would end the quoted tag and let the query pick another entry.
    if (!m_pageDocument || tag.find(L'\'') != std::wstring::npos)
        return;
    CGlobalUtilities::SetNodeValue(m_pageDocument, L"//Value[@tag='" + tag + L"']/@value",
                                   XmlCharacters(value));
}

void CMethodProxy::FocusView(int viewId) {
    if (IApplicationView* view = m_controller->GetView(viewId))
        SetFocus(view->GetWindow());
}

void CMethodProxy::TakeFrameOver() {
    m_running = true;
    m_savedUserLevel = m_controller->GetUserLevel();
    m_viewBeforeMethod = m_controller->GetActiveViewId();
    m_navigationHiddenBeforeMethod = m_controller->IsNavigationAreaHidden();
    m_controller->HideNavigationArea(true);
    if (IActionArea* actions = m_controller->GetActionArea())
        actions->EnableAllButtons(false);
    m_controller->HideToolbarArea(true);
}

void CMethodProxy::RestoreFrame() {
    m_running = false;
    m_controller->SetUserLevel(m_savedUserLevel);
    m_controller->NotifyUserLevelChanged();
    m_controller->ActivateView(m_viewBeforeMethod);
    m_controller->HideNavigationArea(m_navigationHiddenBeforeMethod);
    if (IActionArea* actions = m_controller->GetActionArea())
        actions->EnableAllButtons(true);
    m_controller->HideToolbarArea(false);
    FocusView(m_viewBeforeMethod);
}

void CMethodProxy::LockPage() {
    m_controller->SetUserLevel(kLockedUserLevel);
    m_controller->NotifyUserLevelChanged();
}
