#include "userinterface/fdtactiveximpl.h"

#include "userinterface/globalutilities.h"
#include "userinterface/iuieditmodel.h"
#include "userinterface/sharedicons.h"
#include "userinterface/tooltipmanager.h"
#include "userinterface/validators.h"

#include <algorithm>

namespace {

constexpr wchar_t kFunctionCallSchema[] = L"x-schema:DTMFunctionCallSchema.xml";
constexpr DWORD kFrameStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
constexpr DWORD kTreeStyles = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

void AddExStyle(HWND window, DWORD exStyle) {
    ::SetWindowLongW(window, GWL_EXSTYLE, ::GetWindowLongW(window, GWL_EXSTYLE) | static_cast<LONG>(exStyle));
}

} // namespace

CFdtActiveXImpl::CFdtActiveXImpl() : m_textProvider(std::make_shared<CTextProvider>()) {}

CFdtActiveXImpl::~CFdtActiveXImpl() = default;

HRESULT CFdtActiveXImpl::Init(BSTR systemTag, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) noexcept {
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (!dtm || com::BstrView(functionCall).find(kFunctionCallSchema) == std::wstring_view::npos)
        return S_OK;
    if (m_dtm || m_released || !m_frameCreated || !::IsWindow(GetControlWindow()))
        return S_OK;
    try {
        m_systemTag = com::BstrText(systemTag);
        m_dtm = dtm;
        m_functionCall = com::BstrText(functionCall);
        CComQIPtr<IDtmActiveXControl> control(GetControlInterface().p);
        CComBSTR progId(m_progId), tag(m_systemTag);
        m_frameworkServices = CComQIPtr<IFrameworkDtmServices>(dtm);
        if (!m_frameworkServices)
            m_dtmServices = CComQIPtr<IDTMBaseServices>(dtm);
        if (m_frameworkServices || m_dtmServices) {
            if (m_frameworkServices)
                m_textProvider->SetPrimaryTextSource(m_frameworkServices);
            else
                m_textProvider->SetDtmServices(m_dtmServices);
            if (control) {
                VARIANT_BOOL answer = VARIANT_FALSE;
                if (m_frameworkServices)
                    m_frameworkServices->RegisterActiveXControl(progId, tag, control, VARIANT_TRUE, &answer);
                else
                    m_dtmServices->RegisterActiveXControl(progId, tag, control, VARIANT_TRUE, &answer);
                m_registered = answer == VARIANT_TRUE;
                m_controller.EnableEditing(m_registered);
            }
            *result = VARIANT_TRUE;
        }
        CValidatorFactory::GetInstance().SetTextResource(m_textProvider);
        m_controller.SetTextResource(m_textProvider.get());
        m_controller.SetProgId(m_progId);
        OnCreated();
        return S_OK;
    } catch (...) {
        try {
            if (m_editModel) {
                m_controller.SetEditModel(nullptr);
                m_editModel->ReleaseDtm();
            }
            Unregister();
        } catch (...) {
        }
        *result = VARIANT_FALSE;
        return E_FAIL;
    }
}

void CFdtActiveXImpl::OnCreated() {
    m_toolTipsInstalled = CToolTipManager::Install();
    ApplyDtmState();
    if (m_editModel) {
        m_editModel->Initialize(&m_controller, m_textProvider.get(), m_dtm, m_systemTag, m_progId);
        m_editModel->SetFunctionCall(m_functionCall);
        m_controller.SetEditModel(m_editModel);
        m_editModel->CreateUI();
    }
    LayoutFrame();
    const double proportion = m_controller.GetNavigationAreaProportion();
    if (proportion != 0.0) {
        RECT client{};
        ::GetClientRect(GetControlWindow(), &client);
        m_splitter.SetSplitterPos(static_cast<int>((client.right - client.left) * proportion));
    } else {
        m_splitter.SetSplitterPos(m_controller.GetNavigationAreaWidth());
    }
    if (HTREEITEM first = m_navigationArea.GetRootItem())
        m_navigationArea.SelectItem(first);
    m_navigationArea.SetFocus();
}

