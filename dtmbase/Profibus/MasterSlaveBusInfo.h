// CMasterSlaveBusInfo: the master/slave bus information of the PROFIBUS bus category
// (MasterSlaveBus with the bus address and the master's configuration part).
#pragma once

#include "dtmbase/documents/BusInformation.h"

#include <string>

class CMasterSlaveBusInfo : public CBusInformation {
public:
    CMasterSlaveBusInfo() = default;

    // busAddress (an unsigned decimal number) and busMasterConfigurationPart are required once a
    // BusInformation element is there: 558 with the query when one is missing.
    void Parse(const std::wstring& text) override;
    std::wstring GetXML() const override;
    bool IsEqual(const CBusInformation& other) const override;
    std::unique_ptr<CBusInformation> Clone() const override;
    CComPtr<IXMLDOMNode> GetClonedNode() const override;

private:
    std::wstring m_busAddress;
    std::wstring m_busMasterConfigurationPart;
    std::wstring m_readAccess;
    std::wstring m_writeAccess;
};
