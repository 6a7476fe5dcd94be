#include "frame/services/UserInterfaceWindow.h"

namespace frameservices {

class CUserInterfaceWindow::CFrameWindow
    : public CWindowImpl<CFrameWindow, CWindow, CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0>> {
public:
    DECLARE_WND_CLASS(L"FdtFrameUserInterface")
    BEGIN_MSG_MAP(CFrameWindow)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    END_MSG_MAP()

    IInPlaceControl* control = nullptr;
    std::function<void()> closeAsked;
    CFrameWindow** owner = nullptr; // told when the window is gone

private:
    void OnFinalMessage(HWND) override {
        if (owner)
            *owner = nullptr;
        delete this;
    }
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&) {
        // Copied: the handler may end this window.
        if (auto handler = closeAsked)
            handler();
        return 0;
    }
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
        const RECT r{0, 0, LOWORD(lParam), HIWORD(lParam)};
        if (control)
            control->MoveControlWindow(&r);
        return 0;
    }
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; } // the control covers it
};

CUserInterfaceWindow::CUserInterfaceWindow() : m_window(new CFrameWindow()) {
    m_window->owner = &m_window;
}

std::unique_ptr<CUserInterfaceWindow>
CUserInterfaceWindow::Create(IUnknown* control, const std::wstring& caption, std::string* error) {
    std::unique_ptr<CUserInterfaceWindow> made(new CUserInterfaceWindow());
    if (!control || FAILED(control->QueryInterface(__uuidof(IInPlaceControl),
                                                   reinterpret_cast<void**>(&made->m_control)))) {
        *error = "it cannot be shown in a window";
        return nullptr;
    }
    SIZE extent{0, 0};
    if (FAILED(made->m_control->GetExtent(&extent)) || extent.cx <= 0 || extent.cy <= 0)
        extent = SIZE{640, 480};
    RECT r{0, 0, extent.cx, extent.cy};
    if (!made->m_window->Create(nullptr, r, caption.c_str())) {
        *error = "its frame window cannot be made";
        return nullptr;
    }
    made->m_control->SetAmbientBackColor(::GetSysColor(COLOR_3DFACE));
    HWND child = nullptr;
    if (FAILED(made->m_control->CreateControlWindow(*made->m_window, &r, &child)) || !child) {
        *error = "it made no window";
        return nullptr;
    }
    made->m_window->control = made->m_control;
    return made;
}

CUserInterfaceWindow::~CUserInterfaceWindow() {
    if (m_control)
        m_control->DestroyControlWindow();
    if (!m_window)
        return;
    m_window->owner = nullptr;
    m_window->control = nullptr;
    m_window->closeAsked = nullptr;
    // Through the handle: the window's last message deletes the object, which CWindow::DestroyWindow
    // would still write to.
    if (m_window->IsWindow())
        ::DestroyWindow(m_window->m_hWnd);
    else
        delete m_window;
}

HWND CUserInterfaceWindow::Window() const {
    return m_window ? m_window->m_hWnd : nullptr;
}

HWND CUserInterfaceWindow::ControlWindow() const {
    HWND window = nullptr;
    m_control->GetControlWindow(&window);
    return window;
}

void CUserInterfaceWindow::Show() {
    if (!m_window)
        return;
    m_window->ShowWindow(SW_SHOW);
    ::UpdateWindow(*m_window);
}

void CUserInterfaceWindow::OnCloseAsked(std::function<void()> handler) {
    if (m_window)
        m_window->closeAsked = std::move(handler);
}

} // namespace frameservices
