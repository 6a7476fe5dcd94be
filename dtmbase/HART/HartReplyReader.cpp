#include "dtmbase/HART/HartReplyReader.h"

using namespace std::string_view_literals;

namespace {

constexpr std::wstring_view kDataTypesNamespace = L"x-schema:FDTDataTypesSchema.xml"sv;
// Answers nest four levels deep; anything much deeper is not one.
constexpr size_t kMaxDepth = 64;

bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

// A character XML allows that reaches the DOM unchanged on every way there (no surrogates, nothing
// beyond the Basic Multilingual Plane).
bool IsPlain(wchar_t c) {
    if (c < 0x20)
        return c == L'\t' || c == L'\n' || c == L'\r';
    return c < 0xD800 || (c >= 0xE000 && c < 0xFFFE);
}

bool IsNameStart(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
}

bool IsNameChar(wchar_t c) {
    return IsNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.';
}

std::wstring_view PrefixOf(std::wstring_view name) {
    const size_t colon = name.find(L':');
    return colon == std::wstring_view::npos ? std::wstring_view() : name.substr(0, colon);
}

std::wstring_view LocalOf(std::wstring_view name) {
    const size_t colon = name.find(L':');
    return colon == std::wstring_view::npos ? name : name.substr(colon + 1);
}

bool IsDeclaration(std::wstring_view name) {
    return name == L"xmlns"sv || name.starts_with(L"xmlns:"sv);
}

bool IsReserved(std::wstring_view prefix) {
    return prefix == L"xml"sv || prefix == L"xmlns"sv;
}

// The character of one of the five predefined entities.
std::optional<wchar_t> Predefined(std::wstring_view name) {
    if (name == L"lt"sv)
        return L'<';
    if (name == L"gt"sv)
        return L'>';
    if (name == L"amp"sv)
        return L'&';
    if (name == L"quot"sv)
        return L'"';
    if (name == L"apos"sv)
        return L'\'';
    return std::nullopt;
}

std::wstring Replaced(std::wstring_view value) {
    std::wstring text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != L'&') {
            text.push_back(value[i]);
            continue;
        }
        const size_t end = value.find(L';', i);
        text.push_back(*Predefined(value.substr(i + 1, end - i - 1)));
        i = end;
    }
    return text;
}

// Up to the end (Comment, CData) of a section whose characters are all plain.
size_t SectionEnd(std::wstring_view text, size_t from, std::wstring_view end) {
    const size_t found = text.find(end, from);
    if (found == std::wstring_view::npos)
        return found;
    for (size_t i = from; i < found; ++i)
        if (!IsPlain(text[i]))
            return std::wstring_view::npos;
    return found;
}

} // namespace

// A reference never makes a plain byte, since none stands for a digit.
std::optional<BYTE> PlainByte(std::wstring_view text) {
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    unsigned byte = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        byte = byte * 10 + static_cast<unsigned>(c - L'0');
    }
    return byte <= 255 ? std::optional<BYTE>(static_cast<BYTE>(byte)) : std::nullopt;
}

std::optional<HartReply> CHartReplyReader::Read(std::wstring_view answer) {
    m_text = answer;
    m_pos = 0;
    m_open.clear();
    m_marks.clear();
    m_scope.clear();
    m_reply = HartReply();
    m_byteArraySeen = false;
    m_statusCount = 0;
    m_statusOpen = false;
    m_statusChildren = 0;
    m_deviceStatus.reset();
    m_kind.reset();
    m_value.reset();

    bool empty = false;
    if (!Declaration() || !Misc() || m_pos >= m_text.size() || m_text[m_pos] != L'<' || !StartTag(empty))
        return std::nullopt;
    while (!m_open.empty()) {
        if (m_pos >= m_text.size())
            return std::nullopt;
        bool read = false;
        if (m_text[m_pos] != L'<')
            read = Text();
        else if (Literal(L"</"sv))
            read = EndTag();
        else if (Literal(L"<!--"sv))
            read = Comment();
        else if (Literal(L"<![CDATA["sv))
            read = CData();
        else
            read = StartTag(empty);
        if (!read)
            return std::nullopt;
    }
    if (!Misc() || m_pos != m_text.size())
        return std::nullopt;
    if (m_statusCount == 1 && m_deviceStatus && m_statusChildren == 1 && m_kind && m_value)
        m_reply.status = CHARTStatus(*m_deviceStatus, *m_kind, *m_value);
    return std::move(m_reply);
}

