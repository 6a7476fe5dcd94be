// Quiet stand-ins for the DTM base interfaces: every operation does nothing and answers its
// default. Doubles derive from them and override what they record.
#pragma once

#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/DTMBaseInterfaces.h"

#include <string>

class CNullDTMNotification : public IDTMNotification {
public:
    void SignalParameterChanged() override {}
    bool SignalSaveRequest() override { return false; }
    void SignalFunctionChanged() override {}
    void SignalFunctionFinished(const std::wstring&, bool) override {}
    void SingalApplicationClosed(const std::wstring&) override {}
    void SignalPreparedToRelease() override {}
    void SignalScanResponse(const std::wstring&, const std::wstring&) override {}
    void SignalError(const std::wstring&) override {}
    void SignalOnlineStateChanged(bool) override {}
    void SignalPreparedToReleaseCommunication() override {}
    void SignalProgress(const std::wstring&, SHORT, bool) override {}
    void SignalUploadFinished(const std::wstring&, bool) override {}
    void SignalDownloadFinished(const std::wstring&, bool) override {}
    void SignalPrint(LONG, bool) override {}
    bool SignalAuditTrailTransaction(bool) override { return false; }
    void SignalAuditTrailEvent(const std::wstring&) override {}
    void SignalExplorerMethod1(const std::wstring&, const std::wstring&) override {}
    void SignalExplorerMethod4(const std::wstring&, const std::wstring&) override {}
    void SignalExplorerMethod3(const std::wstring&, const std::wstring&) override {}
};

class CNullDTMStatus : public IDTMStatus {
public:
    void SetState(LONG, bool, const std::wstring&) override {}
    void SetDataSetState(LONG) override {}
    void SetIsCommunicating(bool) override {}
    LONG GetState() override { return 0; }
    LONG GetDataSetState() override { return 0; }
    void VerifyOutgoingCondition(LONG) override {}
    void VerifyCondition(LONG) override {}
    bool IsBusy() override { return false; }
    void SetBusy(bool) override {}
    std::wstring GetTag() override { return {}; }
    std::wstring GetSystemTag() override { return {}; }
    std::wstring GetVersionInfo() override { return {}; }
    bool IsPrivateDialogEnabled() override { return false; }
    void CanOpenPrivateDialog(bool) override {}
    LONG GetFdtVersion() override { return 0; }
    std::wstring GetSystemGuiLabel() override { return {}; }
    void SetSystemGuiLabel(const std::wstring&) override {}
    void SetModifiedInDevice(bool) override {}
    bool IsModifiedInDevice() override { return false; }
    std::wstring GetLanguageId() override { return {}; }
};

// A DTM base object with nothing behind it but its own quiet notification and a folder.
class CNullDTMBase : public IDTMBase, public CNullDTMNotification {
public:
    CDTMBase* GetDTMObject() override { return nullptr; }
    IUIManager* GetUIManager() override { return nullptr; }
    CFunctionManager* GetFunctionManager() override { return nullptr; }
    CDeviceType* GetDeviceType() override { return nullptr; }
    CPersistenceManager* GetPersistenceManager() override { return nullptr; }
    IContainerServices* GetContainerServices() override { return nullptr; }
    IDTMStatus* GetStatus() override { return nullptr; }
    IDTMNotification* GetNotification() override { return this; }
    std::wstring GetDTMFolder() override { return L"/dtm/"; }
    IUserDialog* GetUserDialog() override { return nullptr; }
    IDataSetPersistence* GetDataSetPersistence() override { return nullptr; }
    IAuditFunctionEventBuilder* GetAuditFunctionEventBuilder() override { return nullptr; }
    IAuditTrailEventBuilder* GetAuditTrailEventBuilder() override { return nullptr; }
    IChannelAdministration* GetChannelAdministration() override { return nullptr; }
    IDTMSession* GetSession() override { return nullptr; }
    IDeviceTypeVersion* GetDeviceTypeVersion() override { return nullptr; }
    IFunctionCatalog* GetFunctionCatalog() override { return nullptr; }
    IDocumentationBuilderFactory* GetDocumentationBuilders() override { return nullptr; }
};
