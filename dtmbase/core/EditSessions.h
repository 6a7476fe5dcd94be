// CEditSessions: the user controls' edit sessions and edit actions. Owns nothing of its own: what
// it decides goes into the command queue as kind 3, the reads through the model's communication
// optimizer. The entry points run on the frame's apartment thread, decide what they can at once and
// queue the rest, none waiting for the worker; the executors run on the command worker thread.
// No lock of its own: the queue and the optimizer guard themselves. Mode 1 is the offline data set,
// 0 and 2 the online one.
#pragma once

#include "dtmbase/core/CoreInterfaces.h"

class CEditSessions {
public:
    CEditSessions(ICoreContext& context, ICommandQueue& queue, IDeviceIdentity& identity,
                  IEditActionHost& host);

    // IParameterAccess
    HRESULT _ExecutePreEditAction(LONG mode, BSTR control, LONG parameterId, VARIANT_BOOL front,
                                  VARIANT_BOOL* result);
    HRESULT _ExecutePostEditAction(LONG mode, BSTR control, LONG parameterId, VARIANT_BOOL front,
                                   VARIANT_BOOL* result);
    HRESULT _CancelPreEditAction(BSTR control, VARIANT_BOOL allControls, VARIANT_BOOL* result);
    HRESULT _CancelPostEditAction(BSTR control, VARIANT_BOOL allControls, VARIANT_BOOL* result);
    HRESULT _ManageEditSession(LONG mode, LONG action, BSTR data, VARIANT_BOOL* result);

    static bool IsOnlineMode(LONG mode);
    // The executor of kind 3; swallows every failure.
    void ExecuteEditAction(CommandRequest* request);
    // The online part of an action; false when the device is not confirmed.
    bool ExecuteManageEditSessionFromOnlineView(LONG action, const std::wstring& text);
    void RunPreEditActions(LONG mode, const std::wstring& listOfControls);
    void RunPostEditActions(LONG mode, ULONG parameterId);
    void ApplyOfflineEditSession(LONG mode);
    void DiscardEditSession(LONG mode);

private:
    // Queues a read unless its command is already pending; true also when nothing was needed.
    bool QueueRead(std::unique_ptr<CommandRequest> request, ULONG parameterId, bool front);
    HRESULT QueueControlEditAction(LONG action, LONG mode, BSTR control, LONG parameterId, VARIANT_BOOL front,
                                   VARIANT_BOOL* result);
    HRESULT CancelEditActions(LONG action, BSTR control, VARIANT_BOOL allControls, VARIANT_BOOL* result);
    bool ViewHasPreEditActions(LONG mode, const std::wstring& listOfControls);
    bool ParameterHasPostEditActions(LONG mode, LONG parameterId);
    bool AnnounceAndQueueEditActions(std::unique_ptr<CommandRequest> request);
    bool ExpectedDeviceConnected();
    void RequestPrinting(const std::wstring& functionId);
    void RegisterUserDocumentation(const std::wstring& userDocumentation);

    ICoreContext& m_context;
    ICommandQueue& m_queue;
    IDeviceIdentity& m_identity;
    IEditActionHost& m_host;
};
