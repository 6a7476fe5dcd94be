#include "userinterface/identificationarea.h"

#include "userinterface/picturefit.h"

#include "platform/ui/Image.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Module.h"

namespace {

constexpr DWORD kLineStyle = WS_VISIBLE | WS_GROUP | SS_LEFT;

// 351 x 43 dialog units; the lines' places are the layout's.
const ui::DialogTemplate kTemplate{
    WS_CHILD | WS_VISIBLE | DS_SETFONT,
    0,
    0,
    0,
    351,
    43,
    L"",
    8,
    L"MS Shell Dlg",
    {
        {L"Static", L"", CIdentificationArea::IDC_TITLE, kLineStyle, 0, 25, 7, 297, 8},
        {L"Static", L"", CIdentificationArea::IDC_SUBTITLE, kLineStyle, 0, 25, 17, 297, 8},
        {L"Static", L"", CIdentificationArea::IDC_INFO_LINE, kLineStyle, 0, 25, 27, 297, 8},
    }};

constexpr int kLines[] = {CIdentificationArea::IDC_TITLE, CIdentificationArea::IDC_SUBTITLE,
                          CIdentificationArea::IDC_INFO_LINE};
constexpr int kPictureMargin = 3;
constexpr int kTextTop = 10;
constexpr int kLineGap = 4;
// Room the text keeps besides the pictures.
constexpr int kTextMargin = 20;

SIZE WindowSize(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

} // namespace

void CIdentificationArea::CPicture::Load(LPCWSTR name, HINSTANCE module, int heightLimit) {
    const UINT source = module ? 0 : LR_LOADFROMFILE;
    CBitmap loaded(static_cast<HBITMAP>(
        ::LoadImageW(module, name, IMAGE_BITMAP, 0, 0, source | LR_DEFAULTSIZE | LR_CREATEDIBSECTION)));
    SIZE size{};
    if (!loaded.IsNull() && loaded.GetSize(size) && FitToHeight(size, heightLimit)) {
        // Loaded again at the fitted size, which scales better than a copy.
        if (auto fitted = static_cast<HBITMAP>(
                ::LoadImageW(module, name, IMAGE_BITMAP, size.cx, size.cy, source | LR_CREATEDIBSECTION)))
            loaded.Attach(fitted);
    }
    Show(loaded.Detach());
}

void CIdentificationArea::CPicture::Copy(HBITMAP bitmap, int heightLimit) {
    SIZE size{};
    if (!bitmap || !CBitmapHandle(bitmap).GetSize(size))
        return;
    FitToHeight(size, heightLimit);
    if (auto copy = static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, size.cx, size.cy, 0)))
        Show(copy);
}

void CIdentificationArea::CPicture::Show(HBITMAP bitmap) {
    // The static answers the bitmap it showed, which is still ours to delete: after it lets go.
    if (m_static)
        ::SendMessageW(m_static, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    m_bitmap.Attach(bitmap);
}

CIdentificationArea::~CIdentificationArea() {
    if (m_hWnd)
        DestroyWindow();
}

HWND CIdentificationArea::Create(HWND parent) {
    ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kTemplate);
    return CDialogImpl<CIdentificationArea>::Create(parent);
}

bool CIdentificationArea::SetTitle(const std::wstring& text) {
    return ::SetDlgItemTextW(m_hWnd, IDC_TITLE, text.c_str());
}

bool CIdentificationArea::SetSubtitle(const std::wstring& text) {
    return ::SetDlgItemTextW(m_hWnd, IDC_SUBTITLE, text.c_str());
}

bool CIdentificationArea::SetInfoLine(const std::wstring& text) {
    return ::SetDlgItemTextW(m_hWnd, IDC_INFO_LINE, text.c_str());
}

void CIdentificationArea::SetDeviceImage(HBITMAP bitmap) {
    if (!bitmap)
        return;
    m_deviceImage.Copy(bitmap, m_imageHeightLimit);
    Layout();
}

void CIdentificationArea::SetDeviceImageResource(UINT resourceId) {
    m_deviceImage.Load(MAKEINTRESOURCEW(resourceId), win32::ThisModule(), m_imageHeightLimit);
    Layout();
}

void CIdentificationArea::SetDeviceImageFile(const std::wstring& path) {
    m_deviceImage.Load(path.c_str(), nullptr, m_imageHeightLimit);
    Layout();
}

void CIdentificationArea::SetLogo(HBITMAP bitmap) {
    if (!bitmap)
        return;
    m_logo.Copy(bitmap, m_imageHeightLimit);
    Layout();
}

void CIdentificationArea::SetLogoResource(UINT resourceId) {
    m_logo.Load(MAKEINTRESOURCEW(resourceId), win32::ThisModule(), m_imageHeightLimit);
    Layout();
}

void CIdentificationArea::SetLogoFile(const std::wstring& path) {
    m_logo.Load(path.c_str(), nullptr, m_imageHeightLimit);
    Layout();
}

void CIdentificationArea::Layout() {
    if (!IsWindow())
        return;
    RECT client{};
    GetClientRect(&client);
    int textWidth = client.right - 2 * kTextMargin;

    const SIZE logo = WindowSize(m_logo.Window());
    ::MoveWindow(m_logo.Window(), client.right - logo.cx - kPictureMargin, kPictureMargin, logo.cx, logo.cy,
                 TRUE);
    textWidth -= logo.cx;
    const SIZE device = WindowSize(m_deviceImage.Window());
    ::MoveWindow(m_deviceImage.Window(), kPictureMargin, kPictureMargin, device.cx, device.cy, TRUE);
    textWidth -= device.cx;

    const int textX = device.cx + kTextMargin;
    const int lineHeight = WindowSize(GetDlgItem(IDC_TITLE)).cy;
    int y = kTextTop;
    for (int line : kLines) {
        ::MoveWindow(GetDlgItem(line), textX, y, textWidth, lineHeight, TRUE);
        y += lineHeight + kLineGap;
    }
}

LRESULT CIdentificationArea::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    constexpr DWORD pictureStyle = WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_NOTIFY;
    m_deviceImage.Attach(
        ::CreateWindowExW(0, L"Static", L"", pictureStyle, 0, 0, 0, 0, m_hWnd, nullptr, nullptr, nullptr));
    m_logo.Attach(
        ::CreateWindowExW(0, L"Static", L"", pictureStyle, 0, 0, 0, 0, m_hWnd, nullptr, nullptr, nullptr));
    // Device tags and manufacturer names may hold "&".
    for (int line : kLines)
        GetDlgItem(line).ModifyStyle(0, SS_NOPREFIX);
    m_height = WindowSize(m_hWnd).cy;
    m_imageHeightLimit = m_height - 2 * kPictureMargin;
    m_backgroundBrush.CreateSolidBrush(m_backgroundColour);
    Layout();
    return 1;
}

LRESULT CIdentificationArea::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    Layout();
    return 0;
}

LRESULT CIdentificationArea::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
    RECT client{};
    GetClientRect(&client);
    ::FillRect(reinterpret_cast<HDC>(wParam), &client, m_backgroundBrush);
    return 1;
}

LRESULT CIdentificationArea::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    for (int line : kLines) {
        if (id == line) {
            ::SetBkColor(reinterpret_cast<HDC>(wParam), m_backgroundColour);
            return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(m_backgroundBrush));
        }
    }
    // The pictures keep the dialog's own colour.
    handled = FALSE;
    return 0;
}
