// CUIService: the UI service whose layouts come from the UI layout file.
#pragma once

#include "DeviceModel/Descriptions/UIServiceBase.h"

#include <memory>
#include <string>

class ILayoutBuilder;

// A layout file that does not load leaves the service without builders: it reports the failure
// to the frame once, then answers empty documents while value writes and edit actions still work.
class CUIService : public CUIServiceBase {
public:
    CUIService(CParameters* parameters, CCommunicationService* communication, ICommonServices* commonServices,
               IDocumentationService* documentation, IDTMBase* dtmBase, IAuditService* auditService,
               IOperations* operations, const std::wstring& layoutFilePath);
    ~CUIService() override;

    // The user information is not read.
    std::wstring GetLayoutDescription(IUserInfo* user, const std::wstring& progId, LONG storeId) override;
    // The layout file has no menus: always the empty element.
    std::wstring GetMenuLayoutDescription(IUserInfo* user, const std::wstring& progId, LONG storeId,
                                          LONG menuId) override;

private:
    std::unique_ptr<ILayoutBuilder> m_layoutBuilder;
};
