// CDeviceMethods: the device methods the user controls start, cancel and answer. Owns nothing: the
// method layer is the device model's and guards itself. The entry points run on the caller's
// thread; a method runs to its end on the command worker thread, and cancel and response reach it
// at once.
#pragma once

#include "dtmbase/core/CoreInterfaces.h"

class COperations;

class CDeviceMethods : public IRunningMethod {
public:
    CDeviceMethods(ICoreContext& context, ICommandQueue& queue, IDeviceIdentity& identity);

    // IMethodInteraction. ExecuteMethod queues the method at the back and answers VARIANT_FALSE
    // when the queue did not take it.
    HRESULT _ExecuteMethod(BSTR caller, BSTR methodName, VARIANT_BOOL* result);
    HRESULT _CancelMethod(BSTR caller, VARIANT_BOOL* result);
    HRESULT _SetMethodResponse(BSTR response, VARIANT_BOOL* result);
    // The executor of kind 5.
    void ExecuteMethod(const std::wstring& methodName, const std::wstring& caller);

    // IRunningMethod
    bool RefuseWhileCannotCancel() override;
    void CancelRunning() override;

private:
    // The method layer, null without device model or before its start-up.
    COperations* Operations();

    ICoreContext& m_context;
    ICommandQueue& m_queue;
    IDeviceIdentity& m_identity;
};
