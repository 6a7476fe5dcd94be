#include "DeviceModel/Descriptions/UIService.h"

#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/Descriptions/LayoutBuilder.h"
#include "DeviceModel/Parameters.h"
#include "common/BaseException.h"
#include "common/Services.h"
#include "platform/base/Text.h"

#include <exception>

CUIService::CUIService(CParameters* parameters, CCommunicationService* communication,
                       ICommonServices* commonServices, IDocumentationService* documentation,
                       IDTMBase* dtmBase, IAuditService* auditService, IOperations* operations,
                       const std::wstring& layoutFilePath)
    : CUIServiceBase(parameters, communication, commonServices, documentation, dtmBase, auditService,
                     operations),
      m_layoutBuilder(std::make_unique<CLayoutBuilder>()) {
    bool failed = false;
    try {
        m_layoutBuilder->Initialize(layoutFilePath);
    } catch (const CBaseException& e) {
        LogError(e.GetDescription(), e.GetMessage());
        failed = true;
    } catch (const std::exception& e) {
        LogError(text::FromAnsi(e.what()));
        failed = true;
    } catch (...) {
        LogError(L"Unknown error in UI Service Constructor");
        failed = true;
    }
    if (!failed)
        return;
    if (IDTMNotification* notification = m_pDTMBase ? m_pDTMBase->GetNotification() : nullptr)
        notification->SignalError(L"Error Loading UI Description! DTM's User Interfaces won't work!");
    DropBuilders();
    m_layoutBuilder.reset();
}

CUIService::~CUIService() = default;

std::wstring CUIService::GetLayoutDescription(IUserInfo*, const std::wstring& progId, LONG storeId) {
    if (!m_layoutBuilder) {
        LogError(L"Error in CUIService::GetLayoutDescription - there is no layout builder available");
        return L"<UILayoutDescription />";
    }
    m_layoutBuilder->SetVirtualMemory(m_pParameters ? m_pParameters->GetStore(storeId) : nullptr);
    return m_layoutBuilder->GetLayoutDescription(progId);
}

std::wstring CUIService::GetMenuLayoutDescription(IUserInfo*, const std::wstring&, LONG, LONG) {
    return L"<UILayoutDescription />";
}