std::wstring CFdtActiveXImpl::ReadDtmInfo() {
    CComBSTR info;
    if (m_frameworkServices)
        m_frameworkServices->GetDTMInfo(&info);
    else if (m_dtmServices)
        m_dtmServices->GetDTMInfo(&info);
    return com::BstrText(info);
}

void CFdtActiveXImpl::ApplyDtmState() {
    try {
        CComPtr<IXMLDOMDocument2> info = CGlobalUtilities::LoadXmlDocument(ReadDtmInfo());
        if (!info)
            return;
        const std::wstring name = CGlobalUtilities::GetNodeValue(info, L"//@name", L"");
        m_identificationArea.SetTitle(m_textProvider->GetTextOrKey(name));
        m_statusArea.SetConnectionStateText(CGlobalUtilities::GetNodeValue(info, L"//@state", L""));
        m_statusArea.SetDataSetStateText(CGlobalUtilities::GetNodeValue(info, L"//@dataSetState", L""));
        const std::wstring userLevel = CGlobalUtilities::GetNodeValue(info, L"//@userLevel", L"");
        m_controller.SetUserLevel(userLevel);
        if (m_editModel)
            m_editModel->SetUserLevel(userLevel);
        m_controller.SetPrivateDialogEnabled(
            CGlobalUtilities::GetNodeValue(info, L"//@isPrivateDialogEnabled", L"0") == L"1");
    } catch (...) {
        // The DTM's state is shown as far as it could be read.
    }
}

HRESULT CFdtActiveXImpl::OnUpdateUI(LONG id, VARIANT data) noexcept {
    return m_delivery.Deliver(id, data, GetControlWindow());
}

HRESULT CFdtActiveXImpl::PrepareToRelease(VARIANT_BOOL* result) noexcept {
    if (!result)
        return E_POINTER;
    try {
        if (m_editModel && !m_editModel->CanClose()) {
            *result = VARIANT_FALSE;
            return S_OK;
        }
        if (m_dtm) {
            if (m_editModel) {
                m_editModel->ReleaseDtm();
                m_controller.SetEditModel(nullptr);
                m_editModel = nullptr;
            }
            Unregister();
            m_released = true;
        }
        *result = VARIANT_TRUE;
        return S_OK;
    } catch (...) {
        *result = VARIANT_FALSE;
        return E_FAIL;
    }
}

void CFdtActiveXImpl::Unregister() {
    if (!m_dtm)
        return;
    const VARIANT_BOOL unlock = m_registered ? VARIANT_TRUE : VARIANT_FALSE;
    CComBSTR tag(m_systemTag);
    VARIANT_BOOL answer = VARIANT_FALSE;
    if (m_frameworkServices)
        m_frameworkServices->UnregisterActiveXControl(tag, unlock, &answer);
    else if (m_dtmServices)
        m_dtmServices->UnregisterActiveXControl(tag, unlock, &answer);
    m_registered = false;
    m_textProvider->ReleaseSources();
    m_frameworkServices.Release();
    m_dtmServices.Release();
    m_dtm.Release();
}

BOOL CFdtActiveXImpl::ProcessWindowMessage(HWND, UINT message, WPARAM, LPARAM lParam, LRESULT& result,
                                           DWORD mapId) {
    if (mapId != 0)
        return FALSE;
    switch (message) {
    case WM_SIZE:
        LayoutFrame();
        result = 0;
        return TRUE;
    case WM_INITDIALOG:
        OnInitDialog();
        result = TRUE;
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    case WM_ERASEBKGND:
        result = 1;
        return TRUE;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (!header || header->code != TTN_GETDISPINFOW || !m_toolbarArea.IsWindow())
            return FALSE;
        result = 0;
        return m_toolbarArea.GetToolTipText(static_cast<int>(header->idFrom),
                                            reinterpret_cast<NMTTDISPINFOW*>(header));
    }
    case WM_APP_DEFERRED_UPDATE:
        m_delivery.OnDeferredUpdate();
        result = 0;
        return TRUE;
    default:
        return FALSE;
    }
}