bool CHartReplyReader::Declaration() {
    if (!Literal(L"<?"sv))
        return true;
    std::wstring_view value;
    if (!Literal(L"xml"sv) || !Space() || !Literal(L"version"sv) || !Equals() || !Value(value) ||
        value != L"1.0"sv)
        return false;
    bool spaced = Space();
    if (spaced && Literal(L"encoding"sv)) {
        if (!Equals() || !Value(value) || value.empty() || !IsNameStart(value[0]) ||
            value.find_first_not_of(L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-"sv) !=
                std::wstring_view::npos)
            return false;
        spaced = Space();
    }
    if (spaced && Literal(L"standalone"sv)) {
        if (!Equals() || !Value(value) || (value != L"yes"sv && value != L"no"sv))
            return false;
        Space();
    }
    return Literal(L"?>"sv);
}

bool CHartReplyReader::Misc() {
    while (true) {
        Space();
        if (!Literal(L"<!--"sv))
            return true;
        if (!Comment())
            return false;
    }
}

bool CHartReplyReader::Comment() {
    // "--" ends a comment or makes it malformed.
    const size_t end = SectionEnd(m_text, m_pos, L"--"sv);
    if (end == std::wstring_view::npos || end + 2 >= m_text.size() || m_text[end + 2] != L'>')
        return false;
    m_pos = end + 3;
    return true;
}

bool CHartReplyReader::CData() {
    const size_t end = SectionEnd(m_text, m_pos, L"]]>"sv);
    if (end == std::wstring_view::npos)
        return false;
    m_pos = end + 3;
    return true;
}

bool CHartReplyReader::Text() {
    while (m_pos < m_text.size() && m_text[m_pos] != L'<') {
        const wchar_t c = m_text[m_pos];
        if (c == L'&') {
            if (!Reference())
                return false;
            continue;
        }
        if (!IsPlain(c) || (c == L'>' && m_text.substr(0, m_pos).ends_with(L"]]"sv)))
            return false;
        ++m_pos;
    }
    return true;
}

bool CHartReplyReader::StartTag(bool& empty) {
    ++m_pos; // '<'
    std::wstring_view name;
    if (!Name(name))
        return false;
    m_attributes.clear();
    while (true) {
        const bool spaced = Space();
        if (m_pos >= m_text.size())
            return false;
        if (m_text[m_pos] == L'>') {
            ++m_pos;
            empty = false;
            break;
        }
        if (Literal(L"/>"sv)) {
            empty = true;
            break;
        }
        Attribute attribute;
        if (!spaced || !Name(attribute.name) || !Equals() || !Value(attribute.value))
            return false;
        m_attributes.push_back(attribute);
    }
    if (m_open.size() >= kMaxDepth)
        return false;

    const size_t mark = m_scope.size();
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        const Attribute& a = m_attributes[i];
        for (size_t j = 0; j < i; ++j) {
            const Attribute& b = m_attributes[j];
            // Two names of one namespace and local name are an error the DOM may or may not see.
            if (a.name == b.name ||
                (!IsDeclaration(a.name) && !IsDeclaration(b.name) && LocalOf(a.name) == LocalOf(b.name)))
                return false;
        }
        if (!IsDeclaration(a.name))
            continue;
        const std::wstring_view prefix = a.name == L"xmlns"sv ? std::wstring_view() : a.name.substr(6);
        if (IsReserved(prefix) || a.value.find(L'&') != std::wstring_view::npos ||
            (!prefix.empty() && a.value.empty()))
            return false;
        m_scope.emplace_back(prefix, a.value);
    }
    const std::wstring_view prefix = PrefixOf(name);
    if (IsReserved(prefix) || (!prefix.empty() && !Uri(prefix)))
        return false;
    for (const Attribute& a : m_attributes) {
        const std::wstring_view p = PrefixOf(a.name);
        if (!IsDeclaration(a.name) && !p.empty() && (IsReserved(p) || !Uri(p)))
            return false;
    }
    const std::wstring_view* uri = Uri(prefix);
    Note(name, uri ? *uri : std::wstring_view());
    if (empty) {
        m_scope.resize(mark);
        Closed();
    } else {
        m_open.push_back(name);
        m_marks.push_back(mark);
    }
    return true;
}

