#include "userinterface/toolbararea.h"

#include "userinterface/iuicontroller.h"
#include "userinterface/textprovider.h"
#include "userinterface/uievents.h"

#include "platform/ui/Image.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Module.h"

namespace {

enum : int { kDisabledToolTipTextId = 27 };
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;
constexpr COLORREF kBitmapMask = RGB(0, 0, 0);

struct ButtonLook {
    BYTE state;
    BYTE style;
};

ButtonLook LookOf(int state) {
    switch (state) {
    case kToolbarCheckedButton:
        return {TBSTATE_CHECKED | TBSTATE_ENABLED, TBSTYLE_CHECK};
    case kToolbarUncheckedButton:
        return {TBSTATE_ENABLED, TBSTYLE_CHECK};
    case kToolbarPushButton:
        return {TBSTATE_ENABLED, TBSTYLE_BUTTON};
    default:
        return {0, TBSTYLE_BUTTON};
    }
}

std::wstring CutToolTip(const std::wstring& toolTip) {
    if (toolTip.size() <= CToolbarArea::kMaxToolTipLength)
        return toolTip;
    return toolTip.substr(0, CToolbarArea::kMaxToolTipLength) + L"...";
}

} // namespace

CToolbarArea::~CToolbarArea() {
    if (IsWindow())
        DestroyWindow();
    m_bitmaps.clear();
    m_imageList.Destroy();
}

HWND CToolbarArea::Create(HWND parent) {
    if (!CWindowImpl::Create(parent, nullptr, nullptr,
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_TOOLTIPS))
        return nullptr;
    SetButtonStructSize(static_cast<int>(kTbButton32Size));
    RECT frame{};
    GetWindowRect(&frame);
    m_height = frame.bottom - frame.top;
    m_imageList.Create(kImageWidth, kImageHeight, ILC_COLOR32 | ILC_MASK, 4, 4);
    SetImageList(m_imageList);
    return m_hWnd;
}

void CToolbarArea::AddButton(int commandId, HICON icon, int state, const std::wstring& toolTip) {
    if (!IsWindow() || !icon)
        return;
    AddButtonCommon(commandId, m_imageList.AddIcon(icon), state, toolTip);
}

void CToolbarArea::AddButtonFromResource(int commandId, UINT resourceId, int state,
                                         const std::wstring& toolTip) {
    HMODULE module = win32::ThisModule();
    if (!IsWindow() || !module)
        return;
    auto bitmap = static_cast<HBITMAP>(::LoadImageW(module, MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP,
                                                    kImageWidth, kImageHeight, LR_DEFAULTCOLOR));
    AddBitmapButton(commandId, bitmap, kBitmapMask, state, toolTip);
}

void CToolbarArea::AddButtonFromFile(int commandId, const std::wstring& path, int state,
                                     const std::wstring& toolTip) {
    if (!IsWindow())
        return;
    auto bitmap = static_cast<HBITMAP>(
        ::LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, kImageWidth, kImageHeight, LR_LOADFROMFILE));
    AddBitmapButton(commandId, bitmap, kBitmapMask, state, toolTip);
}

void CToolbarArea::AddBitmapButton(int commandId, HBITMAP bitmap, COLORREF mask, int state,
                                   const std::wstring& toolTip) {
    if (!bitmap)
        return;
    m_bitmaps.emplace_back(bitmap);
    AddButtonCommon(commandId, m_imageList.Add(bitmap, mask), state, toolTip);
}

void CToolbarArea::AddButtonCommon(int commandId, int imageIndex, int state, const std::wstring& toolTip) {
    if (imageIndex < 0)
        return;
    std::wstring pooled = CutToolTip(toolTip);
    pooled.push_back(L'\0'); // the pool takes a list that ends in a double zero
    const int stringIndex = AddStrings(pooled.c_str());
    const ButtonLook look = LookOf(state);
    TBBUTTON button{};
    button.iBitmap = imageIndex;
    button.idCommand = commandId;
    button.fsState = look.state;
    button.fsStyle = look.style;
    button.dwData = static_cast<DWORD_PTR>(stringIndex);
    button.iString = -1;
    AddButtons(1, &button);
}

void CToolbarArea::AddSeparator() {
    if (!IsWindow())
        return;
    TBBUTTON separator{};
    separator.iBitmap = -1;
    separator.fsStyle = TBSTYLE_SEP;
    separator.iString = -1;
    AddButtons(1, &separator);
}

void CToolbarArea::RemoveButton(int commandId) {
    const int index = CommandToIndex(static_cast<UINT>(commandId));
    if (index >= 0)
        DeleteButton(index);
}

void CToolbarArea::EnableButton(int commandId, bool enable) {
    CToolBarCtrl::EnableButton(commandId, enable ? TRUE : FALSE);
}

bool CToolbarArea::GetToolTipText(int commandId, NMTTDISPINFOW* info) {
    if (!info)
        return false;
    std::wstring text;
    if (IsButtonEnabled(commandId)) {
        TBBUTTON button{};
        if (!GetButton(CommandToIndex(static_cast<UINT>(commandId)), &button))
            return false;
        wchar_t pooled[kMaxToolTipLength + 4] = {};
        const int length =
            GetString(static_cast<int>(button.dwData), pooled, static_cast<int>(std::size(pooled)));
        if (length < 0)
            return false;
        text.assign(pooled, static_cast<size_t>(length));
    } else if (m_textResource) {
        text = m_textResource->GetTextById(kDisabledToolTipTextId);
    } else {
        text = CTextProvider::GetDefaultText(kDisabledToolTipTextId);
    }
    m_toolTipText = std::move(text);
    info->hinst = nullptr;
    info->lpszText = m_toolTipText.data();
    return true;
}

LRESULT CToolbarArea::OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (HIWORD(wParam) != 0) {
        handled = FALSE;
        return 0;
    }
    if (!m_controller)
        return 0;
    const int commandId = LOWORD(wParam);
    CActionEventImpl event(commandId);
    TBBUTTON button{};
    if (GetButton(CommandToIndex(static_cast<UINT>(commandId)), &button) && (button.fsStyle & TBSTYLE_CHECK))
        event.SetCheckState(IsButtonChecked(commandId) ? 0 : 1);
    else
        event.SetCheckState(2);
    m_controller->FireEvent(&event);
    return 0;
}
