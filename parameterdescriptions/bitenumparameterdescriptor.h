// A bit enumeration's description: its bits in the DTM's order, with labels and tooltips by value.
#pragma once

#include "parameterdescriptions/parameterdescriptor.h"
#include "parameterdescriptions/taggedtexts.h"

// A bit's text is its label, its tag the bit's value.
using ParameterBit = TaggedText;

// A bit whose value is no unsigned 32-bit decimal number ends the parse with the conversion's
// error: a new descriptor is not made, a refreshed one keeps the bits before it.
class CBitEnumParameterDescriptor final : public CParameterDescriptor {
public:
    CBitEnumParameterDescriptor(LONG mode, LONG parameterId, IParameterAccess* access,
                                const std::wstring& controlData);

    size_t GetBitEnumeratorCount() const { return GetBitEnumerators().size(); }
    const std::vector<ParameterBit>& GetBitEnumerators() const { return m_bits.Entries(); }
    // Empty for a value without a bit.
    std::wstring GetBitLabel(ULONG value) const { return m_bits.TextOf(value); }
    std::wstring GetBitToolTip(ULONG value) const { return m_bits.ToolTipOf(value); }
    const std::map<ULONG, std::wstring>& GetBitLabels() const { return m_bits.Texts(); }
    const std::map<ULONG, std::wstring>& GetBitToolTips() const { return m_bits.ToolTips(); }

private:
    void ReadTyped(IXMLDOMNode* controlData) override;

    CTaggedTexts m_bits;
};
