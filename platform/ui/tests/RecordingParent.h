// A top-level window for tests that records what its children tell it, one line each:
// "command <id> <code>" and "notify <id> <code>".
#pragma once

#include "platform/win32/WindowImpl.h"

#include <string>
#include <vector>

class CRecordingParent : public CWindowImpl<CRecordingParent, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE, 0>> {
public:
    DECLARE_WND_CLASS(L"DtmRecordingParent")
    BEGIN_MSG_MAP(CRecordingParent)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()

    explicit CRecordingParent(SIZE size) {
        RECT r{0, 0, size.cx, size.cy};
        Create(nullptr, r);
    }
    ~CRecordingParent() override {
        if (IsWindow())
            DestroyWindow();
    }

    std::vector<std::wstring> lines;

private:
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
        lines.push_back(L"command " + std::to_wstring(LOWORD(wParam)) + L" " +
                        std::to_wstring(HIWORD(wParam)));
        return 0;
    }
    LRESULT OnNotify(UINT, WPARAM, LPARAM lParam, BOOL&) {
        auto* nmh = reinterpret_cast<NMHDR*>(lParam);
        lines.push_back(L"notify " + std::to_wstring(nmh->idFrom) + L" " +
                        std::to_wstring(static_cast<int>(nmh->code)));
        return 0;
    }
};
