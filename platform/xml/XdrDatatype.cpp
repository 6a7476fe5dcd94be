#include "platform/xml/XdrDatatype.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace xml::xdr {
namespace {

constexpr std::array<std::pair<std::string_view, DataType>, 35> kNames{{
    {"string", DataType::String},
    {"number", DataType::Number},
    {"int", DataType::Int},
    {"float", DataType::Float},
    {"fixed.14.4", DataType::Fixed14_4},
    {"boolean", DataType::Boolean},
    {"char", DataType::Char},
    {"date", DataType::Date},
    {"dateTime", DataType::DateTime},
    {"dateTime.tz", DataType::DateTimeTz},
    {"time", DataType::Time},
    {"time.tz", DataType::TimeTz},
    {"i1", DataType::I1},
    {"i2", DataType::I2},
    {"i4", DataType::I4},
    {"i8", DataType::I8},
    {"ui1", DataType::UI1},
    {"ui2", DataType::UI2},
    {"ui4", DataType::UI4},
    {"ui8", DataType::UI8},
    {"r4", DataType::R4},
    {"r8", DataType::R8},
    {"uuid", DataType::Uuid},
    {"bin.hex", DataType::BinHex},
    {"bin.base64", DataType::BinBase64},
    {"uri", DataType::Uri},
    {"id", DataType::Id},
    {"idref", DataType::IdRef},
    {"idrefs", DataType::IdRefs},
    {"entity", DataType::Entity},
    {"entities", DataType::Entities},
    {"nmtoken", DataType::Nmtoken},
    {"nmtokens", DataType::Nmtokens},
    {"notation", DataType::Notation},
    {"enumeration", DataType::Enumeration},
}};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}
bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || IsDigit(static_cast<char>(c)) || c == '-' || c == '.';
}

// Splits at runs of white space; empty pieces are dropped.
std::vector<std::string_view> SplitSpace(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i]))
            ++i;
        size_t start = i;
        while (i < s.size() && !IsSpace(s[i]))
            ++i;
        if (i > start)
            parts.push_back(s.substr(start, i - start));
    }
    return parts;
}

// Reads n digits at s[pos] as a number; false when they are not all digits.
bool ReadDigits(std::string_view s, size_t& pos, size_t n, int& value) {
    if (pos + n > s.size())
        return false;
    value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!IsDigit(s[pos + i]))
            return false;
        value = value * 10 + (s[pos + i] - '0');
    }
    pos += n;
    return true;
}

