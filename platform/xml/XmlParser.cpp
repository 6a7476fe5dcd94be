#include "platform/xml/XmlParser.h"

#include "platform/base/Text.h"
#include "platform/xml/XmlDom.h"
#include "platform/xml/XmlStore.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace xml::detail {

namespace {

// Entity expansion stops beyond this many nested references, or when the text it adds to the
// whole document passes the budget: a multiple of the input, at least a floor, at most a cap.
constexpr int kMaxEntityDepth = 8;
constexpr size_t kMinExpansionBudget = 1 << 20;
constexpr size_t kExpansionPerInputByte = 10;
constexpr size_t kMaxExpansionBudget = 64 << 20;

bool IsNameStart(unsigned char c) {
    return c >= 0x80 || std::isalpha(c) || c == '_' || c == ':';
}
bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || std::isdigit(c) || c == '-' || c == '.';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsPredefined(std::string_view name) {
    return name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos";
}

size_t ExpansionBudget(size_t inputSize) {
    return std::min(kMaxExpansionBudget, std::max(kMinExpansionBudget, inputSize * kExpansionPerInputByte));
}

// Whether cp is a character XML 1.0 allows.
bool IsXmlChar(unsigned long cp) {
    if (cp < 0x20)
        return cp == 0x9 || cp == 0xA || cp == 0xD;
    return cp < 0xD800 || (cp >= 0xE000 && cp < 0xFFFE) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// The offset of the first byte that does not start a well-formed UTF-8 sequence of an XML
// character (overlong forms, surrogates, values above U+10FFFF, cut-off sequences, control
// characters), or npos.
size_t FindBadCharacter(std::string_view t) {
    const auto* p = reinterpret_cast<const unsigned char*>(t.data());
    const size_t n = t.size();
    size_t i = 0;
    constexpr uint64_t kHigh = 0x8080808080808080ull, kSpaces = 0x2020202020202020ull;
    while (i < n) {
        // Eight printable ASCII bytes at a time: no high bit, and no byte below 0x20.
        if (n - i >= 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            if ((w & kHigh) == 0 && ((w - kSpaces) & ~w & kHigh) == 0) {
                i += 8;
                continue;
            }
        }
        unsigned char c = p[i];
        if (c >= 0x20 && c < 0x80) {
            ++i;
            continue;
        }
        if (c < 0x80) {
            if (!IsXmlChar(c))
                return i;
            ++i;
            continue;
        }
        size_t len;
        unsigned long cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return i;
        }
        if (n - i < len)
            return i;
        for (size_t k = 1; k < len; ++k) {
            unsigned char d = p[i + k];
            if ((d & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || !IsXmlChar(cp))
            return i;
        i += len;
    }
    return std::string_view::npos;
}

// The code point of a character reference's body ("#65", "#x41"); false when it has no digits,
// a digit of the wrong base, or names no character XML allows.
bool CharacterReference(std::string_view body, unsigned long& cp) {
    if (body.size() < 2 || body[0] != '#')
        return false;
    bool hex = body[1] == 'x';
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty())
        return false;
    cp = 0;
    for (char d : digits) {
        int v = d >= '0' && d <= '9'          ? d - '0'
                : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                              : -1;
        if (v < 0)
            return false;
        cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
        if (cp > 0x10FFFF)
            return false;
    }
    return IsXmlChar(cp);
}

// The length of the reference that starts at t[i] == '&' up to and with its ';' (the name or
// number read as far as it can go), or 0 when no ';' ends it there.
size_t ReferenceLength(std::string_view t, size_t i) {
    size_t p = i + 1;
    if (p < t.size() && t[p] == '#')
        ++p;
    while (p < t.size() && IsNameChar(static_cast<unsigned char>(t[p])))
        ++p;
    return p < t.size() && t[p] == ';' ? p + 1 - i : 0;
}

void Fail(ParseErrorInfo& err, long code, std::wstring reason) {
    err.errorCode = code;
    err.reason = std::move(reason);
}

// ---- references ------------------------------------------------------------------------------

// True when some '&' does not start a predefined entity reference: only then is the full scan of
// references needed.
bool HasOtherReferences(std::string_view t) {
    const char* p = t.data();
    const char* end = p + t.size();
    while ((p = static_cast<const char*>(std::memchr(p, '&', end - p))) != nullptr) {
        ++p;
        if (p < end && *p == '#')
            return true; // checked by the full scan
        const char* s = p;
        while (p < end && p - s < 40 && IsNameChar(static_cast<unsigned char>(*p)))
            ++p;
        if (p == s || p >= end || *p != ';' || !IsPredefined(std::string_view(s, p - s)))
            return true;
    }
    return false;
}

struct Entity {
    std::string value;
    bool external = false;
};
using EntityTable = std::map<std::string, Entity, std::less<>>;

struct EntityScan {
    EntityTable entities;
    bool needsExpansion = false;
    size_t errorOffset = 0;
    long errorCode = 0;
    std::wstring reason;
};

// Reads the entity declarations of an internal subset ("[ ... ]" of a DOCTYPE).
void ReadEntityDeclarations(std::string_view subset, EntityTable& table) {
    size_t i = 0;
    while ((i = subset.find("<!ENTITY", i)) != std::string_view::npos) {
        i += 8;
        auto skipSpace = [&] {
            while (i < subset.size() && IsSpace(subset[i]))
                ++i;
        };
        auto readName = [&] {
            size_t s = i;
            while (i < subset.size() && IsNameChar(static_cast<unsigned char>(subset[i])))
                ++i;
            return std::string(subset.substr(s, i - s));
        };
        auto readQuoted = [&](std::string* out) {
            if (i >= subset.size() || (subset[i] != '"' && subset[i] != '\''))
                return false;
            char q = subset[i++];
            size_t e = subset.find(q, i);
            if (e == std::string_view::npos)
                return false;
            if (out)
                *out = std::string(subset.substr(i, e - i));
            i = e + 1;
            return true;
        };
        skipSpace();
        if (i < subset.size() && subset[i] == '%')
            continue; // parameter entities are not used by documents
        std::string name = readName();
        skipSpace();
        Entity e;
        if (subset.compare(i, 6, "SYSTEM") == 0 || subset.compare(i, 6, "PUBLIC") == 0) {
            e.external = true;
        } else if (!readQuoted(&e.value)) {
            continue;
        }
        if (!name.empty())
            table.emplace(std::move(name), std::move(e));
    }
}

// Checks one reference at t[i] == '&'; returns the index after it.
size_t CheckReference(std::string_view t, size_t i, EntityScan& scan) {
    size_t s = i + 1;
    if (s < t.size() && t[s] == '#') {
        size_t len = ReferenceLength(t, i);
        unsigned long cp = 0;
        if (!len || !CharacterReference(t.substr(s, len - 2), cp)) {
            scan.errorCode = errors::kBadChar;
            scan.reason = L"A character reference names no character XML allows.";
            scan.errorOffset = i;
            return t.size();
        }
        return i + len;
    }
    size_t p = s;
    while (p < t.size() && IsNameChar(static_cast<unsigned char>(t[p])))
        ++p;
    if (p == s || p >= t.size() || t[p] != ';') {
        scan.errorCode = errors::kBadReference;
        scan.reason = L"An '&' must begin an entity or character reference.";
        scan.errorOffset = i;
        return t.size();
    }
    std::string_view name = t.substr(s, p - s);
    if (!IsPredefined(name)) {
        if (scan.entities.find(name) == scan.entities.end()) {
            scan.errorCode = errors::kUndefinedEntity;
            scan.reason = L"Reference to undefined entity '" + WideFromUtf8(name) + L"'.";
            scan.errorOffset = i;
            return t.size();
        }
        scan.needsExpansion = true;
    }
    return p + 1;
}

// Where the document type declaration that starts at t[i] ends (its '>'), found as the parser
// finds it: declarations inside count "<!" against '>', quoted strings, comments and processing
// instructions are skipped whole, conditional sections run to their "]]>". t.size() when it does
// not end.
size_t DocTypeEnd(std::string_view t, size_t i) {
    const size_t n = t.size();
    size_t depth = 0;
    size_t j = i + 2;
    auto skipPast = [&](std::string_view what, size_t from) {
        size_t e = t.find(what, from);
        return e == std::string_view::npos ? n : e + what.size();
    };
    while (j < n) {
        if (t.compare(j, 3, "<![") == 0) {
            size_t nest = 0;
            for (j += 3; j < n;) {
                if (t.compare(j, 3, "<![") == 0) {
                    ++nest;
                    j += 3;
                } else if (t.compare(j, 3, "]]>") == 0) {
                    j += 3;
                    if (nest-- == 0)
                        break;
                } else {
                    ++j;
                }
            }
        } else if (t.compare(j, 2, "<!") == 0 && t.compare(j, 3, "<!-") != 0) {
            j += 2;
            ++depth;
        } else if (t[j] == '"' || t[j] == '\'') {
            j = skipPast(t.substr(j, 1), j + 1);
        } else if (t.compare(j, 2, "<?") == 0) {
            j = skipPast("?>", j + 2);
        } else if (t.compare(j, 4, "<!--") == 0) {
            j = skipPast("-->", j + 4);
        } else if (t[j] == '<') {
            return n; // not allowed here: the parser refuses the document
        } else if (t[j] == '>') {
            if (depth == 0)
                return j;
            --depth;
            ++j;
        } else {
            ++j;
        }
    }
    return n;
}

// Walks the markup the way the parser will (comments, CDATA, PIs and the DOCTYPE are not
// content) and checks every reference of text and attribute values.
void ScanEntities(std::string_view t, EntityScan& scan) {
    size_t i = 0;
    const size_t n = t.size();
    while (i < n && scan.errorCode == 0) {
        char c = t[i];
        if (c == '&') {
            i = CheckReference(t, i, scan);
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        if (t.compare(i, 4, "<!--") == 0) {
            size_t e = t.find("-->", i + 4);
            i = e == std::string_view::npos ? n : e + 3;
        } else if (t.compare(i, 9, "<![CDATA[") == 0) {
            size_t e = t.find("]]>", i + 9);
            i = e == std::string_view::npos ? n : e + 3;
        } else if (t.compare(i, 2, "<?") == 0) {
            size_t e = t.find("?>", i + 2);
            i = e == std::string_view::npos ? n : e + 2;
        } else if (t.compare(i, 9, "<!DOCTYPE") == 0) {
            size_t end = DocTypeEnd(t, i);
            ReadEntityDeclarations(t.substr(i, end - i), scan.entities);
            i = end + 1;
        } else {
            // A tag: references may appear inside quoted attribute values.
            size_t j = i + 1;
            char quote = 0;
            for (; j < n; ++j) {
                char d = t[j];
                if (quote) {
                    if (d == quote)
                        quote = 0;
                    else if (d == '&') {
                        j = CheckReference(t, j, scan) - 1;
                        if (scan.errorCode)
                            return;
                    }
                } else if (d == '"' || d == '\'') {
                    quote = d;
                } else if (d == '>') {
                    break;
                }
            }
            i = j + 1;
        }
    }
}

void AppendCodePoint(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Why an expansion stopped.
enum class ExpandStop { None, Limit, BadChar, ExternalInAttribute };

// Decodes references of raw text (parsed without escape processing) with the declared entities;
// out may grow to budget bytes. External entities are not fetched: in content they add nothing, in
// an attribute value (directly or through another entity) they make the document not well-formed.
ExpandStop Expand(std::string_view raw, const EntityTable& table, bool inAttribute, int depth, size_t budget,
                  std::string& out) {
    if (depth > kMaxEntityDepth)
        return ExpandStop::Limit;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c != '&') {
            out += c;
            continue;
        }
        size_t len = ReferenceLength(raw, i);
        if (!len) {
            out += c;
            continue;
        }
        size_t e = i + len - 1;
        std::string_view name = raw.substr(i + 1, len - 2);
        if (!name.empty() && name[0] == '#') {
            unsigned long cp = 0;
            if (!CharacterReference(name, cp))
                return ExpandStop::BadChar;
            AppendCodePoint(out, cp);
        } else if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "amp") {
            out += '&';
        } else if (name == "quot") {
            out += '"';
        } else if (name == "apos") {
            out += '\'';
        } else if (auto it = table.find(name); it != table.end()) {
            if (it->second.external && inAttribute)
                return ExpandStop::ExternalInAttribute;
            if (!it->second.external)
                if (ExpandStop stop = Expand(it->second.value, table, inAttribute, depth + 1, budget, out);
                    stop != ExpandStop::None)
                    return stop;
        } else {
            out.append(raw.substr(i, e - i + 1));
        }
        i = e;
        if (out.size() > budget)
            return ExpandStop::Limit;
    }
    return ExpandStop::None;
}

// Expands the references of every text and attribute value; the budget is for the whole tree.
// On failure *where is the node whose value could not be expanded.
ExpandStop ExpandTree(pugi::xml_node root, const EntityTable& table, size_t budget, pugi::xml_node* where) {
    std::string buf;
    ExpandStop stop = ExpandStop::None;
    size_t used = 0;
    auto fix = [&](pugi::xml_node at, const char* raw, bool inAttribute, auto&& set) {
        if (stop != ExpandStop::None || !std::strchr(raw, '&'))
            return;
        buf.clear();
        size_t rawSize = std::strlen(raw);
        stop = Expand(raw, table, inAttribute, 0, budget - used + rawSize, buf);
        if (stop == ExpandStop::None && buf.size() > rawSize)
            used += buf.size() - rawSize;
        if (stop == ExpandStop::None && used > budget)
            stop = ExpandStop::Limit;
        if (stop != ExpandStop::None) {
            *where = at;
            return;
        }
        set(buf.c_str());
    };
    for (pugi::xml_node n = root.first_child(); n && stop == ExpandStop::None;) {
        if (n.type() == pugi::node_pcdata)
            fix(n, n.value(), false, [&](const char* v) { n.set_value(v); });
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            fix(n, a.value(), true, [&](const char* v) { a.set_value(v); });
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling())
            n = n.parent() == root ? pugi::xml_node() : n.parent();
        if (n)
            n = n.next_sibling();
    }
    return stop;
}

