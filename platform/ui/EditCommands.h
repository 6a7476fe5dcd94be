// The standard edit commands and the map that turns them into the messages of an edit control: T
// (a window over an EDIT) chains CEditCommands<T> and gets WM_CLEAR, WM_COPY, WM_CUT, WM_PASTE,
// EM_SETSEL and EM_UNDO for the commands of its menu or accelerators.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/win32/WindowImpl.h"

constexpr WORD ID_EDIT_CLEAR = 0xE120;
constexpr WORD ID_EDIT_CLEAR_ALL = 0xE121;
constexpr WORD ID_EDIT_COPY = 0xE122;
constexpr WORD ID_EDIT_CUT = 0xE123;
constexpr WORD ID_EDIT_FIND = 0xE124;
constexpr WORD ID_EDIT_PASTE = 0xE125;
constexpr WORD ID_EDIT_PASTE_LINK = 0xE126;
constexpr WORD ID_EDIT_PASTE_SPECIAL = 0xE127;
constexpr WORD ID_EDIT_REPEAT = 0xE128;
constexpr WORD ID_EDIT_REPLACE = 0xE129;
constexpr WORD ID_EDIT_SELECT_ALL = 0xE12A;
constexpr WORD ID_EDIT_UNDO = 0xE12B;

template <class T> class CEditCommands {
public:
    BEGIN_MSG_MAP(CEditCommands)
    COMMAND_ID_HANDLER(ID_EDIT_CLEAR, OnEditClear)
    COMMAND_ID_HANDLER(ID_EDIT_CLEAR_ALL, OnEditClearAll)
    COMMAND_ID_HANDLER(ID_EDIT_COPY, OnEditCopy)
    COMMAND_ID_HANDLER(ID_EDIT_CUT, OnEditCut)
    COMMAND_ID_HANDLER(ID_EDIT_PASTE, OnEditPaste)
    COMMAND_ID_HANDLER(ID_EDIT_SELECT_ALL, OnEditSelectAll)
    COMMAND_ID_HANDLER(ID_EDIT_UNDO, OnEditUndo)
    END_MSG_MAP()

    LRESULT OnEditClear(WORD, WORD, HWND, BOOL&) { return Send(WM_CLEAR); }
    LRESULT OnEditClearAll(WORD, WORD, HWND, BOOL&) {
        Send(EM_SETSEL, 0, -1);
        return Send(WM_CLEAR);
    }
    LRESULT OnEditCopy(WORD, WORD, HWND, BOOL&) { return Send(WM_COPY); }
    LRESULT OnEditCut(WORD, WORD, HWND, BOOL&) { return Send(WM_CUT); }
    LRESULT OnEditPaste(WORD, WORD, HWND, BOOL&) { return Send(WM_PASTE); }
    LRESULT OnEditSelectAll(WORD, WORD, HWND, BOOL&) { return Send(EM_SETSEL, 0, -1); }
    LRESULT OnEditUndo(WORD, WORD, HWND, BOOL&) { return Send(EM_UNDO); }

private:
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
        ::SendMessageW(static_cast<T*>(this)->m_hWnd, msg, wParam, lParam);
        return 0;
    }
};
