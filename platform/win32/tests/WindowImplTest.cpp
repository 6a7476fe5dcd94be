#include "platform/win32/WindowImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_trace;

// A base map that a derived map chains to.
class CBaseHandlers {
public:
    BEGIN_MSG_MAP(CBaseHandlers)
    MESSAGE_HANDLER(WM_USER + 2, OnBase)
    END_MSG_MAP()
    virtual ~CBaseHandlers() = default;
    LRESULT OnBase(UINT, WPARAM, LPARAM, BOOL&) {
        g_trace.push_back("base");
        return 2;
    }
};

class CSample : public CWindowImpl<CSample>, public CBaseHandlers {
public:
    DECLARE_WND_CLASS(L"DtmSampleImpl")

    BEGIN_MSG_MAP(CSample)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_USER, OnUser)
    MESSAGE_RANGE_HANDLER(WM_USER + 10, WM_USER + 19, OnRange)
    COMMAND_ID_HANDLER(42, OnCommand)
    CHAIN_MSG_MAP(CBaseHandlers)
    END_MSG_MAP()

    LRESULT OnCreate(UINT, WPARAM, LPARAM lParam, BOOL&) {
        m_sawCreateParams = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
        m_createdFor = m_hWnd;
        return 0;
    }
    LRESULT OnUser(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
        if (wParam == 0) {
            bHandled = FALSE; // falls through to the window's default procedure
            return 77;
        }
        return 1;
    }
    LRESULT OnRange(UINT uMsg, WPARAM, LPARAM, BOOL&) { return static_cast<LRESULT>(uMsg - WM_USER); }
    LRESULT OnCommand(WORD code, WORD id, HWND, BOOL&) { return code * 1000 + id; }

    void OnFinalMessage(HWND hWnd) override {
        g_trace.push_back("final");
        m_finalFor = hWnd;
        if (m_deleteSelf)
            delete this;
    }

    void* m_sawCreateParams = nullptr;
    HWND m_createdFor = nullptr;
    HWND m_finalFor = nullptr;
    bool m_deleteSelf = false;
};

TEST(WindowImpl, MessageMapRoutesHandlersRangesCommandsAndChains) {
    CSample s;
    int params = 0;
    RECT rc{0, 0, 10, 10};
    CSample parentObject;
    HWND parent = parentObject.Create(HWND_MESSAGE, nullptr, nullptr, WS_POPUP);
    ASSERT_NE(nullptr, parent);
    ASSERT_NE(nullptr, s.Create(parent, rc, L"sample", 0, 0, 5U, &params));
    EXPECT_EQ(&params, s.m_sawCreateParams);
    EXPECT_EQ(s.m_hWnd, s.m_createdFor);
    EXPECT_TRUE(s.GetStyle() & WS_CHILD); // control traits by default
    EXPECT_EQ(5, s.GetDlgCtrlID());
    EXPECT_EQ(1, s.SendMessage(WM_USER, 1));
    EXPECT_EQ(0, s.SendMessage(WM_USER, 0)); // not handled: DefWindowProc answers 0
    EXPECT_EQ(13, s.SendMessage(WM_USER + 13));
    EXPECT_EQ(3042, s.SendMessage(WM_COMMAND, MAKEWPARAM(42, 3), 0));
    g_trace.clear();
    EXPECT_EQ(2, s.SendMessage(WM_USER + 2));
    EXPECT_EQ(std::vector<std::string>{"base"}, g_trace);
    wchar_t text[16];
    s.GetWindowText(text, 16);
    EXPECT_EQ(std::wstring(L"sample"), text);
    HWND h = s.m_hWnd;
    g_trace.clear();
    EXPECT_TRUE(s.DestroyWindow());
    EXPECT_EQ(std::vector<std::string>{"final"}, g_trace);
    EXPECT_EQ(h, s.m_finalFor);
    EXPECT_EQ(nullptr, s.m_hWnd);
    parentObject.DestroyWindow();
}

TEST(WindowImpl, OnFinalMessageMayDeleteTheObject) {
    auto* s = new CSample;
    s->m_deleteSelf = true;
    HWND h = s->Create(nullptr, nullptr, L"self", WS_POPUP);
    ASSERT_NE(nullptr, h);
    g_trace.clear();
    // Destroyed from inside its own message, as WM_CLOSE does: the final message comes once the
    // outermost message has returned.
    SendMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(std::vector<std::string>{"final"}, g_trace); // and ASan sees no use after the delete
}

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER)
        return 5;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterPlainClass() {
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = L"DtmPlainForSubclass";
        return RegisterClassExW(&wc);
    }();
    ASSERT_NE(0, atom);
}

TEST(WindowImpl, SubclassAndUnsubclassAnExistingWindow) {
    RegisterPlainClass();
    HWND w = CreateWindowExW(0, L"DtmPlainForSubclass", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                             nullptr);
    CSample s;
    ASSERT_TRUE(s.SubclassWindow(w));
    EXPECT_FALSE(CSample().SubclassWindow(w));    // one object per window
    EXPECT_EQ(1, SendMessageW(w, WM_USER, 1, 0)); // ours
    EXPECT_EQ(5, SendMessageW(w, WM_USER, 0, 0)); // not handled: the original procedure
    EXPECT_EQ(w, s.UnsubclassWindow());
    EXPECT_EQ(5, SendMessageW(w, WM_USER, 1, 0));
    EXPECT_EQ(nullptr, s.m_hWnd);

    // Destroying a subclassed window ends the subclass: the final message comes, m_hWnd is cleared.
    ASSERT_TRUE(s.SubclassWindow(w));
    g_trace.clear();
    DestroyWindow(w);
    EXPECT_EQ(std::vector<std::string>{"final"}, g_trace);
    EXPECT_EQ(nullptr, s.m_hWnd);
}

// A control wrapper base whose class the implementation superclasses.
class CPlainCtrl : public CWindow {
public:
    static LPCWSTR GetWndClassName() { return L"DtmPlainForSubclass"; }
};
class CSuper : public CWindowImpl<CSuper, CPlainCtrl> {
public:
    DECLARE_WND_SUPERCLASS(L"DtmSuperOfPlain", nullptr)
    BEGIN_MSG_MAP(CSuper)
    MESSAGE_HANDLER(WM_USER + 1, OnMine)
    END_MSG_MAP()
    LRESULT OnMine(UINT, WPARAM, LPARAM, BOOL&) { return 9; }
};

TEST(WindowImpl, ImplementationOverAControlSuperclassesIt) {
    RegisterPlainClass();
    CSuper s;
    ASSERT_NE(nullptr, s.Create(HWND_MESSAGE, nullptr, nullptr, WS_POPUP));
    EXPECT_EQ(9, s.SendMessage(WM_USER + 1));
    EXPECT_EQ(5, s.SendMessage(WM_USER)); // the original class procedure
    wchar_t name[32];
    GetClassNameW(s, name, 32);
    EXPECT_EQ(std::wstring(L"DtmSuperOfPlain"), name);
    s.DestroyWindow();
}

} // namespace