// The first node whose value, or one of whose attribute values, holds a character XML does not
// allow: what a character reference the scan did not see could have decoded to.
pugi::xml_node FindBadValue(const pugi::xml_document& doc) {
    pugi::xml_node found;
    auto bad = [](const char* v) { return FindBadCharacter(v) != std::string_view::npos; };
    for (pugi::xml_node n = doc.first_child(); n && !found;) {
        if (bad(n.value()))
            found = n;
        for (pugi::xml_attribute a = n.first_attribute(); a && !found; a = a.next_attribute())
            if (bad(a.value()))
                found = n;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling())
            n = n.parent();
        if (n)
            n = n.next_sibling();
    }
    return found;
}

// ---- structure ---------------------------------------------------------------------------

// Finds which tags are mismatched or left open, for a better reason than the parser's.
bool ScanTags(std::string_view t, ParseErrorInfo& err, size_t& offset) {
    std::vector<std::string_view> open;
    size_t i = 0;
    const size_t n = t.size();
    auto readName = [&](size_t s) {
        size_t e = s;
        while (e < n && IsNameChar(static_cast<unsigned char>(t[e])))
            ++e;
        return t.substr(s, e - s);
    };
    while ((i = t.find('<', i)) != std::string_view::npos) {
        if (t.compare(i, 4, "<!--") == 0) {
            size_t e = t.find("-->", i + 4);
            i = e == std::string_view::npos ? n : e + 3;
        } else if (t.compare(i, 9, "<![CDATA[") == 0) {
            size_t e = t.find("]]>", i + 9);
            i = e == std::string_view::npos ? n : e + 3;
        } else if (t.compare(i, 2, "<?") == 0) {
            size_t e = t.find("?>", i + 2);
            i = e == std::string_view::npos ? n : e + 2;
        } else if (t.compare(i, 2, "<!") == 0) {
            int depth = 0;
            size_t j = i + 2;
            for (; j < n && !(t[j] == '>' && depth == 0); ++j)
                depth += t[j] == '[' ? 1 : t[j] == ']' ? -1 : 0;
            i = j + 1;
        } else if (t.compare(i, 2, "</") == 0) {
            std::string_view name = readName(i + 2);
            if (open.empty() || open.back() != name) {
                std::wstring start = open.empty() ? std::wstring() : WideFromUtf8(open.back());
                Fail(err, errors::kEndTagMismatch,
                     L"End tag '" + WideFromUtf8(name) + L"' does not match the start tag '" + start + L"'.");
                offset = i + 2;
                return true;
            }
            open.pop_back();
            i += 2;
        } else {
            std::string_view name = readName(i + 1);
            size_t j = i + 1;
            char quote = 0;
            for (; j < n; ++j) {
                if (quote) {
                    if (t[j] == quote)
                        quote = 0;
                } else if (t[j] == '"' || t[j] == '\'') {
                    quote = t[j];
                } else if (t[j] == '>') {
                    break;
                }
            }
            if (j >= n)
                break;
            if (t[j - 1] != '/')
                open.push_back(name);
            i = j + 1;
        }
        if (i >= n)
            break;
    }
    if (open.empty())
        return false;
    std::wstring list;
    for (size_t k = 0; k < open.size(); ++k)
        list += (k ? L", " : L"") + WideFromUtf8(open[k]);
    Fail(err, errors::kUnclosedTags, L"The following tags were not closed: " + list + L".");
    offset = n;
    return true;
}

