// Doubles of the frame areas, the views and the edit model for controller and host tests: each
// writes the calls that matter for the order of things into a shared log ("status 110 7"), answers
// the rest with nothing, and a view or area may own a plain child window to be shown, hidden and
// found.
#pragma once

#include "userinterface/iactionarea.h"
#include "userinterface/iapplicationview.h"
#include "userinterface/iidentificationarea.h"
#include "userinterface/iinternalupdateui.h"
#include "userinterface/inavigationarea.h"
#include "userinterface/istatusarea.h"
#include "userinterface/itoolbararea.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/iuieditmodel.h"
#include "userinterface/iwindowvisibility.h"
#include "userinterface/uievents.h"

#include "platform/win32/WindowImpl.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace uitest {

using CallLog = std::vector<std::wstring>;

inline HWND MakePlainWindow(HWND parent) {
    return ::CreateWindowExW(0, L"Static", L"", parent ? WS_CHILD : WS_POPUP, 0, 0, 100, 50, parent, nullptr,
                             nullptr, nullptr);
}

// Writes "<name> <id> <data>" for every notification.
class CNotificationRecorder : public IInternalUpdateUI {
public:
    CNotificationRecorder(CallLog& log, std::wstring name) : m_log(log), m_name(std::move(name)) {}
    void OnUpdateUI(int id, const std::wstring& data) override {
        m_log.push_back(m_name + L" " + std::to_wstring(id) + L" " + data);
    }

protected:
    CallLog& m_log;
    std::wstring m_name;
};

