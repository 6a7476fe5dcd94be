// The key filter of a numeric field: whether a typed character keeps the text a number of the
// parameter's value type, edit format and range, checked while the user types.
#pragma once

#include <regex>
#include <string>

// A value type sets the expression, the length limit and the bounds; an edit format replaces the
// expression and the length limit; the bounds of the ControlData replace the type's. A later
// setting that is missing keeps the earlier one. Any thread; one owner.
class CNumericInputFilter {
public:
    enum class FormatKind { None = 0, FixedPoint = 10, Decimal = 11, Hexadecimal = 14 };
    enum class ValueClass { None = 0, Floating = 10, Signed = 12, Unsigned = 13 };

    CNumericInputFilter();

    // Names outside the table ("EUInt64", "EFLOAT") change nothing.
    void SetValueType(const std::wstring& name);
    // "%w.pf", "%wd", "%wx" and "%wX" with optional width and precision; any other text changes
    // nothing, and so does a width or precision too large to count.
    void ParseEditFormat(const std::wstring& format);
    // Hexadecimal under a hexadecimal format, else decimal; a text that does not convert raises the
    // conversion error with the bound unchanged.
    void SetMinimum(const std::wstring& text) { m_minimum = Bound(text); }
    void SetMaximum(const std::wstring& text) { m_maximum = Bound(text); }

    // Whether the character typed over the selection [start, end) of the text is let through;
    // control characters always are. Positions past the end count as the end.
    bool Accepts(const std::wstring& text, size_t start, size_t end, wchar_t character) const;
    // What a commit reports: under a hexadecimal format the number in decimal; a text that does
    // not convert as it is, for the validator and the DTM to judge.
    std::wstring CommittedText(const std::wstring& text) const;

    FormatKind GetFormatKind() const { return m_formatKind; }
    ValueClass GetValueClass() const { return m_valueClass; }
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }

private:
    // The characters that pass before the whole text is checked: a leading minus, an exponent.
    bool PassesAtOnce(const std::wstring& rest, wchar_t character) const;
    bool CheckText(const std::wstring& candidate) const;
    bool InRange(const std::wstring& candidate) const;
    double Bound(const std::wstring& text) const;

    FormatKind m_formatKind = FormatKind::None;
    ValueClass m_valueClass = ValueClass::None;
    // Only while no edit format is recognised; 0 refuses every text.
    unsigned m_maxTextLength = 0;
    double m_maximum = 1.7e308;
    double m_minimum = -1.7e308;
    // Limits of the edit format; 0: none.
    unsigned m_width = 0;
    unsigned m_integerDigits = 0;
    unsigned m_decimalDigits = 0;
    // Compiled once for the module; never null.
    const std::wregex* m_expression;
};
