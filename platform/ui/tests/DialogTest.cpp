#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Error.h"
#include "platform/win32/Input.h"
#include "platform/win32/Module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum : int { IDC_LABEL = 100, IDC_TAG, IDC_LOCAL, IDC_REMOTE, IDC_HART, IDC_IP };

// 230 x 131 dialog units in "MS Shell Dlg" 8.
const ui::DialogTemplate kTemplate{
    WS_POPUP | WS_VISIBLE | DS_SETFONT,
    0,
    10,
    10,
    230,
    131,
    L"Settings",
    8,
    L"MS Shell Dlg",
    {
        {L"Static", L"&Tag:", IDC_LABEL, SS_LEFT | WS_VISIBLE, 0, 7, 7, 50, 10},
        {L"Edit", L"", IDC_TAG, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER | WS_VISIBLE, 0, 60, 7, 100, 14},
        {L"Button", L"Local", IDC_LOCAL, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 7, 30, 80, 10},
        {L"Button", L"Remote", IDC_REMOTE, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 7, 44, 80, 10},
        {L"Button", L"HART", IDC_HART, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 7, 60, 80,
         10},
        {L"Button", L"IP", IDC_IP, BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 7, 74, 80, 10},
        {L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 119, 110, 50, 14},
        {L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 173, 110, 50, 14},
    },
};

struct CCommand {
    int id;
    WORD code;
    LRESULT checkAtClick;
};
std::vector<CCommand> g_commands;
int g_initDialogs = 0;
bool g_fontBeforeInit = false;

INT_PTR RecordingDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        ++g_initDialogs;
        g_fontBeforeInit =
            SendDlgItemMessageW(dlg, IDC_TAG, WM_GETFONT, 0, 0) == SendMessageW(dlg, WM_GETFONT, 0, 0) &&
            SendMessageW(dlg, WM_GETFONT, 0, 0) != 0;
        return TRUE;
    case WM_COMMAND:
        g_commands.push_back(CCommand{LOWORD(wParam), HIWORD(wParam),
                                      SendDlgItemMessageW(dlg, LOWORD(wParam), BM_GETCHECK, 0, 0)});
        return TRUE;
    default:
        return FALSE;
    }
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_commands.clear();
        g_initDialogs = 0;
        dlg = ui::CreateDialogFromTemplate(win32::ThisModule(), kTemplate, nullptr, &RecordingDialogProc, 0);
        ASSERT_NE(nullptr, dlg);
        Pump();
        g_commands.clear();
    }
    void TearDown() override {
        DestroyWindow(dlg);
        Pump();
    }
    void Pump() {
        MSG msg{};
        for (int i = 0; i < 200 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            if (!IsDialogMessageW(dlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
    }
    void Press(WORD vk, bool shift = false) {
        if (shift)
            win32::InjectKey(dlg, WM_KEYDOWN, VK_SHIFT);
        win32::InjectKey(dlg, WM_KEYDOWN, vk);
        win32::InjectKey(dlg, WM_KEYUP, vk);
        if (shift)
            win32::InjectKey(dlg, WM_KEYUP, VK_SHIFT);
        Pump();
    }
    void Type(const std::wstring& s) {
        for (wchar_t c : s) {
            win32::InjectKey(dlg, WM_KEYDOWN, 'A', c);
            win32::InjectKey(dlg, WM_KEYUP, 'A');
        }
        Pump();
    }
    void Click(int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(dlg, id), &r);
        POINT at{r.left + 3, r.top + 3};
        win32::InjectMouse(WM_LBUTTONDOWN, at);
        win32::InjectMouse(WM_LBUTTONUP, at);
        Pump();
    }
    RECT Place(int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(dlg, id), &r);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    HWND dlg = nullptr;
};

TEST_F(DialogTest, ATemplateInDialogUnitsGivesItsPixelsAndOneInitDialog) {
    RECT client{};
    GetClientRect(dlg, &client);
    EXPECT_EQ(345, client.right);
    EXPECT_EQ(213, client.bottom);
    EXPECT_EQ(1, g_initDialogs);
    EXPECT_TRUE(g_fontBeforeInit);
    struct CCase {
        int id;
        RECT pixels;
    };
    const CCase cases[] = {
        {IDC_LABEL, {11, 11, 86, 28}},
        {IDC_TAG, {90, 11, 240, 34}},
        {IDOK, {179, 179, 254, 202}},
        {IDCANCEL, {260, 179, 335, 202}},
    };
    for (const CCase& c : cases) {
        RECT r = Place(c.id);
        EXPECT_TRUE(EqualRect(&c.pixels, &r))
            << c.id << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    RECT units{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dlg, &units));
    EXPECT_EQ(6, units.right);
    EXPECT_EQ(13, units.bottom);
    EXPECT_EQ(GetDlgItem(dlg, IDC_TAG), GetFocus()); // the first tab stop, as WM_INITDIALOG answered TRUE
    EXPECT_EQ(nullptr, CreateDialogParamW(win32::ThisModule(), MAKEINTRESOURCEW(4711), nullptr, nullptr, 0));
    EXPECT_EQ(ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
    ui::RegisterDialogTemplate(win32::ThisModule(), 4711, &kTemplate);
    HWND second =
        CreateDialogParamW(win32::ThisModule(), MAKEINTRESOURCEW(4711), nullptr, &RecordingDialogProc, 0);
    EXPECT_NE(nullptr, second);
    DestroyWindow(second);
}

TEST_F(DialogTest, TabCyclesTheStopsIntoAControlParentPastHiddenAndDisabledOnes) {
    HWND pane = CreateWindowExW(WS_EX_CONTROLPARENT, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 100, 100, 50,
                                dlg, nullptr, nullptr, nullptr);
    // Created last: after Cancel in the tab order.
    HWND inner = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 20, pane,
                                 reinterpret_cast<HMENU>(200), nullptr, nullptr);
    HWND disabled = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 0, 25,
                                    50, 20, pane, reinterpret_cast<HMENU>(201), nullptr, nullptr);
    HWND hidden = CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_TABSTOP, 0, 0, 10, 10, dlg,
                                  reinterpret_cast<HMENU>(202), nullptr, nullptr);
    ASSERT_TRUE(pane && inner && disabled && hidden);
    const std::vector<HWND> forward = {GetDlgItem(dlg, IDC_LOCAL), GetDlgItem(dlg, IDC_REMOTE),
                                       GetDlgItem(dlg, IDC_HART),  GetDlgItem(dlg, IDOK),
                                       GetDlgItem(dlg, IDCANCEL),  inner,
                                       GetDlgItem(dlg, IDC_TAG)};
    SetFocus(GetDlgItem(dlg, IDC_TAG));
    for (HWND expected : forward) {
        Press(VK_TAB);
        EXPECT_EQ(expected, GetFocus()) << GetDlgCtrlID(GetFocus());
    }
    for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
        Press(VK_TAB, true);
        EXPECT_EQ(*it, GetFocus()) << GetDlgCtrlID(GetFocus());
    }
    Press(VK_TAB, true);
    EXPECT_EQ(GetDlgItem(dlg, IDC_TAG), GetFocus());
}

