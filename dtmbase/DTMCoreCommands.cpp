#include "dtmbase/DTMCoreImpl.h"

#include "common/ExceptionGuards.h"

void CDTMCoreImpl::ExecuteCommand(CommandRequest* request) {
    try {
        switch (request->kind) {
        case COMMAND_EDIT_ACTION:
            ExecuteEditAction(request);
            break;
        case COMMAND_DOCUMENTATION:
            HandlePrintRequest(request);
            break;
        case COMMAND_DEVICE_METHOD:
            ExecuteMethod(request->text, request->methodCaller);
            break;
        case COMMAND_ATTACH_COMMUNICATION:
            m_communicationProvider.Attach();
            break;
        case COMMAND_DETACH_COMMUNICATION:
            m_communicationProvider.Detach();
            break;
        case COMMAND_CLOSE_CONNECTION:
            CloseConnection();
            break;
        default:
            break;
        }
    } catch (...) {
        // The worker must survive whatever an executor lets out.
        LogCaughtException(L"CDTMCoreImpl::ExecuteCommand", DTM_SOURCE_FILE, __LINE__, GetTag());
    }
}

void CDTMCoreImpl::StartCommandWorker() {
    m_commandQueue.Start(this, &CDTMCoreImpl::ExecuteCommand);
}

bool CDTMCoreImpl::QueueCommand(std::unique_ptr<CommandRequest> request, bool front) {
    const bool deviceWork = request->kind == COMMAND_EDIT_ACTION || request->kind == COMMAND_DOCUMENTATION ||
                            request->kind == COMMAND_DEVICE_METHOD;
    // The busy flag marks a release of the communication under way: no new device work may slip
    // in between its flush and the end of the worker.
    if (deviceWork && BaseStatus() && IsBusy())
        return false;
    return front ? m_commandQueue.PushFront(request) : m_commandQueue.PushBack(request);
}
