// A view of several pages under a tab strip, registered as one view: the controller talks to the
// tabbed view, which hands data, notifications and questions to the page the user sees.
#pragma once

#include "userinterface/applicationviewbase.h"
#include "userinterface/tabbedcontrol.h"
#include "userinterface/uievents.h"

#include <algorithm>

class ITextResource;

// T: the concrete dialog, with its template id IDD. User-interface thread.
template <class T>
class CTabbedApplicationViewBase : public CAxDialogImpl<T>,
                                   public IApplicationView,
                                   public ITabChangedHandler {
public:
    CTabbedApplicationViewBase() = default;
    CTabbedApplicationViewBase(const CTabbedApplicationViewBase&) = delete;
    CTabbedApplicationViewBase& operator=(const CTabbedApplicationViewBase&) = delete;
    ~CTabbedApplicationViewBase() override {
        // The pages go with the strip, before the window that parents them.
        m_tabs.DestroyPages();
        if (this->m_hWnd && ::IsWindow(this->m_hWnd))
            this->DestroyWindow();
    }

    // Takes the page, a child of this view's window.
    virtual void AddPage(const std::wstring& text, IApplicationView* page) { m_tabs.AddPage(text, page); }
    virtual void SetViewId(ULONG viewId) { m_viewId = viewId; }
    void SetTextResource(ITextResource* textResource) { m_textResource = textResource; }
    CTabbedControl& GetTabs() { return m_tabs; }

    ULONG GetViewId() override { return m_viewId; }
    HWND GetWindow() override { return this->m_hWnd; }
    bool IsActivated() override { return m_activated; }
    void Activate() override {
        m_activated = true;
        SwitchPage(m_tabs.GetActivePage(), nullptr);
    }
    void Deactivate() override {
        m_activated = false;
        SwitchPage(nullptr, m_tabs.GetActivePage());
    }
    void SetViewData(const std::wstring& xml) override {
        if (IApplicationView* page = m_tabs.GetActivePage())
            page->SetViewData(xml);
    }
    void SetController(IUIController* controller) override { m_controller = controller; }
    // The controls of a page talk to their page.
    void SetToolTip(HWND, const std::wstring&) override {}
    void RemoveToolTip(HWND) override {}
    void UpdateViewState(ULONG) override {}
    int GetViewState() override {
        int state = 0;
        for (int i = 0; i < m_tabs.GetPageCount(); ++i)
            state = std::max(state, m_tabs.GetPage(i)->GetViewState());
        return state;
    }
    void OnUpdateUI(int id, const std::wstring& data) override {
        if (IApplicationView* page = m_tabs.GetActivePage())
            page->OnUpdateUI(id, data);
    }
    // The request of the page the user sees, with that page's id; without pages this view's id
    // and no controls.
    std::wstring GetControlList() override {
        IApplicationView* page = m_tabs.GetActivePage();
        return page ? page->GetControlList() : view_detail::ControlListOf(m_viewId, {});
    }
    void OnUserLevelChanged() override {
        for (int i = 0; i < m_tabs.GetPageCount(); ++i)
            m_tabs.GetPage(i)->OnUserLevelChanged();
    }

    void OnTabChanged(IApplicationView* newPage, IApplicationView* oldPage) override {
        SwitchPage(newPage, oldPage);
    }

    BEGIN_MSG_MAP(CTabbedApplicationViewBase)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_HELP, OnHelp)
    CHAIN_MSG_MAP(CAxDialogImpl<T>)
    END_MSG_MAP()

protected:
    IUIController* m_controller = nullptr;
    ITextResource* m_textResource = nullptr;

private:
    void SwitchPage(IApplicationView* newPage, IApplicationView* oldPage) {
        if (oldPage)
            oldPage->Deactivate();
        if (!newPage)
            return;
        newPage->Activate();
        if (m_controller) {
            CViewActivatedEventImpl event(static_cast<int>(newPage->GetViewId()));
            m_controller->FireEvent(&event);
        }
    }

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        RECT empty{0, 0, 0, 0};
        m_tabs.Create(this->m_hWnd, empty, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP);
        bHandled = FALSE; // the hosting dialog initialises too
        return TRUE;
    }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&) {
        if (this->IsWindow() && m_tabs.IsWindow()) {
            RECT client{};
            this->GetClientRect(&client);
            m_tabs.SetWindowPos(nullptr, &client, SWP_NOZORDER | SWP_NOSENDCHANGING);
        }
        return 0;
    }
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnHelp(UINT, WPARAM, LPARAM lParam, BOOL&) {
        view_detail::RequestHelp(m_controller, m_viewId, lParam);
        return TRUE;
    }

    ULONG m_viewId = 0;
    bool m_activated = false;
    CTabbedControl m_tabs{this};
};

// The tabbed view of a layout description.
class CGenericTabbedApplicationView : public CTabbedApplicationViewBase<CGenericTabbedApplicationView> {
public:
    enum { IDD = 112 };
    using Base = CTabbedApplicationViewBase<CGenericTabbedApplicationView>;

    // Hidden, as a child of the parent; null when the window cannot be made.
    HWND Create(HWND parent);

    BEGIN_MSG_MAP(CGenericTabbedApplicationView)
    CHAIN_MSG_MAP(Base)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};

// One page of a tabbed view.
class CGenericTabbedPage : public CApplicationViewBase<CGenericTabbedPage, 111> {
public:
    using Base = CApplicationViewBase<CGenericTabbedPage, 111>;

    // Hidden, as a child of the tabbed view's window; null when the window cannot be made.
    HWND Create(HWND parent);

    BEGIN_MSG_MAP(CGenericTabbedPage)
    CHAIN_MSG_MAP(Base)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};
