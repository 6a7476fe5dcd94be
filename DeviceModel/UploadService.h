// The upload services: read the device's values into the offline data set, with progress, audit
// trail and a before image that comes back when the upload fails or is aborted.
#pragma once

#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/CommandIdentifier.h"
#include "DeviceModel/ServiceEnvironments.h"
#include "DeviceModel/TransferNeighbourInterfaces.h"
#include "DeviceModel/TransferSupport.h"
#include "common/Lock.h"
#include "platform/base/Types.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CVirtualMemory;

class IUploadService {
public:
    virtual ~IUploadService() = default;
    // True when the upload finished; aborted is set only when an abort request stopped it. Never
    // throws for a failure of the device reads.
    virtual bool PerformUploadFromDevice(bool& aborted) = 0;
    // A duplicate id is read twice.
    virtual void AddParameterId(LONG id) = 0;
    // Takes effect between two reads.
    virtual void Abort(const std::wstring& text) = 0;
    virtual void SetAbortText(const std::wstring& text) = 0;
    // Drops pending changes of the offline working copy; always true.
    virtual bool DiscardUnappliedData() = 0;
    virtual void PrepareUpload() = 0;
};

// The generic service. Uploads run on the command worker thread while the DTM object holds the
// data-set lock; Abort and SetAbortText may come from any thread.
class CUploadService : public IUploadService {
public:
    // Nothing is owned. Without an identification service the connected device counts as a wrong one.
    CUploadService(const CUpDownLoadEnvironment& environment, const CTransferNeighbours& neighbours);
    CUploadService(const CUploadService&) = delete;
    CUploadService& operator=(const CUploadService&) = delete;

    bool PerformUploadFromDevice(bool& aborted) override;
    void AddParameterId(LONG id) override { m_parameterIds.push_back(id); }
    void Abort(const std::wstring& text) override;
    void SetAbortText(const std::wstring& text) override;
    bool DiscardUnappliedData() override;
    void PrepareUpload() override {}

    const std::vector<LONG>& GetParameterIds() const { return m_parameterIds; }
    std::wstring GetAbortText() const;

protected:
    // The run's frame without the reading itself. readLists reads everything and throws on failure.
    template <class ReadLists>
    bool RunUpload(bool& aborted, const std::wstring& location, bool runUpdaters, bool logFailure,
                   ReadLists readLists);
    // Reads the parameter list with the given total for the percentages; stops without reading on
    // an abort request.
    void ReadParameterList(ULONG total, const std::wstring& location);
    void Progress(USHORT percent) const;
    // False when the store has no buffer administration (nothing was copied).
    bool TakeBeforeImage(CVirtualMemory* store);
    void ApplyBeforeImage(CVirtualMemory* store);

    std::vector<LONG> m_parameterIds;
    ICommonServices* m_pCommonServices;
    ICommunication* m_pCommunication;
    std::atomic<bool> m_abort{false};
    CTransferNeighbours m_neighbours;
    mutable CLock m_abortTextLock;
    std::wstring m_abortText DTM_GUARDED_BY(m_abortTextLock);
    CParameters* m_pParameters;
    CBinaryBuffer m_beforeImage;
    IIdentificationService* m_pIdentification;
    IDTMStatus* m_pStatus;
    CTransferSupport m_support;
};

// The HART device model's service: the parameter list, then the list of extra read commands, with
// one progress scale over both.
class CHartUploadService : public CUploadService {
public:
    using CUploadService::CUploadService;

    bool PerformUploadFromDevice(bool& aborted) override;

    // The extra read commands executed after the parameter list. Nothing in the device layer adds
    // any today, so the list stays empty.
    void ProcessParameterList(ULONG parameterCount, ULONG total);
    void ProcessCommandList(ULONG commandCount, ULONG total);

private:
    std::vector<std::unique_ptr<CCommandIdentifier>> m_commands;
};
