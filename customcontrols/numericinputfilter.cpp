#include "customcontrols/numericinputfilter.h"

#include "common/Conversions.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>

namespace {

using ValueClass = CNumericInputFilter::ValueClass;
using FormatKind = CNumericInputFilter::FormatKind;

// The expressions a text must match; the first group is the integer part (or all digits), the
// second the decimals. Unanchored ones may match part of the text.
enum Expression { kAnyText, kUnsigned, kSigned, kFloat, kDouble, kHexadecimal, kExpressionCount };

const std::wregex& Compiled(Expression expression) {
    static const std::array<std::wregex, kExpressionCount> compiled{
        std::wregex(LR"(\.*)"),
        std::wregex(LR"(^(\d+)$)"),
        std::wregex(LR"(^-?(\d+)$)"),
        std::wregex(LR"(-?(\d+)(?:\.(\d+))?(?:[eE]-?\d?\d)?)"),
        std::wregex(LR"(-?(\d+)(?:\.(\d+))?(?:[eE]-?\d?\d?\d)?)"),
        std::wregex(LR"(^([0-9A-Fa-f]+)$)"),
    };
    return compiled[expression];
}

struct ValueType {
    const wchar_t* name;
    ValueClass valueClass;
    Expression expression;
    unsigned maxTextLength;
    double maximum;
    double minimum;
};

// The unsigned maxima are one above the largest value and the lowest 32-bit value is one above
// the type's: the DTM checks the exact bounds at the write.
constexpr std::array kValueTypes{
    ValueType{L"EUInt8", ValueClass::Unsigned, kUnsigned, 3, 256, 0},
    ValueType{L"EUInt16", ValueClass::Unsigned, kUnsigned, 5, 65536, 0},
    ValueType{L"EUInt24", ValueClass::Unsigned, kUnsigned, 8, 16777216, 0},
    ValueType{L"EUInt32", ValueClass::Unsigned, kUnsigned, 10, 4294967296.0, 0},
    ValueType{L"EInt8", ValueClass::Signed, kSigned, 4, 127, -128},
    ValueType{L"EInt16", ValueClass::Signed, kSigned, 6, 32767, -32768},
    ValueType{L"EInt24", ValueClass::Signed, kSigned, 8, 8388607, -8388608},
    ValueType{L"EInt32", ValueClass::Signed, kSigned, 11, 2147483647, -2147483647},
    ValueType{L"EFloat", ValueClass::Floating, kFloat, 40, 3.4e38, -3.4e38},
    ValueType{L"EDouble", ValueClass::Floating, kDouble, 310, 1.7e308, -1.7e308},
};

// A printf format of a number: its kind, the expression it imposes, and where its limits are.
struct EditFormat {
    const wchar_t* pattern;
    FormatKind kind;
    Expression expression;
};

constexpr std::array kEditFormats{
    EditFormat{LR"(^%(\d*)(?:\.(\d+))?f$)", FormatKind::FixedPoint, kDouble},
    EditFormat{LR"(^%(\d*)d$)", FormatKind::Decimal, kSigned},
    EditFormat{LR"(^%(\d*)[xX]$)", FormatKind::Hexadecimal, kHexadecimal},
};

const std::wregex& FormatPattern(size_t index) {
    static const auto compiled = [] {
        std::array<std::wregex, kEditFormats.size()> patterns;
        for (size_t i = 0; i < kEditFormats.size(); ++i)
            patterns[i] = std::wregex(kEditFormats[i].pattern);
        return patterns;
    }();
    return compiled[index];
}

// None when the format leaves it out. Throws for digits beyond 32 bits.
std::optional<unsigned> Limit(const std::wssub_match& group) {
    if (group.length() == 0)
        return std::nullopt;
    return CConversions::to_uint(group.str(), 10);
}

bool Longer(const std::wssub_match& group, unsigned limit) {
    return limit != 0 && static_cast<size_t>(group.length()) > limit;
}

} // namespace