TEST_F(DialogTest, ReturnEscapeAndArrowsInARadioGroup) {
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    ASSERT_EQ(2u, g_commands.size());
    EXPECT_EQ(IDOK, g_commands[0].id);
    EXPECT_EQ(BN_CLICKED, g_commands[0].code);
    EXPECT_EQ(IDCANCEL, g_commands[1].id);
    // A focused push button is what Return presses.
    SetFocus(GetDlgItem(dlg, IDCANCEL));
    g_commands.clear();
    Press(VK_RETURN);
    ASSERT_EQ(1u, g_commands.size());
    EXPECT_EQ(IDCANCEL, g_commands[0].id);

    Click(IDC_HART);
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(dlg, IDC_HART, BM_GETCHECK, 0, 0));
    Press(VK_DOWN);
    EXPECT_EQ(GetDlgItem(dlg, IDC_IP), GetFocus());
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(dlg, IDC_IP, BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_UNCHECKED, SendDlgItemMessageW(dlg, IDC_HART, BM_GETCHECK, 0, 0));
    Press(VK_DOWN); // wraps within the group, not on to OK
    EXPECT_EQ(GetDlgItem(dlg, IDC_HART), GetFocus());
}

TEST_F(DialogTest, AClickedCheckBoxHasItsNewStateAtBnClickedAndSettingIsSilent) {
    SetFocus(nullptr);
    g_commands.clear();
    Click(IDC_LOCAL);
    ASSERT_EQ(1u, g_commands.size());
    EXPECT_EQ(IDC_LOCAL, g_commands[0].id);
    EXPECT_EQ(BN_CLICKED, g_commands[0].code);
    EXPECT_EQ(BST_CHECKED, g_commands[0].checkAtClick);
    SendDlgItemMessageW(dlg, IDC_REMOTE, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(1u, g_commands.size());
    Press(VK_SPACE); // the focus is on the clicked box
    ASSERT_EQ(2u, g_commands.size());
    EXPECT_EQ(BST_UNCHECKED, g_commands[1].checkAtClick);
    std::wstring dump = ui::DumpWindowTree(dlg);
    EXPECT_NE(std::wstring::npos, dump.find(L"\"Remote\" style=0x50010003 ex=0x00000000 rect=(11,72 120x16) "
                                            L"visible enabled checked"))
        << dump;
}

TEST_F(DialogTest, TypingAndSetTextChangeTheEditOnlyTypingModifies) {
    HWND edit = GetDlgItem(dlg, IDC_TAG);
    SetFocus(edit);
    SetWindowTextW(edit, L"PT");
    ASSERT_EQ(1u, g_commands.size());
    EXPECT_EQ(EN_CHANGE, g_commands[0].code);
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    SendMessageW(edit, EM_SETSEL, 2, 2);
    g_commands.clear();
    Type(L"-1\b01");
    wchar_t text[32] = {};
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(std::wstring(L"PT-01"), text);
    EXPECT_EQ(5u, g_commands.size()); // one EN_CHANGE per key
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));

    // Style and limit changes after creation take effect.
    SetWindowLongW(edit, GWL_STYLE, GetWindowLongW(edit, GWL_STYLE) | ES_UPPERCASE);
    SendMessageW(edit, EM_LIMITTEXT, 7, 0);
    Type(L"abc");
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(std::wstring(L"PT-01AB"), text);
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(L"x");
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(std::wstring(L"PT-01AB"), text);
    // Cut, copy and paste go through the in-process clipboard.
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(L"PT-01AB", ui::GetClipboardText());
    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    SetWindowTextW(edit, L"");
    SendMessageW(edit, WM_PASTE, 0, 0);
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(std::wstring(L"PT-01AB"), text);
}

TEST_F(DialogTest, ABitmapSizesItsStatic) {
    HWND picture = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 5, 5, 1, 1, dlg,
                                   nullptr, nullptr, nullptr);
    HBITMAP b = CreateCompatibleBitmap(nullptr, 24, 16);
    EXPECT_EQ(0, SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(b)));
    RECT r{};
    GetClientRect(picture, &r);
    EXPECT_EQ(24, r.right);
    EXPECT_EQ(16, r.bottom);
    EXPECT_EQ(reinterpret_cast<LRESULT>(b), SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    DestroyWindow(picture);
    DeleteObject(b);
}

} // namespace
