#include "Lumivex/dtminformationview.h"

#include "Lumivex/lumivexcontrolfactory.h"

#include "platform/ui/Dialog.h"
#include "platform/win32/Module.h"

namespace {

const ui::DialogTemplate kControlTemplate{WS_CHILD | DS_SETFONT, 0, 0, 0, 218, 114, L"", 8,
                                          L"MS Sans Serif",      {}};

} // namespace

CDTMInformationView::CDTMInformationView() {
    ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kControlTemplate);
    CLumivexControlFactory::Install();
}

HRESULT CDTMInformationView::FinalConstruct() {
    SetProgId(kProgId);
    SetEditModel(&m_editModel);
    return S_OK;
}

void* CDTMInformationView::QueryInterfaceExtra(REFIID riid) {
    if (riid == IID_IDispatch)
        return static_cast<IUpdateUI*>(this);
    return nullptr;
}
