#include "frame/services/UserInterfaceRobot.h"

#include "platform/base/Text.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TreeView.h"
#include "platform/win32/Error.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Path.h"
#include "platform/win32/Sync.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

namespace frameservices {
namespace {

constexpr std::chrono::milliseconds kQuiet{100};

std::string Quoted(const std::wstring& text) {
    std::string quoted = "\"";
    quoted += text::ToUtf8(text);
    quoted += '"';
    return quoted;
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// "&Apply" is "Apply" to the user.
std::wstring WithoutMnemonics(const std::wstring& text) {
    std::wstring plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// The visible descendants, parents before their children.
void VisibleDescendants(HWND parent, std::vector<HWND>& found) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        found.push_back(child);
        VisibleDescendants(child, found);
    }
}

// Tree controls are often superclassed under names of their own: a tree is what has a root item.
bool IsTree(HWND window) {
    return CTreeViewCtrl(window).GetRootItem() != nullptr;
}

std::wstring Trimmed(const std::wstring& text) {
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), blank).base();
    return std::wstring(first, last);
}

// Labels compare without the blanks around them (menu listings indent them).
HTREEITEM FindItem(const CTreeViewCtrl& tree, HTREEITEM first, const std::wstring& text) {
    for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
        wchar_t label[256] = {};
        tree.GetItemText(item, label, 256);
        if (Trimmed(label) == Trimmed(text))
            return item;
        if (HTREEITEM found = FindItem(tree, tree.GetChildItem(item), text))
            return found;
    }
    return nullptr;
}

// Whether a window shown (it and its ancestors visible) holds the text, from the window-tree dump:
// a window's line is indented two blanks a level; lines of a text that runs over belong to the
// window above them.
bool Shows(const std::wstring& dump, const std::wstring& text) {
    std::vector<bool> shownAt;
    bool shown = false;
    for (std::size_t start = 0; start < dump.size();) {
        const std::size_t end = std::min(dump.find(L'\n', start), dump.size());
        const std::wstring line = dump.substr(start, end - start);
        start = end + 1;
        const std::size_t indent = line.find_first_not_of(L' ');
        if (indent != std::wstring::npos && line.find(L" id=", indent) != std::wstring::npos &&
            line.find(L" rect=(", indent) != std::wstring::npos) {
            const std::size_t depth = indent / 2;
            shown = line.find(L") visible") != std::wstring::npos &&
                    (depth == 0 || (depth <= shownAt.size() && shownAt[depth - 1]));
            shownAt.resize(depth + 1);
            shownAt[depth] = shown;
        }
        if (shown && line.find(text) != std::wstring::npos)
            return true;
    }
    return false;
}

// The rows of the list views shown, which the dump counts but does not spell out.
bool ListsShow(HWND window, const std::wstring& text) {
    std::vector<HWND> windows;
    VisibleDescendants(window, windows);
    for (HWND candidate : windows) {
        wchar_t name[64] = {};
        GetClassNameW(candidate, name, 64);
        if (std::wstring(name) != WC_LISTVIEWW)
            continue;
        const CListViewCtrl list(candidate);
        for (int item = 0; item < list.GetItemCount(); ++item)
            for (int column = 0; column < 16; ++column) {
                wchar_t cell[256] = {};
                list.GetItemText(item, column, cell, 256);
                if (std::wstring_view(cell).find(text) != std::wstring_view::npos)
                    return true;
            }
    }
    return false;
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::string FileError(const std::wstring& path) {
    return "cannot write " + Quoted(path) + ": " + std::strerror(errno);
}

} // namespace

std::optional<KeyStroke> KeyNamed(const std::string& name) {
    static const std::map<std::string, WORD> keys = {
        {"Return", VK_RETURN}, {"Enter", VK_RETURN},   {"Tab", VK_TAB},       {"Escape", VK_ESCAPE},
        {"Space", VK_SPACE},   {"Backspace", VK_BACK}, {"Delete", VK_DELETE}, {"Home", VK_HOME},
        {"End", VK_END},       {"PageUp", VK_PRIOR},   {"PageDown", VK_NEXT}, {"Up", VK_UP},
        {"Down", VK_DOWN},     {"Left", VK_LEFT},      {"Right", VK_RIGHT},
    };
    KeyStroke stroke;
    std::string rest = name;
    for (;;) {
        if (rest.starts_with("Shift+"))
            stroke.shift = true, rest = rest.substr(6);
        else if (rest.starts_with("Ctrl+"))
            stroke.control = true, rest = rest.substr(5);
        else
            break;
    }
    if (const auto it = keys.find(rest); it != keys.end()) {
        stroke.virtualKey = it->second;
        return stroke;
    }
    if (rest.size() >= 2 && rest[0] == 'F' && std::all_of(rest.begin() + 1, rest.end(), ::isdigit)) {
        const int n = std::stoi(rest.substr(1));
        if (n >= 1 && n <= 12) {
            stroke.virtualKey = static_cast<WORD>(VK_F1 + n - 1);
            return stroke;
        }
    }
    // A letter or digit with a modifier: Ctrl+A.
    if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0])) &&
        (stroke.control || stroke.shift)) {
        stroke.virtualKey = static_cast<WORD>(std::toupper(static_cast<unsigned char>(rest[0])));
        return stroke;
    }
    return std::nullopt;
}

