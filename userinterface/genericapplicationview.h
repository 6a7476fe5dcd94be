// The ordinary view of a layout description: a page of controls whose notifications come back to
// them (a button hears its own click).
#pragma once

#include "userinterface/applicationviewbase.h"

class CGenericApplicationView : public CApplicationViewBase<CGenericApplicationView, 106> {
public:
    using Base = CApplicationViewBase<CGenericApplicationView, 106>;

    // Hidden, as a child of the parent; null when the window cannot be made.
    HWND Create(HWND parent);

    BEGIN_MSG_MAP(CGenericApplicationView)
    CHAIN_MSG_MAP(Base)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};

namespace view_detail {
// A page of controls: 230 x 131 dialog units, hidden, the dialog manager's keyboard navigation
// entering its controls.
ui::DialogTemplate PageTemplate(DWORD style);
} // namespace view_detail