void CFdtActiveXImpl::OnInitDialog() {
    CSharedIcons::LoadIcons();
    m_controller.SetDialogMessageHook(&m_dialogMessageHook);
    m_controller.SetFrameWindow(&m_splitter);
    m_controller.SetActionArea(&m_actionArea);
    m_controller.SetIdentificationArea(&m_identificationArea);
    m_controller.SetStatusArea(&m_statusArea);
    m_controller.SetToolbarArea(&m_toolbarArea);
    m_controller.SetNavigationArea(&m_navigationArea);
    m_navigationArea.SetController(&m_controller);
    m_actionArea.SetController(&m_controller);
    m_toolbarArea.SetController(&m_controller);
    CreateFrame();
}

void CFdtActiveXImpl::CreateFrame() {
    HWND parent = GetControlWindow();
    m_splitter.Create(parent, CWindow::rcDefault, nullptr, kFrameStyle,
                      WS_EX_CONTROLPARENT | WS_EX_CLIENTEDGE);
    m_splitter.m_bFullDrag = false;
    m_navigationArea.Create(m_splitter, CWindow::rcDefault, nullptr, kFrameStyle | kTreeStyles);
    m_statusArea.Create(parent);
    m_statusArea.SetTextResource(m_textProvider.get());
    m_toolbarArea.Create(parent);
    AddExStyle(m_toolbarArea, WS_EX_CONTROLPARENT);
    m_toolbarArea.SetTextResource(m_textProvider.get());
    m_identificationArea.Create(parent);
    m_actionArea.Create(parent);
    AddExStyle(m_actionArea, WS_EX_CONTROLPARENT);
    m_dialogMessageHook.Register(CDialogMessageHook::kSlotActionArea, m_actionArea);
    m_dialogMessageHook.Register(CDialogMessageHook::kSlotNavigationTree, m_navigationArea);
    m_splitter.SetSplitterPane(SPLIT_PANE_LEFT, m_navigationArea);
    m_frameCreated = true;
    ::PostMessageW(parent, WM_SIZE, 0, 0);
}

void CFdtActiveXImpl::LayoutFrame() {
    if (!m_frameCreated)
        return;
    RECT client{};
    ::GetClientRect(GetControlWindow(), &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    int rest = height;
    const auto take = [&rest](int wanted) {
        const int taken = std::clamp(wanted, 0, rest);
        rest -= taken;
        return taken;
    };
    const int status = take(m_statusArea.GetHeight());
    const int toolbar = m_toolbarArea.IsVisible() ? take(m_toolbarArea.GetHeight()) : 0;
    const int action = m_actionArea.IsVisible() ? take(m_actionArea.GetHeight()) : 0;
    const int identification = take(m_identificationArea.GetHeight());
    m_identificationArea.MoveWindow(0, 0, width, identification, TRUE);
    m_toolbarArea.MoveWindow(0, identification, width, toolbar, TRUE);
    m_splitter.MoveWindow(0, identification + toolbar, width, rest, TRUE);
    m_statusArea.Move(0, height - status, width, status, true);
    m_actionArea.MoveWindow(0, identification + toolbar + rest, width, action, TRUE);
    ::InvalidateRect(m_actionArea.m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_actionArea.m_hWnd);
    m_splitter.ShowWindow(SW_HIDE);
    m_splitter.ShowWindow(SW_SHOW);
}

void CFdtActiveXImpl::OnDestroy() {
    m_dialogMessageHook.Unregister(CDialogMessageHook::kSlotActionArea);
    m_dialogMessageHook.Unregister(CDialogMessageHook::kSlotNavigationTree);
    m_controller.Release();
    CSharedIcons::UnloadIcons();
    if (m_toolTipsInstalled)
        CToolTipManager::Uninstall();
    m_toolTipsInstalled = false;
}
