#include "dtmbase/HART/SlaveAddressInfo.h"

#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/XMLComHelpers.h"
#include "common/XMLUtilities.h"

BYTE CSlaveAddressInfo::GetSlaveAddress() const {
    try {
        return CConversions::to_byte(m_slaveAddress);
    }
    DTM_CATCH_AND_CONVERT(L"CSlaveAddressInfo::GetSlaveAddress")
}

void CSlaveAddressInfo::SetSlaveAddress(LONG address) {
    std::wstring text = CConversions::to_string(static_cast<int>(address));
    if (text != m_slaveAddress) {
        m_slaveAddress = std::move(text);
        SetModified();
    }
}

void CSlaveAddressInfo::Parse(const std::wstring& text) {
    try {
        m_slaveAddress.clear();
        m_readAccess.clear();
        m_writeAccess.clear();
        CComPtr<IXMLDOMDocument2> document = LoadText(text);
        if (!xmlcom::SelectSingleNode(document, L"//BusInformation/SlaveAddress"))
            return;
        m_slaveAddress =
            CXMLUtilities::GetNodeValue(document, L"//BusInformation/SlaveAddress/@slaveAddress", true);
        // Empty is how a data set without an address has always been saved: it must load again.
        if (!m_slaveAddress.empty())
            CConversions::to_ulong(m_slaveAddress);
        m_readAccess =
            CXMLUtilities::GetNodeValue(document, L"//BusInformation/SlaveAddress/@fdt:readAccess", false);
        m_writeAccess =
            CXMLUtilities::GetNodeValue(document, L"//BusInformation/SlaveAddress/@fdt:writeAccess", false);
    }
    DTM_CATCH_AND_CONVERT(L"CSlaveAddressInfo::Parse")
}

std::wstring CSlaveAddressInfo::GetXML() const {
    return WriteElement(L"SlaveAddress", {{L"slaveAddress", m_slaveAddress}}, m_readAccess, m_writeAccess);
}

bool CSlaveAddressInfo::IsEqual(const CBusInformation& other) const {
    try {
        return m_slaveAddress == dynamic_cast<const CSlaveAddressInfo&>(other).m_slaveAddress;
    }
    DTM_CATCH_AND_LOG(L"CSlaveAddressInfo::IsEqual")
    return false;
}

std::unique_ptr<CBusInformation> CSlaveAddressInfo::Clone() const {
    auto copy = std::make_unique<CSlaveAddressInfo>();
    copy->m_slaveAddress = m_slaveAddress;
    copy->m_readAccess = m_readAccess;
    copy->m_writeAccess = m_writeAccess;
    return copy;
}

CComPtr<IXMLDOMNode> CSlaveAddressInfo::GetClonedNode() const {
    try {
        return ClonedNodeOf(GetXML());
    }
    DTM_CATCH_AND_CONVERT(L"CSlaveAddressInfo::GetClonedNode")
}
