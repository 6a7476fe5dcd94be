// The status bar at the bottom of a user control; it follows the DTM information notification by
// itself.
#pragma once

#include "userinterface/iinternalupdateui.h"
#include "userinterface/istatusarea.h"

#include "platform/ui/StatusBar.h"
#include "platform/win32/WindowImpl.h"

#include <string>

class ITextResource;

class CStatusArea : public IInternalUpdateUI, public IStatusArea, public CMessageMap {
public:
    // Pane ids, left to right; the last takes the width the others leave.
    enum : int {
        kConnectionPane = 500,
        kCommunicationPane,
        kLockPane,
        kDataSetPane,
        kModifiedInDevicePane,
        kDirectModePane,
        kDeviceStatusPane,
        kSparePane,
        kMessagePane,
    };
    // Keeps the communication indicator a little after the end of communication.
    static constexpr UINT_PTR kCommunicationTimer = 65001;
    static constexpr UINT kCommunicationLingerMs = 100;

    BEGIN_MSG_MAP(CStatusArea)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

    CStatusArea();
    ~CStatusArea() override;
    CStatusArea(const CStatusArea&) = delete;
    CStatusArea& operator=(const CStatusArea&) = delete;

    HWND Create(HWND parent);
    void SetTextResource(ITextResource* textResource) { m_textResource = textResource; }
    int GetHeight() const;
    void Move(int x, int y, int width, int height, bool repaint);
    HWND GetWindow() const { return m_statusBar; }

    // The DTM's state names; unknown ones show disconnected and the default data set.
    void SetConnectionStateText(const std::wstring& text);
    void SetDataSetStateText(const std::wstring& text);

    // IStatusArea
    void SetText(const std::wstring& text) override;
    void SetConnectionState(int state) override;
    void SetDataSetState(int state) override;
    void SetLockState(int state) override;
    void SetDeviceStatus(int status) override;
    void SetCommunicating(bool communicating) override;
    void SetModifiedInDevice(bool modified) override;
    void SetDirectMode(bool direct) override;

    // IInternalUpdateUI: the DTM information document (1). Data that is no XML document raises
    // E_POINTER before any pane changes; a "modifiedInDevice" that is no boolean raises after the
    // attributes before it were applied.
    void OnUpdateUI(int id, const std::wstring& data) override;

private:
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);

    std::wstring GetText(int id) const;
    void ClearPane(int paneId);
    // iconId 0: no icon; textId -1: no text.
    void ShowInPane(int paneId, int iconId, int textId);
    void ShowAsTip(int paneId, int iconId, int textId);

    CMultiPaneStatusBarCtrl m_statusBar;
    CContainedWindow m_subclass;
    ITextResource* m_textResource = nullptr;
};
