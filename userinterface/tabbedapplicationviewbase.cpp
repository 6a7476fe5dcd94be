#include "userinterface/tabbedapplicationviewbase.h"

#include "userinterface/genericapplicationview.h"

namespace {

// The tabbed view and its pages share one form.
const ui::DialogTemplate kTemplate = view_detail::PageTemplate(0);

} // namespace

HWND CGenericTabbedApplicationView::Create(HWND parent) {
    ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kTemplate);
    return Base::Create(parent);
}

HWND CGenericTabbedPage::Create(HWND parent) {
    ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kTemplate);
    return Base::Create(parent);
}
