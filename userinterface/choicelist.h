// The entries of a selection control: what the user sees and the value that goes back to the DTM.
#pragma once

#include <memory>
#include <string>
#include <vector>

// One entry: caption, value and a datum that travels with it. The empty flag marks the placeholder
// that stands for "no choice". A plain value type; user-interface thread.
class CChoice {
public:
    CChoice(const std::wstring& caption, const std::wstring& value, int datum);
    explicit CChoice(bool empty = false);
    explicit CChoice(const std::wstring& caption);
    // Keeps a caption literal from choosing the bool form.
    explicit CChoice(const wchar_t* caption) : CChoice(std::wstring(caption ? caption : L"")) {}

    // Caption and value decide; datum and the empty flag do not.
    bool operator==(const CChoice& other) const;
    bool operator!=(const CChoice& other) const { return !(*this == other); }

    bool IsEmpty() const { return m_empty; }
    int GetDatum() const { return m_datum; }
    std::wstring GetCaption() const { return m_caption; }
    std::wstring GetValue() const { return m_value; }
    void SetCaption(const std::wstring& caption) { m_caption = caption; }
    void SetValue(const std::wstring& value) { m_value = value; }

private:
    int m_datum = 0;
    std::wstring m_caption;
    std::wstring m_value;
    bool m_empty = false;
};

// The ordered choices of one control and the selected index (-1: none). The list does not keep the
// index in range: an index outside the list reads as the list's own empty placeholder, never as a
// missing entry. Copies are deep and carry the selected index. User-interface thread.
class CChoiceList {
public:
    CChoiceList() = default;
    CChoiceList(const CChoiceList& other);
    CChoiceList& operator=(const CChoiceList& other);

    void Assign(const CChoiceList& other);
    // Same choices in the same order; the selected indexes are not compared.
    bool operator==(const CChoiceList& other) const;
    bool operator!=(const CChoiceList& other) const { return !(*this == other); }

    // Appends a copy and answers its index; the selection stays.
    int Add(const CChoice& choice);
    const CChoice& GetAt(int index) const;
    int GetCount() const { return static_cast<int>(m_choices.size()); }
    // Empties the list; the selected index stays as it was.
    void DeleteAll() { m_choices.clear(); }

    int GetSelectedIndex() const { return m_selected; }
    // Taken when below the count (so any negative index too).
    void SetSelectedIndex(int index);
    const CChoice& GetSelectedChoice() const { return GetAt(m_selected); }

    // Selects the first choice of that value and answers its index; none clears the selection to -1.
    int Find(const std::wstring& value);
    // The index of the first choice of that value, or -1; the selection stays.
    int IndexOfValue(const std::wstring& value) const;

private:
    std::vector<std::unique_ptr<CChoice>> m_choices;
    int m_selected = -1;
    CChoice m_placeholder{true};
};
