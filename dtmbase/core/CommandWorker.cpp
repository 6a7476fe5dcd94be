#include "dtmbase/core/CommandWorker.h"

CCommandWorker::CCommandWorker(ICoreContext& context, ICommandExecutor& executor)
    : m_context(context), m_executor(executor) {}

void CCommandWorker::Start() {
    m_queue.Start(this, &CCommandWorker::Dispatch);
}

bool CCommandWorker::Queue(std::unique_ptr<CommandRequest> request, bool front) {
    const bool deviceWork = request->kind == COMMAND_EDIT_ACTION || request->kind == COMMAND_DOCUMENTATION ||
                            request->kind == COMMAND_DEVICE_METHOD;
    // The busy flag marks a release of the communication under way: no new device work may slip
    // in between its flush and the end of the worker.
    IDTMStatus* status = m_context.Status();
    if (deviceWork && status && status->IsBusy())
        return false;
    return front ? m_queue.PushFront(request) : m_queue.PushBack(request);
}

bool CCommandWorker::RefusesDeviceWork() {
    IDTMStatus* status = m_context.Status();
    return !status || status->IsBusy();
}

unsigned CCommandWorker::RemoveIf(Threading::CPredicateBase<CommandRequest>& predicate) {
    return m_queue.RemoveIf(predicate);
}
