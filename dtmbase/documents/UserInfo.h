// CUserInfo: the frame's user information document and the three questions asked of it.
#pragma once

#include "DeviceModel/UserInfoInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>

// Used on the frame's apartment thread; no lock. Only LoadFromXML changes the document.
class CUserInfo : public IUserInfo {
public:
    CUserInfo() = default;
    CUserInfo(const CUserInfo&) = delete;
    CUserInfo& operator=(const CUserInfo&) = delete;
    ~CUserInfo() override = default;

    // Validates the text against the FDT schemas. A text that does not load, or a document that
    // does not use the user information namespace, fails with 526 and the previous document stays:
    // the level it reads gates parameter writes.
    void LoadFromXML(const std::wstring& xml);
    // The first "userLevel" of the document in document order; 0 without a document.
    LONG GetUserLevel() override;
    // True only for the text "1"; 528 without a document.
    bool IsAdministrator() override;
    bool IsOEMService() override;

private:
    bool IsFlagSet(const wchar_t* operation, const wchar_t* query);

    CComPtr<IXMLDOMDocument2> m_document;
};
