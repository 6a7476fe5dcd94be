#include "dtmbase/Profibus/MasterSlaveBusInfo.h"

#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/XMLComHelpers.h"
#include "common/XMLUtilities.h"

void CMasterSlaveBusInfo::Parse(const std::wstring& text) {
    try {
        m_busAddress.clear();
        m_busMasterConfigurationPart.clear();
        m_readAccess.clear();
        m_writeAccess.clear();
        CComPtr<IXMLDOMDocument2> document = LoadText(text);
        if (!xmlcom::SelectSingleNode(document, L"//BusInformation"))
            return;
        m_busAddress =
            CXMLUtilities::GetNodeValue(document, L"//BusInformation/MasterSlaveBus/@busAddress", true);
        CConversions::to_ulong(m_busAddress);
        m_busMasterConfigurationPart = CXMLUtilities::GetNodeValue(
            document, L"//BusInformation/MasterSlaveBus/@busMasterConfigurationPart", true);
        m_readAccess =
            CXMLUtilities::GetNodeValue(document, L"//BusInformation/MasterSlaveBus/@fdt:readAccess", false);
        m_writeAccess =
            CXMLUtilities::GetNodeValue(document, L"//BusInformation/MasterSlaveBus/@fdt:writeAccess", false);
    }
    DTM_CATCH_AND_CONVERT(L"CMasterSlaveBusInfo::Parse")
}

std::wstring CMasterSlaveBusInfo::GetXML() const {
    return WriteElement(
        L"MasterSlaveBus",
        {{L"busAddress", m_busAddress}, {L"busMasterConfigurationPart", m_busMasterConfigurationPart}},
        m_readAccess, m_writeAccess);
}

bool CMasterSlaveBusInfo::IsEqual(const CBusInformation& other) const {
    try {
        const auto& bus = dynamic_cast<const CMasterSlaveBusInfo&>(other);
        return m_busAddress == bus.m_busAddress &&
               m_busMasterConfigurationPart == bus.m_busMasterConfigurationPart;
    }
    DTM_CATCH_AND_LOG(L"CMasterSlaveBusInfo::IsEqual")
    return false;
}

std::unique_ptr<CBusInformation> CMasterSlaveBusInfo::Clone() const {
    auto copy = std::make_unique<CMasterSlaveBusInfo>();
    copy->m_busAddress = m_busAddress;
    copy->m_busMasterConfigurationPart = m_busMasterConfigurationPart;
    copy->m_readAccess = m_readAccess;
    copy->m_writeAccess = m_writeAccess;
    return copy;
}

CComPtr<IXMLDOMNode> CMasterSlaveBusInfo::GetClonedNode() const {
    try {
        return ClonedNodeOf(GetXML());
    }
    DTM_CATCH_AND_CONVERT(L"CMasterSlaveBusInfo::GetNode")
}
