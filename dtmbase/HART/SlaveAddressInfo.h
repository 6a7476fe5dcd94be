// CSlaveAddressInfo: the HART bus information, the device's polling address (SlaveAddress).
#pragma once

#include "dtmbase/documents/BusInformation.h"
#include "platform/base/Types.h"

#include <string>

class CSlaveAddressInfo : public CBusInformation {
public:
    CSlaveAddressInfo() = default;

    // The stored text as an unsigned byte: 550 "Input is empty", "Input format is not valid" or
    // "Value is out of range".
    BYTE GetSlaveAddress() const;
    // Marks the object modified only when the decimal text differs from the stored one.
    void SetSlaveAddress(LONG address);

    // The slave address must be an unsigned decimal number (it may exceed a byte) or empty; no
    // SlaveAddress element leaves every field empty. Either way there is no address, and GetXML writes
    // it as an empty one, which parses back the same.
    void Parse(const std::wstring& text) override;
    std::wstring GetXML() const override;
    bool IsEqual(const CBusInformation& other) const override;
    std::unique_ptr<CBusInformation> Clone() const override;
    CComPtr<IXMLDOMNode> GetClonedNode() const override;

private:
    std::wstring m_slaveAddress;
    std::wstring m_readAccess;
    std::wstring m_writeAccess;
};
