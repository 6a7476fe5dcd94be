// An enumeration's description: its choices in the DTM's order, with captions and tooltips by tag.
#pragma once

#include "parameterdescriptions/parameterdescriptor.h"
#include "parameterdescriptions/taggedtexts.h"

// A choice's text is its caption.
using ParameterChoice = TaggedText;

// A choice whose tag is no unsigned 32-bit decimal number ends the choices without a word: the
// ones before it stay.
class CEnumParameterDescriptor final : public CParameterDescriptor {
public:
    CEnumParameterDescriptor(LONG mode, LONG parameterId, IParameterAccess* access,
                             const std::wstring& controlData);

    // Empty for a tag without a choice.
    std::wstring GetCaption(ULONG tag) const { return m_choices.TextOf(tag); }
    std::wstring GetChoiceToolTip(ULONG tag) const { return m_choices.ToolTipOf(tag); }
    // A tag given twice: both choices in the list, the later texts in the maps.
    const std::map<ULONG, std::wstring>& GetCaptions() const { return m_choices.Texts(); }
    const std::map<ULONG, std::wstring>& GetChoiceToolTips() const { return m_choices.ToolTips(); }
    const std::vector<ParameterChoice>& GetChoices() const { return m_choices.Entries(); }
    size_t GetChoiceCount() const { return GetChoices().size(); }
    // The first choice whose tag is the value, else 0; a value that is no number throws the
    // conversion's error when there are choices.
    size_t GetSelectedIndex() const;
    // The text given at construction.
    std::wstring GetControlData() const { return m_controlData; }

private:
    void Read(IXMLDOMNode* document) override;
    void ReadTyped(IXMLDOMNode* controlData) override;

    CTaggedTexts m_choices;
    std::wstring m_controlData;
};
