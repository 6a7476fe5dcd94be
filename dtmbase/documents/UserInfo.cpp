#include "dtmbase/documents/UserInfo.h"

#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/ExceptionGuards.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "fdtenums/FdtEnums.h"

namespace {
const wchar_t kUserInformationNamespace[] = L"x-schema:FDTUserInformationSchema.xml";
}

void CUserInfo::LoadFromXML(const std::wstring& xml) {
    try {
        CXMLLoader& loader = GetXMLLoader();
        CComPtr<IXMLDOMDocument2> document = loader.LoadFromString(xml, true, GetFdtCommonNamespaceManager());
        loader.CheckNamespace(document, kUserInformationNamespace);
        m_document = document;
    }
    DTM_CATCH_AND_CONVERT(L"CUserInfo::LoadFromXML")
}

LONG CUserInfo::GetUserLevel() {
    if (!m_document)
        return 0;
    int level = 0;
    fdtenums::StringToUserLevel(CXMLUtilities::GetNodeValue(m_document, L"//@userLevel", false), level);
    return level;
}

bool CUserInfo::IsAdministrator() {
    return IsFlagSet(L"CUserInfo::IsAdministrator", L"//@administrator");
}

bool CUserInfo::IsOEMService() {
    return IsFlagSet(L"CUserInfo::IsOEMService", L"//@oemService");
}

bool CUserInfo::IsFlagSet(const wchar_t* operation, const wchar_t* query) {
    if (!m_document)
        throw CBaseException(DTM_LOCATION(operation), ERR_CLASS_NOT_INITIALIZED, L"");
    return CXMLUtilities::GetNodeValue(m_document, query, false) == L"1";
}