CNumericInputFilter::CNumericInputFilter() : m_expression(&Compiled(kAnyText)) {}

void CNumericInputFilter::SetValueType(const std::wstring& name) {
    const auto type = std::find_if(kValueTypes.begin(), kValueTypes.end(),
                                   [&name](const ValueType& row) { return name == row.name; });
    if (type == kValueTypes.end())
        return;
    m_valueClass = type->valueClass;
    m_expression = &Compiled(type->expression);
    m_maxTextLength = type->maxTextLength;
    m_maximum = type->maximum;
    m_minimum = type->minimum;
}

void CNumericInputFilter::ParseEditFormat(const std::wstring& format) {
    for (size_t i = 0; i < kEditFormats.size(); ++i) {
        std::wsmatch match;
        if (!std::regex_match(format, match, FormatPattern(i)))
            continue;
        std::optional<unsigned> first, second;
        try {
            first = Limit(match[1]);
            if (match.size() > 2)
                second = Limit(match[2]);
        } catch (const std::exception&) {
            return;
        }
        m_formatKind = kEditFormats[i].kind;
        m_expression = &Compiled(kEditFormats[i].expression);
        if (m_formatKind != FormatKind::FixedPoint) {
            m_width = first.value_or(m_width);
            return;
        }
        m_integerDigits = first.value_or(m_integerDigits);
        m_decimalDigits = second.value_or(m_decimalDigits);
        return;
    }
}

bool CNumericInputFilter::Accepts(const std::wstring& text, size_t start, size_t end,
                                  wchar_t character) const {
    if (character < 32)
        return true;
    start = std::min(start, text.size());
    end = std::clamp(end, start, text.size());
    std::wstring candidate = text.substr(0, start) + text.substr(end);
    if (PassesAtOnce(candidate, character))
        return true;
    candidate.insert(candidate.begin() + static_cast<std::ptrdiff_t>(start), character);
    return CheckText(candidate) && InRange(candidate);
}

bool CNumericInputFilter::PassesAtOnce(const std::wstring& rest, wchar_t character) const {
    if (m_valueClass != ValueClass::Floating && m_valueClass != ValueClass::Signed)
        return false;
    if (rest.empty() && character == L'-')
        return true;
    if (m_valueClass != ValueClass::Floating)
        return false;
    if (rest.find_first_of(L"eE") != std::wstring::npos)
        return character == L'-' && (rest.back() == L'e' || rest.back() == L'E');
    return character == L'e' || character == L'E';
}

bool CNumericInputFilter::CheckText(const std::wstring& candidate) const {
    std::wsmatch match;
    const bool matches = std::regex_search(candidate, match, *m_expression);
    switch (m_formatKind) {
    case FormatKind::None:
        return matches && candidate.size() <= m_maxTextLength;
    case FormatKind::FixedPoint:
        return matches && !Longer(match[1], m_integerDigits) &&
               !(match.size() > 2 && Longer(match[2], m_decimalDigits));
    case FormatKind::Decimal:
    case FormatKind::Hexadecimal:
        return matches && !Longer(match[1], m_width);
    }
    return true;
}

bool CNumericInputFilter::InRange(const std::wstring& candidate) const {
    double value = 0;
    try {
        value = m_formatKind == FormatKind::Hexadecimal ? CConversions::to_uint(candidate, 16)
                                                        : CConversions::to_double(candidate);
    } catch (const std::exception&) {
        return false;
    }
    return value >= m_minimum && value <= m_maximum;
}

double CNumericInputFilter::Bound(const std::wstring& text) const {
    if (m_formatKind == FormatKind::Hexadecimal)
        return CConversions::to_uint(text, 16);
    return CConversions::to_double(text);
}

std::wstring CNumericInputFilter::CommittedText(const std::wstring& text) const {
    if (m_formatKind != FormatKind::Hexadecimal)
        return text;
    try {
        return std::to_wstring(CConversions::to_uint(text, 16));
    } catch (const std::exception&) {
        return text;
    }
}
