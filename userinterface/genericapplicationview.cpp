#include "userinterface/genericapplicationview.h"

namespace view_detail {

ui::DialogTemplate PageTemplate(DWORD style) {
    return ui::DialogTemplate{
        style | WS_CHILD | DS_SETFONT, WS_EX_CONTROLPARENT, 0, 0, 230, 131, L"", 8, L"MS Shell Dlg", {}};
}

} // namespace view_detail

namespace {

const ui::DialogTemplate kTemplate = view_detail::PageTemplate(WS_CLIPSIBLINGS | WS_CLIPCHILDREN);

} // namespace

HWND CGenericApplicationView::Create(HWND parent) {
    ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kTemplate);
    return Base::Create(parent);
}
