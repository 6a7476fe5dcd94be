#include "userinterface/fdtstatictextcontrol.h"

CFdtStaticTextControl::CFdtStaticTextControl(int controlId, IApplicationView* parentView,
                                             IUIController* controller)
    : CFdtTextOnlyControl(controlId, parentView, controller) {
    m_controlWidth = 400;
    m_controlHeight = 24;
}