void ReportParserStatus(const pugi::xml_parse_result& r, const std::string& text, ParseErrorInfo& err) {
    size_t offset = r.offset < 0 ? 0 : static_cast<size_t>(r.offset);
    switch (r.status) {
    case pugi::status_end_element_mismatch:
    case pugi::status_bad_end_element:
        if (!ScanTags(text, err, offset)) {
            Fail(err, errors::kEndTagMismatch, L"End tag does not match the start tag.");
            offset = static_cast<size_t>(r.offset);
        }
        break;
    case pugi::status_no_document_element:
        Fail(err, errors::kMissingRoot, L"XML document must have a top level element.");
        offset = text.size();
        break;
    case pugi::status_unrecognized_tag:
        Fail(err, errors::kBadNameChar, L"A name was started with an invalid character.");
        break;
    case pugi::status_bad_pi:
        Fail(err, errors::kBadProcessingInstruction,
             L"The processing instruction or declaration is not well formed.");
        break;
    case pugi::status_bad_comment:
        Fail(err, errors::kBadComment, L"A comment was not closed.");
        break;
    case pugi::status_bad_cdata:
        Fail(err, errors::kBadCData, L"A CDATA section was not closed.");
        break;
    case pugi::status_bad_doctype:
        Fail(err, errors::kBadDocType, L"The document type declaration is not well formed.");
        break;
    case pugi::status_bad_pcdata:
        Fail(err, errors::kBadText, L"Invalid text content.");
        break;
    case pugi::status_bad_start_element:
        Fail(err, errors::kBadNameChar, L"The start tag is not well formed.");
        break;
    case pugi::status_bad_attribute:
        Fail(err, errors::kBadAttribute, L"An attribute needs a name, an equals sign and a quoted value.");
        break;
    default:
        Fail(err, errors::kSyntax, text::FromUtf8(r.description()));
        break;
    }
    SetPosition(text, offset, err);
}

