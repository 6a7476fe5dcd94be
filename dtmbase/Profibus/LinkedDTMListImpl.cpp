#include "dtmbase/Profibus/LinkedDTMListImpl.h"

#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/ExceptionGuards.h"
#include "common/XMLUtilities.h"
#include "dtmbase/Profibus/BusInformationFactory.h"
#include "dtmbase/communication/ContainerServices.h"
#include "dtmbase/communication/DTMProxy.h"
#include "dtmbase/documents/DTMParameterDocumentImpl.h"

bool CLinkedDTMImpl::Initialize(const std::wstring& systemTag,
                                std::unique_ptr<CBusInformation> busInformation,
                                IContainerServices* containerServices) {
    m_systemTag = systemTag;
    m_busInformation = std::move(busInformation);
    m_containerServices = containerServices;
    return Update();
}

bool CLinkedDTMImpl::Update() {
    try {
        CDTMProxy proxy(m_containerServices, m_systemTag);
        CDTMParameterDocumentImpl document;
        proxy.GetBusInformation(document);
        CComPtr<IXMLDOMDocument> dom = document.GetDocument();
        m_tag = CXMLUtilities::GetNodeValue(dom, L"//DtmDevice/@fdt:tag", false);
        m_deviceTypeName =
            CXMLUtilities::GetNodeValue(dom, L"//fdt:DtmDeviceType/fdt:VersionInformation/@name", false);
        document.GetBusInformation(*m_busInformation);
        return true;
    }
    DTM_CATCH_AND_LOG(L"")
    return false;
}

void CLinkedDTMImpl::SetBusInformation(const std::wstring& xml) {
    CDTMProxy proxy(m_containerServices, m_systemTag);
    std::unique_ptr<CBusInformation> copy = m_busInformation->Clone();
    copy->Parse(xml);
    proxy.SetBusInformation(*copy);
    Update();
}

std::wstring CLinkedDTMImpl::GetBusInformation() {
    return m_busInformation->GetXML();
}

CLinkedDTM* CLinkedDTMListImpl::GetAt(size_t index) {
    if (index >= m_items.size())
        throw CBaseException(DTM_LOCATION(L"CLinkedDTMListImpl::GetAt"), ERR_INVALID_INDEX, L"");
    return m_items[index].get();
}

void CLinkedDTMListImpl::Refresh(const std::wstring& parentSystemTag, const std::wstring& protocolId,
                                 const std::wstring& busCategory) {
    if (!m_containerServices)
        throw CBaseException(DTM_LOCATION(L"CLinkedDTMListImpl::Refresh"), ERR_CLASS_NOT_INITIALIZED, L"");
    Clear();
    std::vector<std::wstring> systemTags;
    m_containerServices->GetLinkedDTMs(parentSystemTag, protocolId, systemTags);
    for (const std::wstring& systemTag : systemTags) {
        auto item = std::make_unique<CLinkedDTMImpl>();
        std::unique_ptr<CBusInformation> busInformation = CreateBusInformation(busCategory);
        if (!busInformation)
            throw CBaseException(DTM_LOCATION(L"CLinkedDTMListImpl::Refresh"), ERR_PROTOCOL_NOT_SUPPORTED,
                                 busCategory);
        if (item->Initialize(systemTag, std::move(busInformation), m_containerServices))
            m_items.push_back(std::move(item));
    }
}
