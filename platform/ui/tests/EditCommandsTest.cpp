#include "platform/ui/EditCommands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An edit control that takes the edit commands.
class CCommandedEdit : public CWindowImpl<CCommandedEdit>, public CEditCommands<CCommandedEdit> {
public:
    BEGIN_MSG_MAP(CCommandedEdit)
    CHAIN_MSG_MAP(CEditCommands<CCommandedEdit>)
    END_MSG_MAP()
};

std::wstring TextOf(HWND hwnd) {
    wchar_t buffer[64] = {};
    GetWindowTextW(hwnd, buffer, 64);
    return buffer;
}

TEST(EditCommands, CommandsBecomeTheEditsMessages) {
    HWND edit = CreateWindowExW(0, L"Edit", L"hello world", WS_POPUP | WS_VISIBLE, 0, 0, 200, 20, nullptr,
                                nullptr, nullptr, nullptr);
    CCommandedEdit commanded;
    ASSERT_TRUE(commanded.SubclassWindow(edit));
    struct Step {
        int selStart, selEnd; // -2: leave the selection
        WORD command;
        const wchar_t* text;
        const wchar_t* clipboard;
    };
    const Step steps[] = {
        {-2, -2, ID_EDIT_SELECT_ALL, L"hello world", L""},
        {-2, -2, ID_EDIT_COPY, L"hello world", L"hello world"},
        {0, 5, ID_EDIT_CUT, L" world", L"hello"},
        {-2, -2, ID_EDIT_UNDO, L"hello world", L"hello"},
        {0, 1, ID_EDIT_CLEAR, L"ello world", L"hello"},
        {3, 3, ID_EDIT_CLEAR_ALL, L"", L"hello"},
        {-2, -2, ID_EDIT_PASTE, L"hello", L"hello"},
    };
    ui::SetClipboardText(L"");
    for (const Step& s : steps) {
        if (s.selStart != -2)
            SendMessageW(edit, EM_SETSEL, s.selStart, s.selEnd);
        SendMessageW(edit, WM_COMMAND, MAKEWPARAM(s.command, 0), 0);
        EXPECT_EQ(TextOf(edit), s.text) << s.command;
        EXPECT_EQ(ui::GetClipboardText(), s.clipboard) << s.command;
    }
    DWORD start = 0, end = 0;
    SendMessageW(edit, WM_COMMAND, MAKEWPARAM(ID_EDIT_SELECT_ALL, 0), 0);
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);
    DestroyWindow(edit);
}

} // namespace
