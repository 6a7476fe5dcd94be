// IMethodInteraction: how a user control of the DTM runs a device method, answers its pages and
// cancels it. A private interface of the DTM object, asked of its IDtm pointer.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

// Methods in slot order; each out argument is the call's result. The caller is the ProgID of the
// control, whose method pages the method shows.
struct IMethodInteraction : IDispatch {
    virtual HRESULT ExecuteMethod(BSTR caller, BSTR methodName, VARIANT_BOOL* result) = 0;
    virtual HRESULT CancelMethod(BSTR caller, VARIANT_BOOL* result) = 0;
    virtual HRESULT SetMethodResponse(BSTR response, VARIANT_BOOL* result) = 0;

protected:
    ~IMethodInteraction() = default;
};
DTM_INTERFACE_IID(IMethodInteraction, "{71cbceda-2813-4b89-a42a-5c6a45a381af}");
