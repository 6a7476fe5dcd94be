// A text's description: packed ASCII or not, and its length.
#pragma once

#include "parameterdescriptions/parameterdescriptor.h"

class CStringParameterDescriptor final : public CParameterDescriptor {
public:
    CStringParameterDescriptor(LONG mode, LONG parameterId, IParameterAccess* access,
                               const std::wstring& controlData);

    bool IsPackedAscii() const { return m_packedAscii; }
    // -1 when the ControlData gives no decimal length of 0 or more.
    LONG GetStringLength() const { return m_length; }

private:
    void ReadTyped(IXMLDOMNode* controlData) override;

    bool m_packedAscii = false;
    LONG m_length = -1;
};
