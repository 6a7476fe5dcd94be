#include "userinterface/choicelist.h"

CChoice::CChoice(const std::wstring& caption, const std::wstring& value, int datum)
    : m_datum(datum), m_caption(caption), m_value(value) {}

CChoice::CChoice(bool empty) : m_empty(empty) {}

CChoice::CChoice(const std::wstring& caption) : m_caption(caption) {}

bool CChoice::operator==(const CChoice& other) const {
    return m_value == other.m_value && m_caption == other.m_caption;
}

CChoiceList::CChoiceList(const CChoiceList& other) {
    Assign(other);
}

CChoiceList& CChoiceList::operator=(const CChoiceList& other) {
    Assign(other);
    return *this;
}

void CChoiceList::Assign(const CChoiceList& other) {
    // Emptying first would lose the choices of a list assigned to itself.
    if (&other == this)
        return;
    DeleteAll();
    m_selected = other.m_selected;
    for (const auto& choice : other.m_choices)
        m_choices.push_back(std::make_unique<CChoice>(*choice));
}

bool CChoiceList::operator==(const CChoiceList& other) const {
    if (GetCount() != other.GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i) != other.GetAt(i))
            return false;
    return true;
}

int CChoiceList::Add(const CChoice& choice) {
    m_choices.push_back(std::make_unique<CChoice>(choice));
    return GetCount() - 1;
}

const CChoice& CChoiceList::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return m_placeholder;
    return *m_choices[static_cast<size_t>(index)];
}

void CChoiceList::SetSelectedIndex(int index) {
    if (index < GetCount())
        m_selected = index;
}

int CChoiceList::Find(const std::wstring& value) {
    m_selected = IndexOfValue(value);
    return m_selected;
}

int CChoiceList::IndexOfValue(const std::wstring& value) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_choices[static_cast<size_t>(i)]->GetValue() == value)
            return i;
    return -1;
}