bool Expect(std::string_view s, size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool ParseDate(std::string_view s, size_t& pos) {
    int year, month, day;
    if (!ReadDigits(s, pos, 4, year) || !Expect(s, pos, '-') || !ReadDigits(s, pos, 2, month) ||
        !Expect(s, pos, '-') || !ReadDigits(s, pos, 2, day))
        return false;
    if (month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

// hh:mm[:ss[.fraction]] when secondsOptional, else hh:mm:ss[.fraction]; fractions up to nanoseconds.
bool ParseTime(std::string_view s, size_t& pos, bool secondsOptional) {
    int hour, minute, second = 0;
    if (!ReadDigits(s, pos, 2, hour) || !Expect(s, pos, ':') || !ReadDigits(s, pos, 2, minute))
        return false;
    if (Expect(s, pos, ':')) {
        if (!ReadDigits(s, pos, 2, second))
            return false;
        if (Expect(s, pos, '.')) {
            size_t start = pos;
            while (pos < s.size() && IsDigit(s[pos]))
                ++pos;
            if (pos == start || pos - start > 9)
                return false;
        }
    } else if (!secondsOptional) {
        return false;
    }
    return hour <= 23 && minute <= 59 && second <= 59;
}

bool ParseZone(std::string_view s, size_t& pos) {
    if (pos == s.size())
        return true;
    if (Expect(s, pos, 'Z'))
        return true;
    if (s[pos] != '+' && s[pos] != '-')
        return false;
    ++pos;
    int hour, minute;
    return ReadDigits(s, pos, 2, hour) && Expect(s, pos, ':') && ReadDigits(s, pos, 2, minute) &&
           hour <= 14 && minute <= 59;
}

bool IsDate(std::string_view s) {
    size_t pos = 0;
    return ParseDate(s, pos) && pos == s.size();
}

bool IsDateTime(std::string_view s, bool zone) {
    size_t pos = 0;
    if (!ParseDate(s, pos))
        return false;
    if (Expect(s, pos, 'T') && !ParseTime(s, pos, true))
        return false;
    if (zone && !ParseZone(s, pos))
        return false;
    return pos == s.size();
}

bool IsTime(std::string_view s, bool zone) {
    size_t pos = 0;
    if (!ParseTime(s, pos, false))
        return false;
    if (zone && !ParseZone(s, pos))
        return false;
    return pos == s.size();
}

// [+-]digits within [min, max]; unsigned types take no minus sign.
bool IsInteger(std::string_view s, bool isSigned, __int128 min, __int128 max) {
    size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        negative = s[pos] == '-';
        if (negative && !isSigned)
            return false;
        ++pos;
    }
    if (pos == s.size())
        return false;
    __int128 value = 0;
    constexpr __int128 kCap = static_cast<__int128>(1) << 100;
    for (; pos < s.size(); ++pos) {
        if (!IsDigit(s[pos]))
            return false;
        if (value < kCap)
            value = value * 10 + (s[pos] - '0');
    }
    if (negative)
        value = -value;
    return value >= min && value <= max;
}

bool IsUnboundedInteger(std::string_view s) {
    size_t pos = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    if (pos == s.size())
        return false;
    for (; pos < s.size(); ++pos)
        if (!IsDigit(s[pos]))
            return false;
    return true;
}

// [+-](digits[.digits] | .digits)([eE][+-]digits); the whole text must be used.
bool IsReal(std::string_view s, bool allowExponent) {
    size_t pos = 0;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
        ++pos;
    size_t digits = 0;
    while (pos < s.size() && IsDigit(s[pos]))
        ++pos, ++digits;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        while (pos < s.size() && IsDigit(s[pos]))
            ++pos, ++digits;
    }
    if (digits == 0)
        return false;
    if (allowExponent && pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        ++pos;
        if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
            ++pos;
        size_t expDigits = 0;
        while (pos < s.size() && IsDigit(s[pos]))
            ++pos, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    return pos == s.size();
}

bool IsRealInRange(std::string_view s, double limit) {
    if (!IsReal(s, true))
        return false;
    std::string copy(s);
    errno = 0;
    double v = std::strtod(copy.c_str(), nullptr);
    return errno != ERANGE && std::isfinite(v) && std::fabs(v) <= limit;
}

bool IsFixed14_4(std::string_view s) {
    if (!IsReal(s, false))
        return false;
    size_t pos = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    size_t point = s.find('.', pos);
    size_t whole = (point == std::string_view::npos ? s.size() : point) - pos;
    size_t fraction = point == std::string_view::npos ? 0 : s.size() - point - 1;
    return whole <= 14 && fraction <= 4;
}

bool IsUuid(std::string_view s) {
    size_t hex = 0;
    for (char c : s) {
        if (IsHex(c))
            ++hex;
        else if (c != '-')
            return false;
    }
    return hex == 32;
}

bool IsBinHex(std::string_view s) {
    for (char c : s)
        if (!IsHex(c))
            return false;
    return s.size() % 2 == 0;
}

bool IsBase64(std::string_view s) {
    size_t count = 0;
    size_t padding = 0;
    for (char c : s) {
        if (IsSpace(c))
            continue;
        bool alphabet =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '+' || c == '/';
        if (c == '=') {
            if (++padding > 2)
                return false;
        } else if (!alphabet || padding > 0) {
            return false; // nothing but padding may follow padding
        }
        ++count;
    }
    return count % 4 == 0;
}

// Exactly one UTF-8 encoded character.
bool IsSingleChar(std::string_view s) {
    if (s.empty())
        return false;
    auto lead = static_cast<unsigned char>(s[0]);
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    return length != 0 && s.size() == length;
}

bool IsNameList(std::string_view s, bool (*item)(std::string_view)) {
    auto parts = SplitSpace(s);
    if (parts.empty())
        return false;
    for (auto p : parts)
        if (!item(p))
            return false;
    return true;
}

bool KeepsSpace(DataType t) {
    return t == DataType::String || t == DataType::Uri || t == DataType::Char;
}
bool IsList(DataType t) {
    return t == DataType::IdRefs || t == DataType::Entities || t == DataType::Nmtokens;
}

} // namespace

std::optional<DataType> DataTypeFromName(std::string_view name) {
    for (const auto& [text, type] : kNames)
        if (text == name)
            return type;
    return std::nullopt;
}

std::string_view DataTypeName(DataType type) {
    for (const auto& [text, t] : kNames)
        if (t == type)
            return text;
    return "string";
}

std::string_view TrimXmlSpace(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool IsXmlSpaceOnly(std::string_view s) {
    return TrimXmlSpace(s).empty();
}

bool IsXmlName(std::string_view s) {
    if (s.empty() || !IsNameStart(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s)
        if (!IsNameChar(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool IsXmlNmtoken(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (!IsNameChar(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool TypeInfo::IsValid(std::string_view value) const {
    std::string_view v = KeepsSpace(type) ? value : TrimXmlSpace(value);
    constexpr __int128 kI8Min = -(static_cast<__int128>(1) << 63);
    constexpr __int128 kI8Max = (static_cast<__int128>(1) << 63) - 1;
    constexpr __int128 kUI8Max = (static_cast<__int128>(1) << 64) - 1;
    switch (type) {
    case DataType::String:
    case DataType::Uri:
        return true;
    case DataType::Number:
    case DataType::Float:
    case DataType::R8:
        return IsRealInRange(v, 1.7976931348623157e308);
    case DataType::R4:
        return IsRealInRange(v, 3.40282347e38);
    case DataType::Int:
        return IsUnboundedInteger(v);
    case DataType::Fixed14_4:
        return IsFixed14_4(v);
    case DataType::Boolean:
        return v == "0" || v == "1";
    case DataType::Char:
        return IsSingleChar(v);
    case DataType::Date:
        return IsDate(v);
    case DataType::DateTime:
        return IsDateTime(v, false);
    case DataType::DateTimeTz:
        return IsDateTime(v, true);
    case DataType::Time:
        return IsTime(v, false);
    case DataType::TimeTz:
        return IsTime(v, true);
    case DataType::I1:
        return IsInteger(v, true, -128, 127);
    case DataType::I2:
        return IsInteger(v, true, -32768, 32767);
    case DataType::I4:
        return IsInteger(v, true, -2147483648LL, 2147483647LL);
    case DataType::I8:
        return IsInteger(v, true, kI8Min, kI8Max);
    case DataType::UI1:
        return IsInteger(v, false, 0, 255);
    case DataType::UI2:
        return IsInteger(v, false, 0, 65535);
    case DataType::UI4:
        return IsInteger(v, false, 0, 4294967295LL);
    case DataType::UI8:
        return IsInteger(v, false, 0, kUI8Max);
    case DataType::Uuid:
        return IsUuid(v);
    case DataType::BinHex:
        return IsBinHex(v);
    case DataType::BinBase64:
        return IsBase64(v);
    case DataType::Id:
    case DataType::IdRef:
    case DataType::Entity:
    case DataType::Notation:
        return IsXmlName(v);
    case DataType::IdRefs:
    case DataType::Entities:
        return IsNameList(v, IsXmlName);
    case DataType::Nmtoken:
        return IsXmlNmtoken(v);
    case DataType::Nmtokens:
        return IsNameList(v, IsXmlNmtoken);
    case DataType::Enumeration:
        for (const auto& allowed : values)
            if (allowed == v)
                return true;
        return false;
    }
    return false;
}

std::string Quoted(std::string_view s) {
    // Appended piece by piece: a literal prepended to a temporary draws a false -Wrestrict.
    std::string quoted;
    quoted.reserve(s.size() + 2);
    quoted += '\'';
    quoted += s;
    quoted += '\'';
    return quoted;
}

std::string TypeInfo::Explain(std::string_view value) const {
    std::string text = Quoted(value);
    if (type == DataType::Enumeration) {
        text += " is not one of the values '";
        for (size_t i = 0; i < values.size(); ++i)
            text += (i ? " " : "") + values[i];
        return text + "'";
    }
    return text + " is not a valid '" + std::string(DataTypeName(type)) + "' value";
}

std::string TypeInfo::Normalised(std::string_view value) const {
    if (KeepsSpace(type))
        return std::string(value);
    if (!IsList(type))
        return std::string(TrimXmlSpace(value));
    std::string out;
    for (auto part : SplitSpace(value)) {
        if (!out.empty())
            out += ' ';
        out += part;
    }
    return out;
}

} // namespace xml::xdr