// The checks pugixml does not make: one root element, no duplicate attributes, every prefix
// declared. Returns false with err filled.
bool CheckStructure(const pugi::xml_document& doc, const std::string& text, ParseErrorInfo& err) {
    auto failAt = [&](pugi::xml_node n, long code, std::wstring reason) {
        Fail(err, code, std::move(reason));
        ptrdiff_t off = n.offset_debug();
        SetPosition(text, off < 0 ? 0 : static_cast<size_t>(off), err);
        return false;
    };
    pugi::xml_node root;
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (root)
            return failAt(c, errors::kMultipleRoots,
                          L"Only one top level element is allowed in an XML document.");
        root = c;
    }
    if (!root) {
        Fail(err, errors::kMissingRoot, L"XML document must have a top level element.");
        SetPosition(text, text.size(), err);
        return false;
    }

    // Prefixes declared in scope, as views into attribute names; a stack of scope sizes.
    std::vector<std::string_view> scope;
    std::vector<size_t> marks;
    std::vector<std::string_view> names;
    auto declared = [&](std::string_view p) {
        if (p == "xml" || p == "xmlns")
            return true;
        for (auto it = scope.rbegin(); it != scope.rend(); ++it)
            if (*it == p)
                return true;
        return false;
    };
    pugi::xml_node n = root;
    while (true) {
        bool element = n.type() == pugi::node_element;
        if (element) {
            marks.push_back(scope.size());
            if (marks.size() > static_cast<size_t>(limits::kElementDepth))
                return failAt(n, errors::kTooDeep,
                              L"Elements are nested deeper than " + std::to_wstring(limits::kElementDepth) +
                                  L" levels.");
            size_t count = 0;
            bool anyPrefix = false;
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                const char* an = a.name();
                ++count;
                if (std::strchr(an, ':')) {
                    anyPrefix = true;
                    if (std::strncmp(an, "xmlns:", 6) == 0) {
                        if (!*a.value())
                            return failAt(n, errors::kUndeclaredPrefix,
                                          L"A namespace prefix may not be undeclared.");
                        scope.push_back(std::string_view(an + 6));
                    }
                }
            }
            if (count > 1) {
                names.clear();
                for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                    names.push_back(a.name());
                std::sort(names.begin(), names.end());
                if (std::adjacent_find(names.begin(), names.end()) != names.end())
                    return failAt(n, errors::kDuplicateAttribute, L"Duplicate attribute.");
            }
            if (const char* colon = std::strchr(n.name(), ':')) {
                std::string_view p(n.name(), colon - n.name());
                if (!declared(p))
                    return failAt(n, errors::kUndeclaredPrefix,
                                  L"Reference to undeclared namespace prefix: '" + WideFromUtf8(p) + L"'.");
            }
            if (anyPrefix)
                for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                    std::string_view an = a.name();
                    std::string_view p = PrefixOf(an);
                    if (!p.empty() && !declared(p))
                        return failAt(n, errors::kUndeclaredPrefix,
                                      L"Reference to undeclared namespace prefix: '" + WideFromUtf8(p) +
                                          L"'.");
                }
            if (pugi::xml_node c = n.first_child()) {
                n = c;
                continue;
            }
        }
        // Leave n (and every finished ancestor) and go on with the next sibling.
        while (true) {
            if (n.type() == pugi::node_element) {
                scope.resize(marks.back());
                marks.pop_back();
            }
            if (n == root)
                return true;
            if (pugi::xml_node s = n.next_sibling()) {
                n = s;
                break;
            }
            n = n.parent();
        }
    }
}

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