class CActionAreaDouble : public CWindow,
                          public CNotificationRecorder,
                          public IActionArea,
                          public IWindowVisibility {
public:
    explicit CActionAreaDouble(CallLog& log) : CNotificationRecorder(log, L"action") {}
    void EnableButton(int, bool) override {}
    void EnableAllButtons(bool) override {}
    bool AddButtonEx(int, const std::wstring&, int, const RECT&) override { return true; }
    bool AddButton(int, const std::wstring&, int) override { return true; }
    bool RemoveButton(int) override { return true; }
    bool SetLogo(const std::wstring&) override { return true; }
    bool SetCaption(const std::wstring&, const LOGFONTW&, COLORREF) override { return true; }
    void RemoveAllButtons() override {}
    bool SetButtonText(const std::wstring&, int) override { return true; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() override { return m_visible; }

    bool m_visible = true;
};

class CIdentificationAreaDouble : public CNotificationRecorder, public IIdentificationArea {
public:
    explicit CIdentificationAreaDouble(CallLog& log) : CNotificationRecorder(log, L"identification") {}
    bool SetTitle(const std::wstring& text) override {
        m_log.push_back(L"title " + text);
        return true;
    }
    bool SetSubtitle(const std::wstring&) override { return true; }
    bool SetInfoLine(const std::wstring&) override { return true; }
    void SetDeviceImage(HBITMAP) override {}
    void SetDeviceImageResource(UINT) override {}
    void SetDeviceImageFile(const std::wstring&) override {}
    void SetLogo(HBITMAP) override {}
    void SetLogoResource(UINT) override {}
    void SetLogoFile(const std::wstring&) override {}
};

class CStatusAreaDouble : public CNotificationRecorder, public IStatusArea {
public:
    explicit CStatusAreaDouble(CallLog& log) : CNotificationRecorder(log, L"status") {}
    void SetText(const std::wstring&) override {}
    void SetConnectionState(int state) override { m_log.push_back(L"connection " + std::to_wstring(state)); }
    void SetDataSetState(int state) override { m_log.push_back(L"data set " + std::to_wstring(state)); }
    void SetLockState(int) override {}
    void SetDeviceStatus(int) override {}
    void SetCommunicating(bool) override {}
    void SetModifiedInDevice(bool) override {}
    void SetDirectMode(bool) override {}
};

class CToolbarAreaDouble : public CNotificationRecorder, public IToolbarArea, public IWindowVisibility {
public:
    explicit CToolbarAreaDouble(CallLog& log) : CNotificationRecorder(log, L"toolbar") {}
    void AddButton(int, HICON, int, const std::wstring&) override {}
    void AddButtonFromResource(int, UINT, int, const std::wstring&) override {}
    void AddButtonFromFile(int, const std::wstring&, int, const std::wstring&) override {}
    void RemoveButton(int) override {}
    void EnableButton(int, bool) override {}
    void AddSeparator() override {}
    bool GetToolTipText(int, NMTTDISPINFOW*) override { return false; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() override { return m_visible; }

    bool m_visible = true;
};

// Records UpdateViewState only; the tree itself is not there.
class CNavigationAreaDouble : public INavigationArea {
public:
    explicit CNavigationAreaDouble(CallLog& log) : m_log(log) {}
    void ExpandAll() override {}
    void CollapseAll() override {}
    void SetIconMode(int) override {}
    void UpdateViewState(ULONG viewId) override {
        m_log.push_back(L"navigation state " + std::to_wstring(viewId));
    }
    void DeleteAllItems() override {}
    bool DeleteItem(HTREEITEM) override { return false; }
    TreeItemInfo* AddItem(ULONG, const std::wstring&, HTREEITEM, HTREEITEM) override { return nullptr; }
    void DeleteChildren(HTREEITEM) override {}
    TreeItemInfo* FindItemByTag(const std::wstring&) override { return nullptr; }
    HTREEITEM GetItemByViewId(ULONG) override { return nullptr; }
    TreeItemInfo* GetItemInfo(HTREEITEM) override { return nullptr; }
    bool SelectView(ULONG) override { return false; }
    ULONG GetMaxItemState() override { return 0; }
    void SetViewStates(const std::wstring&) override {}
    void ResetStateIcons() override {}
    void SetStateIcon(ULONG, int) override {}
    void SetPopupHandler(CPopupHandler*) override {}

private:
    CallLog& m_log;
};

// A view named "view <id>" with a plain child window of parent; writes activations, deactivations,
// notifications, user-level changes and its deletion. throwOnDeactivate makes Deactivate throw.
class CRecordingView : public IApplicationView {
public:
    CRecordingView(CallLog& log, int id, HWND parent)
        : m_log(log), m_id(id), m_window(MakePlainWindow(parent)) {}
    ~CRecordingView() override { Write(L"deleted"); }

    ULONG GetViewId() override { return static_cast<ULONG>(m_id); }
    HWND GetWindow() override { return m_window; }
    bool IsActivated() override { return m_activated; }
    void Activate() override {
        m_activated = true;
        Write(L"activated");
    }
    void Deactivate() override {
        Write(L"deactivated");
        if (m_throwOnDeactivate)
            throw std::runtime_error("broken view");
        m_activated = false;
    }
    void SetViewData(const std::wstring& xml) override { Write(L"data " + xml); }
    void SetController(IUIController*) override {}
    void SetToolTip(HWND, const std::wstring&) override {}
    void RemoveToolTip(HWND) override {}
    void UpdateViewState(ULONG) override {}
    int GetViewState() override { return 0; }
    void OnUpdateUI(int id, const std::wstring& data) override { Write(std::to_wstring(id) + L" " + data); }
    std::wstring GetControlList() override { return L""; }
    void OnUserLevelChanged() override { Write(L"user level"); }

    bool m_throwOnDeactivate = false;

private:
    void Write(const std::wstring& what) { m_log.push_back(L"view " + std::to_wstring(m_id) + L" " + what); }

    CallLog& m_log;
    int m_id;
    HWND m_window;
    bool m_activated = false;
};

// An edit model that writes "edit model <kind>" for every event it handles, with "busy" when the
// controller said so at the time, and runs onEvent for it.
class CEditModelDouble : public CNotificationRecorder, public IUIEditModel {
public:
    CEditModelDouble(CallLog& log, IUIController* controller)
        : CNotificationRecorder(log, L"edit model"), m_controller(controller) {}

    void OnUpdateUI(int id, const std::wstring& data) override {
        CNotificationRecorder::OnUpdateUI(id, data);
    }
    void Initialize(IUIController*, ITextResource*, IDtm*, const std::wstring&,
                    const std::wstring&) override {
        m_log.push_back(L"edit model initialize");
    }
    void CreateUI() override { m_log.push_back(L"edit model create"); }
    void ReleaseDtm() override { m_log.push_back(L"edit model release"); }
    bool HandleEvent(CUIEventBase* event) override {
        m_log.push_back(L"edit model event " + std::to_wstring(event->GetKind()) +
                        (m_controller && m_controller->IsBusy() ? L" busy" : L""));
        return onEvent ? onEvent(event) : true;
    }
    void OnHelpRequest(int source, int helpContextId) override {
        m_log.push_back(L"edit model help " + std::to_wstring(source) + L" " +
                        std::to_wstring(helpContextId));
    }
    void SetFunctionCall(const std::wstring&) override { m_log.push_back(L"edit model function call"); }
    void SetUserLevel(const std::wstring& level) override {
        m_log.push_back(L"edit model user level " + level);
    }
    bool IsEditingAllowed() override { return editingAllowed; }
    bool CanClose() override { return canClose; }
    void OnViewStateChanged(int viewId) override {
        m_log.push_back(L"edit model state " + std::to_wstring(viewId));
    }

    std::function<bool(CUIEventBase*)> onEvent;
    bool editingAllowed = false;
    bool canClose = true;

private:
    IUIController* m_controller;
};

} // namespace uitest
