// The tab strip of a tabbed view: one tab per page, the page of the selected tab shown and enabled
// in the area the tabs leave, the others hidden and disabled.
#pragma once

#include "userinterface/iapplicationview.h"

#include "platform/ui/GdiWrappers.h"
#include "platform/ui/TabControl.h"
#include "platform/win32/WindowImpl.h"

#include <memory>
#include <string>
#include <vector>

class ITabChangedHandler {
public:
    virtual ~ITabChangedHandler() = default;
    // Either page may be null.
    virtual void OnTabChanged(IApplicationView* newPage, IApplicationView* oldPage) = 0;
};

// Owns its pages; their windows are siblings of the strip. User-interface thread.
class CTabbedControl : public CWindowImpl<CTabbedControl, CTabCtrl> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, WC_TABCONTROLW)

    explicit CTabbedControl(ITabChangedHandler* handler) : m_handler(handler) {}
    CTabbedControl(const CTabbedControl&) = delete;
    CTabbedControl& operator=(const CTabbedControl&) = delete;
    ~CTabbedControl() override;

    // Takes the page; false when the tab could not be inserted (the page stays, hidden). The first
    // page is selected at once. image -1 and parameter 0 are none.
    bool AddPage(const std::wstring& text, IApplicationView* page, bool select = false, int image = -1,
                 LPARAM parameter = 0);
    void SelectPage(int index);
    // Deletes the pages; the tabs stay.
    void DestroyPages();
    IApplicationView* GetActivePage();
    // Null outside 0 .. count-1.
    IApplicationView* GetPage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // The client area less the band of the tabs and a border on the other sides.
    void GetPageRect(RECT& rect);
    void UpdatePageLayout();

    BEGIN_MSG_MAP(CTabbedControl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
    if (uMsg == OCM_NOTIFY && reinterpret_cast<LPNMHDR>(lParam)->code == TCN_SELCHANGE) {
        lResult = OnSelChange();
        return TRUE;
    }
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnWindowPosChanged(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnSelChange();
    void ApplyTabFont(DWORD style);

    static constexpr int kBorderMargin = 3;
    static constexpr int kBandMargin = 5;

    ITabChangedHandler* m_handler;
    std::vector<std::unique_ptr<IApplicationView>> m_pages;
    int m_activeIndex = -1;
    HWND m_activePageWindow = nullptr;
    CFont m_font;
    CFont m_font90;
    CFont m_font270;
};
