// CDownloadService: writes the offline data set into the device, with progress and audit trail.
// No before image: a failed or aborted download leaves the device partly written.
#pragma once

#include "DeviceModel/ServiceEnvironments.h"
#include "DeviceModel/TransferNeighbourInterfaces.h"
#include "DeviceModel/TransferSupport.h"
#include "common/Lock.h"
#include "platform/base/Types.h"

#include <atomic>
#include <string>
#include <vector>

class CVirtualMemory;

class IDownloadService {
public:
    virtual ~IDownloadService() = default;
    // True when the download finished; aborted is set only when an abort request stopped it. Never
    // throws for a failure of the device writes.
    virtual bool PerformDownloadToDevice(bool& aborted) = 0;
    // A duplicate id is written twice.
    virtual void AddParameterId(LONG id) = 0;
    // Takes effect between two writes.
    virtual void Abort(const std::wstring& text) = 0;
    virtual void SetAbortText(const std::wstring& text) = 0;
    // Asks the user before unapplied changes of the offline working copy are dropped; false keeps
    // them (the download should not run).
    virtual bool ConfirmUnappliedData() = 0;
    virtual void PrepareDownload() = 0;
};

// Downloads run on the command worker thread while the DTM object holds the data-set lock; Abort
// and SetAbortText may come from any thread. ConfirmUnappliedData waits for the user's answer on
// the calling thread.
class CDownloadService : public IDownloadService {
public:
    // Nothing is owned. Without an identification service the connected device counts as a wrong one.
    CDownloadService(const CUpDownLoadEnvironment& environment, const CTransferNeighbours& neighbours);
    CDownloadService(const CDownloadService&) = delete;
    CDownloadService& operator=(const CDownloadService&) = delete;

    bool PerformDownloadToDevice(bool& aborted) override;
    void AddParameterId(LONG id) override { m_parameterIds.push_back(id); }
    void Abort(const std::wstring& text) override;
    void SetAbortText(const std::wstring& text) override;
    bool ConfirmUnappliedData() override;
    void PrepareDownload() override {}

    const std::vector<LONG>& GetParameterIds() const { return m_parameterIds; }
    std::wstring GetAbortText() const;

private:
    // Stops without writing on an abort request; throws at the first parameter that cannot be
    // written.
    void DownloadParameters();
    void Progress(USHORT percent) const;

    std::vector<LONG> m_parameterIds;
    ICommunication* m_pCommunication;
    ICommonServices* m_pCommonServices;
    std::atomic<bool> m_abort{false};
    CTransferNeighbours m_neighbours;
    mutable CLock m_abortTextLock;
    std::wstring m_abortText DTM_GUARDED_BY(m_abortTextLock);
    CParameters* m_pParameters;
    IIdentificationService* m_pIdentification;
    IDTMStatus* m_pStatus;
    CTransferSupport m_support;
};
