// COnlineConsistencyService: brings the online data set into step with the connected device before
// the online user interface works on it.
#pragma once

#include "platform/base/Types.h"

#include <atomic>
#include <string>
#include <vector>

class CBaseLibraryInterfaces;
class CVirtualMemory;
class ICommunication;
class IDTMNotification;
class IUIManager;

class IOnlineConsistencyService {
public:
    virtual ~IOnlineConsistencyService() = default;
    // One consistency read; false when it failed or was cancelled. Failures of the reads do not
    // leave it; failures of the notifications do.
    virtual bool CreateConsistentOnlineDataSet() = 0;
    virtual bool IsConsistent() = 0;
    virtual void ClearConsistent() = 0;
    virtual void SetConsistent() = 0;
    // A cancel request: the run stops before its next read. Without a run it waits for the next one.
    virtual void Abort() = 0;
    virtual LONG GetSubsetMode() = 0;
    // 0: the parameters with updaters; anything else: every readable parameter.
    virtual void SetSubsetMode(LONG mode) = 0;
};

// Runs on the command worker thread, one run at a time; Abort and IsConsistent also come from the
// frame's apartment thread during a run, so both flags are atomic.
class COnlineConsistencyService : public IOnlineConsistencyService {
public:
    // Nothing is owned. The bundle gives the user-control registry; the DTM's notification interface
    // is passed beside it because the bundle carries the DTM base only as its concrete class.
    COnlineConsistencyService(ICommunication* communication, CVirtualMemory* onlineStore,
                              CBaseLibraryInterfaces* interfaces, IDTMNotification* notification);
    COnlineConsistencyService(const COnlineConsistencyService&) = delete;
    COnlineConsistencyService& operator=(const COnlineConsistencyService&) = delete;

    bool CreateConsistentOnlineDataSet() override;
    bool IsConsistent() override { return m_consistent; }
    void ClearConsistent() override { m_consistent = false; }
    void SetConsistent() override { m_consistent = true; }
    void Abort() override;
    LONG GetSubsetMode() override { return m_subsetMode; }
    void SetSubsetMode(LONG mode) override { m_subsetMode = mode; }

    // The read set of the latest run.
    const std::vector<LONG>& GetReadList() const { return m_readList; }
    // Throws at the first failing read; a pending cancel request throws "Online Consistency
    // Aborted" (512) before the next read.
    void ReadParameters(const std::vector<LONG>& ids, ULONG total);

private:
    void Progress(USHORT percent, bool show) const;
    void NotifyAll(LONG id, const std::wstring& data) const;

    std::vector<LONG> m_readList;
    ICommunication* m_pCommunication;
    CBaseLibraryInterfaces* m_pInterfaces;
    IDTMNotification* m_pNotification;
    CVirtualMemory* m_pOnlineStore;
    std::atomic<bool> m_consistent{false};
    std::atomic<bool> m_abort{false};
    // Set when the read loop stopped on a cancel request.
    bool m_stoppedOnAbort = false;
    LONG m_subsetMode = 0;
};