bool CUserInterfaceRobot::Settle() {
    const auto deadline = std::chrono::steady_clock::now() + m_settings.timeout;
    const HANDLE interrupt = m_settings.interrupt;
    for (;;) {
        Pump();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        const auto wait = std::min(left, kQuiet);
        const DWORD r = MsgWaitForMultipleObjects(interrupt ? 1 : 0, interrupt ? &interrupt : nullptr, FALSE,
                                                  static_cast<DWORD>(wait.count()), QS_ALLINPUT);
        if (interrupt && r == WAIT_OBJECT_0)
            return false;
        if (r == WAIT_TIMEOUT && wait == kQuiet && !(m_settings.busy && m_settings.busy()))
            return true;
    }
}

CUserInterfaceRobot::Result CUserInterfaceRobot::Settled(Result result) {
    if (!result && !Settle())
        return "the user interface did not settle within " + std::to_string(m_settings.timeout.count()) +
               " ms";
    return result;
}

CUserInterfaceRobot::Result CUserInterfaceRobot::Click(const std::wstring& textOrId) {
    std::vector<HWND> windows;
    VisibleDescendants(m_window, windows);
    const bool number = !textOrId.empty() && std::all_of(textOrId.begin(), textOrId.end(), ::iswdigit);
    for (HWND window : windows)
        if (WithoutMnemonics(WindowText(window)) == textOrId ||
            (number && GetDlgCtrlID(window) == std::stoi(textOrId))) {
            if (!IsWindowEnabled(window))
                return Quoted(textOrId) + " is disabled";
            m_robot.Click(window);
            return Settled(std::nullopt);
        }
    return "no window of the user interface shows " + Quoted(textOrId);
}

CUserInterfaceRobot::Result CUserInterfaceRobot::Type(const std::wstring& text) {
    m_robot.Type(m_window, text);
    return Settled(std::nullopt);
}

CUserInterfaceRobot::Result CUserInterfaceRobot::Key(const std::string& name) {
    const auto stroke = KeyNamed(name);
    if (!stroke)
        return "unknown key name \"" + name + "\"";
    if (!stroke->control) {
        m_robot.Press(m_window, stroke->virtualKey, stroke->shift);
        return Settled(std::nullopt);
    }
    ui::InputEvent e;
    auto key = [&](ui::InputEvent::Kind kind, WORD vk) {
        e.kind = kind;
        e.virtualKey = vk;
        ui::PostInput(m_window, e);
    };
    key(ui::InputEvent::Kind::KeyDown, VK_CONTROL);
    m_robot.Press(m_window, stroke->virtualKey, stroke->shift);
    key(ui::InputEvent::Kind::KeyUp, VK_CONTROL);
    return Settled(std::nullopt);
}

CUserInterfaceRobot::Result CUserInterfaceRobot::Select(const std::wstring& itemText) {
    std::vector<HWND> windows;
    VisibleDescendants(m_window, windows);
    for (HWND window : windows) {
        if (!IsTree(window))
            continue;
        CTreeViewCtrl tree(window);
        HTREEITEM item = FindItem(tree, tree.GetRootItem(), itemText);
        if (!item)
            continue;
        tree.EnsureVisible(item);
        RECT r{};
        tree.GetItemRect(item, &r, TRUE);
        m_robot.ClickAt(window, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        return Settled(std::nullopt);
    }
    return "no tree item of the user interface reads " + Quoted(itemText);
}

CUserInterfaceRobot::Result CUserInterfaceRobot::WaitFor(const std::wstring& text) {
    const auto deadline = std::chrono::steady_clock::now() + m_settings.timeout;
    const HANDLE interrupt = m_settings.interrupt;
    while (!Shows(ui::DumpWindowTree(m_window), text) && !ListsShow(m_window, text)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return "no window of the user interface showed " + Quoted(text) + " within " +
                   std::to_string(m_settings.timeout.count()) + " ms";
        const DWORD r =
            MsgWaitForMultipleObjects(interrupt ? 1 : 0, interrupt ? &interrupt : nullptr, FALSE,
                                      static_cast<DWORD>(std::min(left, kQuiet).count()), QS_ALLINPUT);
        if (interrupt && r == WAIT_OBJECT_0)
            return "interrupted while waiting for " + Quoted(text);
        Pump();
    }
    return std::nullopt;
}

CUserInterfaceRobot::Result CUserInterfaceRobot::SavePicture(const std::wstring& path) {
    if (!ui::SaveWindowPng(m_window, path.c_str()))
        return "cannot write " + Quoted(path) + " (error " + std::to_string(GetLastError()) + ")";
    return std::nullopt;
}

CUserInterfaceRobot::Result CUserInterfaceRobot::SaveTree(const std::wstring& path) {
    const std::string target = win32::NativePath(path);
    const std::string temporary = target + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text::ToUtf8(ui::DumpWindowTree(m_window));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return FileError(path);
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::string error = FileError(path);
        std::remove(temporary.c_str());
        return error;
    }
    return std::nullopt;
}

} // namespace frameservices
