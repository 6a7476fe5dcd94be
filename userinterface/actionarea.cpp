#include "userinterface/actionarea.h"

#include "userinterface/iuicontroller.h"
#include "userinterface/picturefit.h"
#include "userinterface/uievents.h"

#include "common/UserInterfaceIds.h"
#include "platform/ui/Image.h"
#include "platform/win32/Module.h"

#include <algorithm>

namespace {

// 249 x 28 dialog units, no controls: the buttons come from the edit models.
const ui::DialogTemplate kTemplate{
    WS_CHILD | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 249, 28, L"", 8, L"MS Shell Dlg", {}};

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
constexpr int kMargin = 10;
constexpr int kHalfButtonHeight = 14;
// Room between the logo or caption and the first left-hand button, besides the margin.
constexpr int kLogoGap = 13;

int Width(const RECT& r) {
    return r.right - r.left;
}

SIZE WindowSize(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

} // namespace

CActionArea::~CActionArea() {
    if (m_hWnd)
        DestroyWindow();
}

HWND CActionArea::Create(HWND parent) {
    ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kTemplate);
    return CDialogImpl<CActionArea>::Create(parent);
}

CActionArea::ActionEntry* CActionArea::Find(int actionId) {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [actionId](const ActionEntry& e) { return e.actionId == actionId; });
    return found == m_entries.end() ? nullptr : &*found;
}

void CActionArea::EnableButton(int actionId, bool enable) {
    if (ActionEntry* entry = Find(actionId))
        ::EnableWindow(entry->button, enable);
}

void CActionArea::EnableAllButtons(bool enable) {
    for (const ActionEntry& entry : m_entries)
        ::EnableWindow(entry.button, enable);
}

bool CActionArea::AddButtonEx(int actionId, const std::wstring& label, int alignment, const RECT& rect) {
    if (Find(actionId))
        return false;
    HWND button = ::CreateWindowExW(0, L"BUTTON", L"", kButtonStyle, rect.left, rect.top, Width(rect),
                                    rect.bottom - rect.top, m_hWnd, nullptr, nullptr, nullptr);
    if (!button)
        return false;
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    ::SetWindowTextW(button, label.c_str());
    ::ShowWindow(button, SW_SHOW);
    m_entries.push_back(ActionEntry{button, actionId, alignment});
    Layout();
    return true;
}

bool CActionArea::AddButton(int actionId, const std::wstring& label, int alignment) {
    return AddButtonEx(actionId, label, alignment, RECT{0, 0, 100, 28});
}

bool CActionArea::RemoveButton(int actionId) {
    ActionEntry* entry = Find(actionId);
    if (!entry)
        return false;
    ::DestroyWindow(entry->button);
    m_entries.erase(m_entries.begin() + (entry - m_entries.data()));
    Layout();
    return true;
}

void CActionArea::RemoveAllButtons() {
    for (const ActionEntry& entry : m_entries)
        ::DestroyWindow(entry.button);
    m_entries.clear();
}

bool CActionArea::SetButtonText(const std::wstring& label, int actionId) {
    ActionEntry* entry = Find(actionId);
    return entry && ::SetWindowTextW(entry->button, label.c_str());
}

bool CActionArea::SetLogo(const std::wstring& path) {
    CBitmap loaded(static_cast<HBITMAP>(::LoadImageW(
        nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE | LR_CREATEDIBSECTION)));
    SIZE size{};
    // An empty picture is no logo either: the one shown stays.
    if (loaded.IsNull() || !loaded.GetSize(size) || size.cx <= 0 || size.cy <= 0)
        return false;
    FitToHeight(size, m_imageMaxHeight);
    m_logo.Attach(loaded.Detach());
    m_logoRect.right = m_logoRect.left + size.cx;
    m_logoRect.bottom = m_logoRect.top + size.cy;
    m_mode = Mode::Logo;

    HDC screen = ::GetDC(nullptr);
    CDC memory;
    memory.CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    const HBITMAP previous = memory.SelectBitmap(m_logo);
    m_transparentColour = memory.GetPixel(0, 0);
    memory.SelectBitmap(previous);

    Layout();
    Repaint();
    return true;
}

bool CActionArea::SetCaption(const std::wstring& text, const LOGFONTW& font, COLORREF colour) {
    m_caption = text;
    m_captionFont = font;
    m_captionColour = colour;
    m_mode = Mode::Caption;
    // Measured again at the next layout.
    m_logoRect.right = m_logoRect.left;
    m_logoRect.bottom = m_logoRect.top;
    Layout();
    Repaint();
    return true;
}