void AppendUtf16(std::string& out, std::string_view bytes, bool bigEndian) {
    out.reserve(out.size() + bytes.size());
    size_t n = bytes.size() / 2;
    auto unit = [&](size_t i) {
        unsigned char a = static_cast<unsigned char>(bytes[2 * i]),
                      b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? static_cast<unsigned>((a << 8) | b) : static_cast<unsigned>((b << 8) | a);
    };
    for (size_t i = 0; i < n; ++i) {
        unsigned u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < n) {
            unsigned l = unit(i + 1);
            if (l >= 0xDC00 && l < 0xE000) {
                AppendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (l - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendCodePoint(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
    }
}

} // namespace

void AppendUtf8(std::string& out, std::wstring_view s) {
    size_t i = 0;
    const size_t n = s.size();
    out.reserve(out.size() + n + n / 8);
    while (i < n) {
        // Runs of ASCII are the common case.
        size_t j = i;
        while (j < n && static_cast<unsigned long>(s[j]) < 0x80)
            ++j;
        if (j > i) {
            size_t base = out.size();
            out.resize(base + (j - i));
            char* d = out.data() + base;
            for (size_t k = i; k < j; ++k)
                *d++ = static_cast<char>(s[k]);
            i = j;
            continue;
        }
        unsigned long cp = static_cast<unsigned long>(s[i++]);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
            cp = 0xFFFD;
        AppendCodePoint(out, cp);
    }
}

namespace {
// One wchar_t per character of s, U+FFFD for each byte that starts no valid sequence; with
// Write false only counts them, so that a caller can size its buffer once.
template <bool Write> size_t DecodeUtf8(std::string_view s, wchar_t* d) {
    wchar_t* const first = d;
    size_t count = 0;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            size_t j = i + 1;
            // Eight bytes at a time while none has its top bit set.
            for (uint64_t w; j + 8 <= n; j += 8) {
                std::memcpy(&w, s.data() + j, 8);
                if (w & 0x8080808080808080u)
                    break;
            }
            while (j < n && static_cast<unsigned char>(s[j]) < 0x80)
                ++j;
            if constexpr (Write)
                for (size_t k = i; k < j; ++k)
                    *d++ = static_cast<wchar_t>(static_cast<unsigned char>(s[k]));
            else
                count += j - i;
            i = j;
            continue;
        }
        int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        unsigned long cp = 0;
        bool ok = len != 0 && i + len <= n;
        if (ok) {
            cp = c & (0x3F >> (len - 1));
            for (int k = 1; k < len; ++k) {
                unsigned char b = static_cast<unsigned char>(s[i + k]);
                if ((b & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (b & 0x3F);
            }
        }
        // Overlong forms and values that are no character would smuggle markup past the checks.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                   cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)))
            ok = false;
        if constexpr (Write)
            *d++ = ok ? static_cast<wchar_t>(cp) : L'\xFFFD';
        else
            ++count;
        i += ok ? len : 1;
    }
    if constexpr (Write)
        return static_cast<size_t>(d - first);
    else
        return count;
}
} // namespace

size_t WideLengthOfUtf8(std::string_view s) {
    return DecodeUtf8<false>(s, nullptr);
}

size_t WriteWideFromUtf8(std::string_view s, wchar_t* out) {
    return DecodeUtf8<true>(s, out);
}

std::wstring WideFromUtf8(std::string_view s) {
    std::wstring out(s.size(), L'\0');
    out.resize(WriteWideFromUtf8(s, out.data()));
    return out;
}

void SetPosition(std::string_view text, size_t offset, ParseErrorInfo& err) {
    offset = std::min(offset, text.size());
    long line = 1, chars = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80)
            continue;
        ++chars;
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    long col = 1;
    for (size_t i = lineStart; i < offset; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++col;
    size_t lineEnd = text.find('\n', lineStart);
    std::string_view src = text.substr(lineStart, lineEnd == std::string_view::npos ? std::string_view::npos
                                                                                    : lineEnd - lineStart);
    if (!src.empty() && src.back() == '\r')
        src.remove_suffix(1);
    err.line = line;
    err.linepos = col;
    err.filepos = chars;
    err.srcText = WideFromUtf8(src);
}

bool DecodeToUtf8(std::string_view b, std::string& out, ParseErrorInfo& err) {
    out.clear();
    auto at = [&](size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0x100u; };
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        out.assign(b.substr(3));
        return true;
    }
    if (at(0) == 0xFF && at(1) == 0xFE) {
        AppendUtf16(out, b.substr(2), false);
        return true;
    }
    if (at(0) == 0xFE && at(1) == 0xFF) {
        AppendUtf16(out, b.substr(2), true);
        return true;
    }
    if (at(0) == '<' && at(1) == 0 && at(2) == '?' && at(3) == 0) {
        AppendUtf16(out, b, false);
        return true;
    }
    if (at(0) == 0 && at(1) == '<' && at(2) == 0 && at(3) == '?') {
        AppendUtf16(out, b, true);
        return true;
    }
    std::string encoding;
    if (b.substr(0, 5) == "<?xml") {
        size_t end = b.find("?>");
        std::string_view decl = b.substr(0, end);
        size_t e = decl.find("encoding");
        if (e != std::string_view::npos) {
            size_t q = decl.find_first_of("\"'", e);
            if (q != std::string_view::npos) {
                size_t q2 = decl.find(decl[q], q + 1);
                if (q2 != std::string_view::npos)
                    encoding = Lower(decl.substr(q + 1, q2 - q - 1));
            }
        }
    }
    if (encoding.empty() || encoding == "utf-8" || encoding == "utf8" || encoding == "us-ascii" ||
        encoding == "ascii" || encoding == "utf-16" || encoding == "unicode") {
        out.assign(b);
        return true;
    }
    if (encoding == "iso-8859-1" || encoding == "latin1" || encoding == "iso_8859-1" || encoding == "l1") {
        out.reserve(b.size());
        for (char c : b)
            AppendCodePoint(out, static_cast<unsigned char>(c));
        return true;
    }
    if (encoding == "windows-1252" || encoding == "cp1252") {
        AppendUtf8(out, text::FromAnsi(b));
        return true;
    }
    err.errorCode = errors::kBadEncoding;
    err.reason = L"System does not support the specified encoding.";
    SetPosition(b, 0, err);
    return false;
}

bool ParseUtf8(pugi::xml_document& doc, const std::string& text, const ParseOptions& options,
               ParseErrorInfo& err) {
    err = ParseErrorInfo();
    if (size_t bad = FindBadCharacter(text); bad != std::string_view::npos) {
        doc.reset();
        Fail(err, errors::kBadChar, L"An invalid character was found in text content.");
        SetPosition(text, bad, err);
        return false;
    }
    EntityScan scan;
    if (HasOtherReferences(text)) {
        ScanEntities(text, scan);
        if (scan.errorCode) {
            doc.reset();
            Fail(err, scan.errorCode, scan.reason);
            SetPosition(text, scan.errorOffset, err);
            return false;
        }
    }
    unsigned flags = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                     pugi::parse_eol | pugi::parse_wconv_attribute;
    if (!scan.needsExpansion)
        flags |= pugi::parse_escapes;
    if (options.preserveWhiteSpace)
        flags |= pugi::parse_ws_pcdata;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8);
    if (!r) {
        ReportParserStatus(r, text, err);
        doc.reset();
        return false;
    }
    if (!CheckStructure(doc, text, err)) {
        doc.reset();
        return false;
    }
    if (!scan.needsExpansion && text.find("&#") != std::string::npos)
        if (pugi::xml_node where = FindBadValue(doc)) {
            ptrdiff_t off = where.offset_debug();
            doc.reset();
            Fail(err, errors::kBadChar, L"A character reference names no character XML allows.");
            SetPosition(text, off < 0 ? 0 : static_cast<size_t>(off), err);
            return false;
        }
    if (scan.needsExpansion) {
        pugi::xml_node where;
        ExpandStop stop = ExpandTree(doc, scan.entities, ExpansionBudget(text.size()), &where);
        if (stop != ExpandStop::None) {
            ptrdiff_t off = where ? where.offset_debug() : -1;
            doc.reset();
            if (stop == ExpandStop::BadChar)
                Fail(err, errors::kBadChar,
                     L"An entity holds a character reference to no character XML allows.");
            else if (stop == ExpandStop::ExternalInAttribute)
                Fail(err, errors::kExternalEntityInAttribute,
                     L"An attribute value cannot reference an external entity.");
            else
                Fail(err, errors::kEntityLimit, L"Entity expansion exceeds the allowed depth or size.");
            SetPosition(text, off < 0 ? 0 : static_cast<size_t>(off), err);
            return false;
        }
    }
    return true;
}

} // namespace xml::detail
