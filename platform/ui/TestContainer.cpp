#include "platform/ui/TestContainer.h"

#include "platform/ui/Snapshot.h"

namespace ui {

// The top-level window: its client area is the host's.
class CTestContainer::CFrame
    : public CWindowImpl<CFrame, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0>> {
public:
    DECLARE_WND_CLASS(L"DtmTestContainer")
    BEGIN_MSG_MAP(CFrame)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    END_MSG_MAP()

    HWND m_host = nullptr;

private:
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
        if (m_host)
            ::MoveWindow(m_host, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    }
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; } // the host covers it
};

CTestContainer::CTestContainer(SIZE clientSize) : m_frame(std::make_unique<CFrame>()) {
    RECT r{0, 0, clientSize.cx, clientSize.cy};
    m_frame->Create(nullptr, r, L"Test container");
    m_host.Create(*m_frame, r, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    m_frame->m_host = m_host;
}

CTestContainer::~CTestContainer() {
    if (m_frame->IsWindow())
        m_frame->DestroyWindow();
}

HRESULT CTestContainer::Host(LPCWSTR progIdOrClsid) {
    return m_host.CreateControl(progIdOrClsid);
}

HRESULT CTestContainer::Host(IUnknown* control) {
    return m_host.AttachControl(control);
}

HRESULT CTestContainer::QueryControl(REFIID riid, void** ppv) const {
    return AxQueryControl(m_host, riid, ppv);
}

HWND CTestContainer::Window() const {
    return *m_frame;
}

HWND CTestContainer::HostWindow() const {
    return m_host;
}

HWND CTestContainer::ControlWindow() const {
    return m_host.GetControlWindow();
}

void CTestContainer::Resize(SIZE clientSize) {
    ::SetWindowPos(*m_frame, nullptr, 0, 0, clientSize.cx, clientSize.cy, SWP_NOMOVE | SWP_NOZORDER);
}

bool CTestContainer::PumpUntilIdle() {
    return m_robot.PumpUntilIdle();
}

HBITMAP CTestContainer::Render() const {
    return RenderWindow(*m_frame);
}

BOOL CTestContainer::SavePng(LPCWSTR path) const {
    return SaveWindowPng(*m_frame, path);
}

std::wstring CTestContainer::DumpTree() const {
    return DumpWindowTree(*m_frame);
}

} // namespace ui
