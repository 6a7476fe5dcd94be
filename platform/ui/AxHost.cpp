#include "platform/ui/AxHost.h"

#include "platform/base/Guid.h"
#include "platform/com/Activation.h"
#include "platform/ui/ControlModel.h"
#include "platform/ui/SystemInfo.h"

#include <utility>

namespace {

constexpr wchar_t kHostProp[] = L"DtmAxHost";

thread_local const ui::ax_detail::InitStates* t_pendingStates = nullptr;

// One host window's control. The control's window is a child of the host and covers its client
// area.
class CAxHost {
public:
    explicit CAxHost(HWND hwnd) : m_hwnd(hwnd) {}
    CAxHost(const CAxHost&) = delete;
    CAxHost& operator=(const CAxHost&) = delete;
    ~CAxHost() { End(); }

    HRESULT Create(LPCWSTR name, IStream* initState) {
        End();
        CLSID clsid{};
        HRESULT hr = E_INVALIDARG;
        if (name && name[0] == L'{')
            hr = CLSIDFromString(name, &clsid);
        else if (name && name[0])
            hr = CLSIDFromProgID(name, &clsid);
        CComPtr<IUnknown> control;
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&control));
        if (SUCCEEDED(hr))
            hr = Load(control, initState);
        if (SUCCEEDED(hr))
            hr = Activate(control);
        m_result = hr;
        return hr;
    }

    HRESULT Attach(IUnknown* control) {
        End();
        m_result = control ? Activate(control) : E_INVALIDARG;
        return m_result;
    }

    HRESULT Query(REFIID riid, void** ppv) {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (!m_control)
            return FAILED(m_result) ? m_result : E_NOINTERFACE;
        return m_control->QueryInterface(riid, ppv);
    }

    HRESULT SetBackColor(OLE_COLOR color) {
        m_backColor = color;
        return m_inPlace ? m_inPlace->SetAmbientBackColor(color) : S_OK;
    }

    HWND ControlWindow() {
        HWND window = nullptr;
        if (m_inPlace && FAILED(m_inPlace->GetControlWindow(&window)))
            window = nullptr;
        return window;
    }

    void Fit() {
        if (!m_inPlace)
            return;
        RECT client{};
        GetClientRect(m_hwnd, &client);
        m_inPlace->MoveControlWindow(&client);
    }

    // The control's window goes first, then the host's reference.
    void End() {
        if (m_inPlace)
            m_inPlace->DestroyControlWindow();
        m_inPlace.Release();
        m_control.Release();
        m_result = S_OK;
    }

private:
    static HRESULT Load(IUnknown* control, IStream* initState) {
        CComPtr<IPersistStreamInit> persist;
        if (FAILED(control->QueryInterface(__uuidof(IPersistStreamInit), reinterpret_cast<void**>(&persist))))
            return S_OK;
        return initState ? persist->Load(initState) : persist->InitNew();
    }

    HRESULT Activate(IUnknown* control) {
        CComPtr<IInPlaceControl> inPlace;
        if (SUCCEEDED(
                control->QueryInterface(__uuidof(IInPlaceControl), reinterpret_cast<void**>(&inPlace)))) {
            inPlace->SetAmbientBackColor(m_backColor);
            RECT client{};
            GetClientRect(m_hwnd, &client);
            HWND window = nullptr;
            HRESULT hr = inPlace->CreateControlWindow(m_hwnd, &client, &window);
            if (FAILED(hr))
                return hr;
        }
        m_control = control;
        m_inPlace = inPlace;
        return S_OK;
    }

    HWND m_hwnd;
    CComPtr<IUnknown> m_control;
    CComPtr<IInPlaceControl> m_inPlace;
    OLE_COLOR m_backColor = GetSysColor(COLOR_3DFACE);
    HRESULT m_result = S_OK;
};

CAxHost* HostOf(HWND hwnd) {
    return IsWindow(hwnd) ? static_cast<CAxHost*>(GetPropW(hwnd, kHostProp)) : nullptr;
}

IStream* PendingState(int controlId, CComPtr<IStream>& stream) {
    if (!t_pendingStates)
        return nullptr;
    for (const auto& [id, bytes] : *t_pendingStates) {
        if (id != controlId || FAILED(CreateMemoryStream(&stream)))
            continue;
        ULONG written = 0;
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        return stream;
    }
    return nullptr;
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CAxHost* host = HostOf(hwnd);
    switch (msg) {
    case WM_NCCREATE:
        SetPropW(hwnd, kHostProp, new CAxHost(hwnd));
        break;
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        if (host && cs->lpszName && cs->lpszName[0]) {
            CComPtr<IStream> state;
            host->Create(cs->lpszName,
                         PendingState(static_cast<int>(reinterpret_cast<INT_PTR>(cs->hMenu)), state));
        }
        return 0;
    }
    case WM_SIZE:
        if (host)
            host->Fit();
        return 0;
    case WM_SETFOCUS:
        if (host) {
            if (HWND window = host->ControlWindow())
                SetFocus(window);
        }
        return 0;
    case WM_DESTROY:
        if (host)
            host->End();
        return 0;
    case WM_NCDESTROY:
        RemovePropW(hwnd, kHostProp);
        delete host;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

struct CHostClass {
    CHostClass() { ui::RegisterControlClass(AX_HOST_WINDOW_CLASS, &HostProc, 0, IDC_ARROW); }
} g_hostClass;

} // namespace

namespace ui {

HRESULT AxCreateControl(HWND host, LPCWSTR name, IStream* initState) {
    CAxHost* h = HostOf(host);
    return h ? h->Create(name, initState) : E_INVALIDARG;
}

HRESULT AxAttachControl(HWND host, IUnknown* control) {
    CAxHost* h = HostOf(host);
    return h ? h->Attach(control) : E_INVALIDARG;
}

HRESULT AxQueryControl(HWND host, REFIID riid, void** ppv) {
    CAxHost* h = HostOf(host);
    if (!h) {
        if (ppv)
            *ppv = nullptr;
        return E_INVALIDARG;
    }
    return h->Query(riid, ppv);
}

HRESULT AxSetAmbientBackColor(HWND host, OLE_COLOR color) {
    CAxHost* h = HostOf(host);
    return h ? h->SetBackColor(color) : E_INVALIDARG;
}

HWND AxControlWindow(HWND host) {
    CAxHost* h = HostOf(host);
    return h ? h->ControlWindow() : nullptr;
}

namespace ax_detail {
const InitStates* SetPendingInitStates(const InitStates* states) {
    return std::exchange(t_pendingStates, states);
}
} // namespace ax_detail

} // namespace ui