void CActionArea::Repaint() {
    if (IsWindow())
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CActionArea::MeasureCaption() {
    if (!m_caption.empty()) {
        m_captionFont.lfHeight = m_imageMaxHeight;
        CFont font;
        font.CreateFontIndirect(&m_captionFont);
        CClientDC dc(m_hWnd);
        const HFONT previous = dc.SelectFont(font);
        SIZE extent{};
        if (dc.GetTextExtent(m_caption.c_str(), static_cast<int>(m_caption.size()), &extent))
            m_logoRect.right = m_logoRect.left + extent.cx + 3;
        dc.SelectFont(previous);
    } else {
        m_logoRect.right = m_logoRect.left;
    }
    m_logoRect.bottom = m_logoRect.top + m_imageMaxHeight;
}

bool CActionArea::Layout() {
    if (!IsWindow() || m_height == 0)
        return false;
    if (m_mode == Mode::Caption && Width(m_logoRect) == 0)
        MeasureCaption();
    const int logoWidth = Width(m_logoRect);
    const int leftEdge = logoWidth > 0 ? logoWidth + kLogoGap : 0;
    ::OffsetRect(&m_logoRect, kMargin - m_logoRect.left, kMargin - m_logoRect.top);
    // The logo has its place also while no button has.
    if (m_entries.empty())
        return false;

    RECT client{};
    GetClientRect(&client);
    const int y = client.bottom / 2 - kHalfButtonHeight;
    int x = leftEdge;
    for (const ActionEntry& entry : m_entries) {
        if (entry.alignment != kActionButtonLeft)
            continue;
        const SIZE size = WindowSize(entry.button);
        x += kMargin;
        ::MoveWindow(entry.button, x, y, size.cx, size.cy, TRUE);
        x += size.cx;
    }
    x = client.right;
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->alignment != kActionButtonRight)
            continue;
        const SIZE size = WindowSize(entry->button);
        x -= size.cx + kMargin;
        ::MoveWindow(entry->button, x, y, size.cx, size.cy, TRUE);
    }
    return true;
}

LRESULT CActionArea::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    m_height = WindowSize(m_hWnd).cy;
    m_imageMaxHeight = m_height - 2 * kMargin;
    return 1;
}

LRESULT CActionArea::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = Layout();
    return 0;
}

LRESULT CActionArea::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    CPaintDC dc(m_hWnd);
    if (m_mode == Mode::Logo && !m_logo.IsNull()) {
        SIZE size{};
        m_logo.GetSize(size);
        CDC memory;
        memory.CreateCompatibleDC(dc);
        const HBITMAP previous = memory.SelectBitmap(m_logo);
        dc.SetStretchBltMode(HALFTONE);
        ::TransparentBlt(dc, m_logoRect.left, m_logoRect.top, Width(m_logoRect),
                         m_logoRect.bottom - m_logoRect.top, memory, 0, 0, size.cx, size.cy,
                         m_transparentColour);
        memory.SelectBitmap(previous);
    } else if (m_mode == Mode::Caption && !m_caption.empty()) {
        CFont font;
        font.CreateFontIndirect(&m_captionFont);
        const HFONT previousFont = dc.SelectFont(font);
        const int previousMode = dc.SetBkMode(TRANSPARENT);
        const COLORREF previousColour = dc.SetTextColor(m_captionColour);
        RECT r = m_logoRect;
        dc.DrawText(m_caption.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX);
        dc.SetTextColor(previousColour);
        dc.SetBkMode(previousMode);
        dc.SelectFont(previousFont);
    }
    return 0;
}

LRESULT CActionArea::OnButtonClicked(WORD, WORD, HWND button, BOOL&) {
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                    [button](const ActionEntry& e) { return e.button == button; });
    if (entry != m_entries.end() && m_controller) {
        CActionEventImpl event(entry->actionId);
        m_controller->FireEvent(&event);
    }
    return 0;
}

LRESULT CActionArea::OnHelp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    if (m_controller && info)
        m_controller->OnHelpRequest(HELP_SOURCE_ACTION_AREA, static_cast<int>(info->dwContextId));
    return 1;
}

LRESULT CActionArea::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The buttons go with the dialog.
    m_entries.clear();
    handled = FALSE;
    return 0;
}
