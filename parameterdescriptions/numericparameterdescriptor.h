// A number's description: its range as the DTM wrote it.
#pragma once

#include "parameterdescriptions/parameterdescriptor.h"

class CNumericParameterDescriptor final : public CParameterDescriptor {
public:
    CNumericParameterDescriptor(LONG mode, LONG parameterId, IParameterAccess* access,
                                const std::wstring& controlData);

    // Texts, converted by nobody here; both empty when either cannot be read.
    const std::wstring& GetMin() const { return m_min; }
    const std::wstring& GetMax() const { return m_max; }
    // The value's size by its value type; -1 for a type that is no fixed-size number.
    int GetByteSize() const;

private:
    void ReadTyped(IXMLDOMNode* controlData) override;

    std::wstring m_min, m_max;
};
