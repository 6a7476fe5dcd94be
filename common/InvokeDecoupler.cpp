#include "common/InvokeDecoupler.h"

#include "common/ExceptionGuards.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Thread.h"

namespace {

DWORD DecoupledThreadProc(LPVOID parameter) {
    std::unique_ptr<IDecoupledFunctionObject> functionObject(
        static_cast<IDecoupledFunctionObject*>(parameter));
    const HRESULT init = CoInitialize(nullptr);
    try {
        functionObject->Invoke();
    }
    DTM_CATCH_AND_LOG(L"")
    if (SUCCEEDED(init))
        CoUninitialize();
    return 0;
}

} // namespace

bool CInvokeDecoupler::Invoke(std::unique_ptr<IDecoupledFunctionObject> functionObject, HANDLE* thread) {
    if (thread)
        *thread = nullptr;
    if (!functionObject)
        return false;
    DWORD threadId = 0;
    HANDLE started = CreateThread(nullptr, 0, &DecoupledThreadProc, functionObject.get(), 0, &threadId);
    if (!started)
        return false;
    functionObject.release();
    if (thread)
        *thread = started;
    else
        CloseHandle(started);
    return true;
}
