// CCommandWorker: the core's command queue and its worker thread (a single-threaded apartment of
// its own), with the limit on the edit sessions' requests and the release flag. Owns the queue and
// the requests in it. Requests are queued from any thread; the executor runs them one at a time
// on the worker thread. The queue guards itself; the limit and the flag are atomics.
#pragma once

#include "dtmbase/WorkerQueue.h"
#include "dtmbase/core/CoreInterfaces.h"

#include <atomic>

// Runs a request on the worker thread. Nothing may leave it.
class ICommandExecutor {
public:
    virtual ~ICommandExecutor() = default;
    virtual void ExecuteCommand(CommandRequest* request) = 0;
};

class CCommandWorker : public ICommandQueue {
public:
    using RequestQueue = Threading::CWorkerQueue<CCommandWorker, CommandRequest>;

    CCommandWorker(ICoreContext& context, ICommandExecutor& executor);

    // ICommandQueue
    void Start() override;
    bool Queue(std::unique_ptr<CommandRequest> request, bool front) override;
    bool RefusesDeviceWork() override;
    unsigned RemoveIf(Threading::CPredicateBase<CommandRequest>& predicate) override;
    bool IsRunning() override { return m_queue.IsRunning(); }
    bool IsFull() override { return m_queue.GetCount() >= m_limit.load(); }
    void Stop(bool pump) override { m_queue.Stop(pump); }
    bool IsReleasing() override { return m_releasing; }
    void SetReleasing(bool releasing) override { m_releasing = releasing; }
    void SetLimit(unsigned limit) override { m_limit = limit; }

    unsigned Count() { return m_queue.GetCount(); }
    unsigned Limit() const { return m_limit.load(); }
    // The queue itself, past the refusals above: for the core's tests.
    RequestQueue& Requests() { return m_queue; }

private:
    void Dispatch(CommandRequest* request) { m_executor.ExecuteCommand(request); }

    ICoreContext& m_context;
    ICommandExecutor& m_executor;
    RequestQueue m_queue{true};
    std::atomic<unsigned> m_limit{20};
    std::atomic<bool> m_releasing{false};
};
