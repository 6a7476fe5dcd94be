// CUIServiceBase: every UI service operation but the two layout operations: view data, single
// parameter descriptions, value writes and edit actions.
#pragma once

#include "DeviceModel/DescriptionServiceInterfaces.h"

#include <memory>
#include <string>

class CCommunicationService;
class CParameterDescriptionBuilder;
class CParameters;
class CViewBuilder;
class CVirtualMemory;
class IAuditService;
class ICommonServices;
class IDTMBase;
class IDocumentationService;
class IOperations;

// Views, descriptions and value writes run on the frame's apartment thread, the list form of the
// pre-edit actions and the post-edit action on the command worker thread. Value writes hold the
// registry's lock with their audit event; the builders keep the store of the last request.
class CUIServiceBase : public IUIService {
public:
    CUIServiceBase(CParameters* parameters, CCommunicationService* communication,
                   ICommonServices* commonServices, IDocumentationService* documentation, IDTMBase* dtmBase,
                   IAuditService* auditService, IOperations* operations);
    ~CUIServiceBase() override;

    std::wstring GetViewData(LONG storeId, const std::wstring& listOfControls) override;
    std::wstring GetViewData(IUserInfo* user, const std::wstring& progId, LONG storeId, LONG menuId) override;
    std::wstring GetParameterDescription(LONG storeId, LONG parameterId, LONG* parameterType) override;
    std::wstring GetParameterDescription(LONG storeId, LONG parameterId) override;
    std::wstring SetEngineeringValue(LONG storeId, LONG parameterId, const std::wstring& value) override;
    void SetParameterDescriptionBuilder(IParameterDescriptionBuilder* builder) override;
    void ExecutePreEditActions(LONG storeId, const std::wstring& layout, LONG viewId) override;
    void ExecutePreEditActions(LONG storeId, const std::wstring& listOfControls) override;
    void ExecutePostEditAction(LONG storeId, LONG parameterId) override;
    void SetBrandingManager(CBrandingManager* brandingManager) override {
        m_pBrandingManager = brandingManager;
    }
    void SetValidityPeriod(ULONG seconds) override;

protected:
    // Logs through the device-model logger at error level, when there is one.
    void LogError(const std::wstring& message, const std::wstring& details = std::wstring());
    CVirtualMemory* SelectStore(LONG storeId);
    // Drops both builders: the service answers empty documents from then on.
    void DropBuilders();
    void RunPreEditAction(CVirtualMemory* store, const std::wstring& tag);

    CParameters* m_pParameters;
    std::unique_ptr<CViewBuilder> m_viewBuilder;
    std::unique_ptr<IParameterDescriptionBuilder> m_descriptionBuilder;
    CCommunicationService* m_pCommunication;
    ICommonServices* m_pCommonServices;
    IDocumentationService* m_pDocumentation;
    IDTMBase* m_pDTMBase;
    IAuditService* m_pAuditService;
    IOperations* m_pOperations;
    CBrandingManager* m_pBrandingManager = nullptr;
};