bool CHartReplyReader::EndTag() {
    std::wstring_view name;
    if (!Name(name))
        return false;
    Space();
    if (!Literal(L">"sv) || name != m_open.back())
        return false;
    m_open.pop_back();
    m_scope.resize(m_marks.back());
    m_marks.pop_back();
    Closed();
    return true;
}

void CHartReplyReader::Closed() {
    if (m_statusOpen && m_open.size() == m_statusDepth)
        m_statusOpen = false;
}

void CHartReplyReader::Note(std::wstring_view element, std::wstring_view uri) {
    if (LocalOf(element) == L"CommunicationError"sv && uri == kDataTypesNamespace)
        m_reply.communicationError = true;
    std::optional<std::wstring_view> deviceStatus, value;
    for (const Attribute& a : m_attributes) {
        if (IsDeclaration(a.name))
            continue;
        if (LocalOf(a.name) == L"communicationError"sv && !a.value.empty())
            m_reply.communicationError = true;
        if (a.name == L"byteArray"sv && !m_byteArraySeen) {
            m_byteArraySeen = true;
            m_reply.byteArray =
                a.value.find(L'&') == std::wstring_view::npos ? std::wstring(a.value) : Replaced(a.value);
        }
        if (a.name == L"deviceStatus"sv)
            deviceStatus = a.value;
        if (a.name == L"value"sv)
            value = a.value;
    }
    const size_t depth = m_open.size();
    if (m_statusOpen && depth == m_statusDepth + 1 && ++m_statusChildren == 1) {
        if (element == L"CommunicationStatus"sv)
            m_kind = STATUS_COMMUNICATION;
        else if (element == L"CommandResponse"sv)
            m_kind = STATUS_RESPONSE_CODE;
        if (value)
            m_value = PlainByte(*value);
    }
    if (element == L"Status"sv && ++m_statusCount == 1) {
        m_statusDepth = depth;
        m_statusOpen = true;
        if (deviceStatus)
            m_deviceStatus = PlainByte(*deviceStatus);
    }
}

bool CHartReplyReader::Name(std::wstring_view& name) {
    const size_t start = m_pos;
    auto part = [this] {
        if (m_pos >= m_text.size() || !IsNameStart(m_text[m_pos]))
            return false;
        while (m_pos < m_text.size() && IsNameChar(m_text[m_pos]))
            ++m_pos;
        return true;
    };
    if (!part())
        return false;
    if (m_pos < m_text.size() && m_text[m_pos] == L':') {
        ++m_pos;
        if (!part())
            return false;
    }
    name = m_text.substr(start, m_pos - start);
    return true;
}

bool CHartReplyReader::Equals() {
    Space();
    if (!Literal(L"="sv))
        return false;
    Space();
    return true;
}

bool CHartReplyReader::Value(std::wstring_view& value) {
    if (m_pos >= m_text.size() || (m_text[m_pos] != L'\'' && m_text[m_pos] != L'"'))
        return false;
    const wchar_t quote = m_text[m_pos++];
    const size_t start = m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] != quote) {
        const wchar_t c = m_text[m_pos];
        // White space other than blanks is normalised by the parser: left to it.
        if (c < 0x20 || !IsPlain(c) || c == L'<')
            return false;
        if (c == L'&') {
            if (!Reference())
                return false;
            continue;
        }
        ++m_pos;
    }
    if (m_pos >= m_text.size())
        return false;
    value = m_text.substr(start, m_pos - start);
    ++m_pos;
    return true;
}

bool CHartReplyReader::Reference() {
    const size_t end = m_text.find(L';', m_pos);
    if (end == std::wstring_view::npos || end - m_pos > 5 ||
        !Predefined(m_text.substr(m_pos + 1, end - m_pos - 1)))
        return false;
    m_pos = end + 1;
    return true;
}

bool CHartReplyReader::Space() {
    const size_t start = m_pos;
    while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
        ++m_pos;
    return m_pos != start;
}

bool CHartReplyReader::Literal(std::wstring_view literal) {
    if (m_text.substr(m_pos).starts_with(literal)) {
        m_pos += literal.size();
        return true;
    }
    return false;
}

const std::wstring_view* CHartReplyReader::Uri(std::wstring_view prefix) const {
    for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it)
        if (it->first == prefix)
            return &it->second;
    return nullptr;
}
