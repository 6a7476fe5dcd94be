#include "dtmbase/DTMBase.h"

HRESULT CDTMBase::_Environment2(BSTR, IFdtContainer*, BSTR, VARIANT_BOOL*) { return E_NOTIMPL; }

HRESULT CDTMBase::_SetSystemGuiLabel(BSTR, VARIANT_BOOL*) { return E_NOTIMPL; }

HRESULT CDTMBase::_GetInformation(BSTR*) { return E_NOTIMPL; }

HRESULT CDTMBase::_GetDeviceIdentificationInformation(BSTR, BSTR, BSTR*) { return E_NOTIMPL; }
