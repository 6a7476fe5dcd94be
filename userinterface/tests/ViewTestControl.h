// A control for view tests: one button child of its view's window at a given rectangle, which keeps
// the ControlData it was handed and the reflected commands it heard, with a state the test sets.
#pragma once

#include "userinterface/iapplicationview.h"
#include "userinterface/ifdtcontrol.h"

#include "common/XMLComHelpers.h"
#include "platform/win32/WindowImpl.h"

#include <string>
#include <vector>

namespace uitest {

class CViewTestControl : public CWindowImpl<CViewTestControl>, public IFdtControl, public ILayoutItem {
public:
    DECLARE_WND_SUPERCLASS(L"DtmViewTestControl", L"BUTTON")

    CViewTestControl(IApplicationView* view, int id, std::wstring tag, RECT rect = {0, 0, 60, 20})
        : m_view(view), m_id(id), m_tag(std::move(tag)), m_rect(rect) {}
    ~CViewTestControl() override { DestroyControl(); }

    void CreateControl() override {
        Create(m_view->GetWindow(), m_rect, m_tag.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
               static_cast<UINT>(m_id));
    }
    void DestroyControl() override {
        if (IsWindow())
            DestroyWindow();
    }
    void SetLabel(const std::wstring& text) override { SetWindowText(text.c_str()); }
    std::wstring GetControlType() override { return L"FdtTestControl"; }
    int GetControlId() override { return m_id; }
    std::wstring GetTag() override { return m_tag; }
    void SetContextValue(int value) override { contextValue = value; }
    void SetControlData(IXMLDOMNode* node) override {
        CComPtr<IXMLDOMNode> value = xmlcom::SelectSingleNode(node, L"@value");
        data.push_back(value ? xmlcom::NodeValueText(value) : L"");
    }
    int GetControlState() override { return state; }
    void UpdateEnabledState() override { ++enabledUpdates; }
    bool IsEnabled() override { return true; }
    HICON SetStateIcon(HWND, HICON) override { return nullptr; }

    SIZE GetSize() override {
        RECT r{};
        GetWindowRect(&r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    POINT GetPosition() override {
        RECT r{};
        GetWindowRect(&r);
        POINT p{r.left, r.top};
        ::ScreenToClient(m_view->GetWindow(), &p);
        return p;
    }
    void MoveTo(int x, int y) override {
        const SIZE size = GetSize();
        SetWindowPos(nullptr, x, y, size.cx, size.cy, SWP_NOZORDER);
    }

    BEGIN_MSG_MAP(CViewTestControl)
    if (uMsg == OCM_COMMAND) {
        ++reflectedCommands;
        lResult = 0;
        return TRUE;
    }
    END_MSG_MAP()

    std::vector<std::wstring> data; // the value of each ControlData handed over
    int state = 0;
    int contextValue = -1;
    int enabledUpdates = 0;
    int reflectedCommands = 0;

private:
    IApplicationView* m_view;
    int m_id;
    std::wstring m_tag;
    RECT m_rect;
};

// The top-level window the views are children of, as the application area is.
class CViewHost
    : public CWindowImpl<CViewHost, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0>> {
public:
    DECLARE_WND_CLASS(L"DtmViewTestHost")
    BEGIN_MSG_MAP(CViewHost)
    END_MSG_MAP()

    CViewHost() {
        RECT frame{0, 0, 600, 400};
        Create(nullptr, frame);
    }
    ~CViewHost() override {
        if (IsWindow())
            DestroyWindow();
    }
};

} // namespace uitest
