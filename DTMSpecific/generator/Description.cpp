#include "DTMSpecific/generator/Description.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace description {

namespace {

// Where a statement stands, for the refusal text.
struct Place {
    const std::string& file;
    int line;
};

[[noreturn]] void Fail(const Place& at, const std::string& reason) {
    throw Error(at.file + ":" + std::to_string(at.line) + ": " + reason);
}

// Splits a line into words; a double-quoted word may hold spaces (no escapes). A word of the form
// key="..." keeps its quotes out: key=... .
std::vector<std::string> Split(const std::string& line, const Place& at) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size() || line[i] == '#')
            break;
        std::string word;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] == '"') {
                const size_t end = line.find('"', i + 1);
                if (end == std::string::npos)
                    Fail(at, "unterminated quoted text");
                word += line.substr(i + 1, end - i - 1);
                i = end + 1;
            } else {
                word += line[i++];
            }
        }
        words.push_back(word);
    }
    return words;
}

long long Integer(const std::string& word, const Place& at, long long minimum, long long maximum) {
    if (word.empty())
        Fail(at, "a number is missing");
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(word.c_str(), &end, 10);
    if (errno || *end || end == word.c_str())
        Fail(at, "not a whole number: '" + word + "'");
    if (value < minimum || value > maximum)
        Fail(at, "number out of range: " + word);
    return value;
}

double Real(const std::string& word, const Place& at) {
    if (word == "max")
        return FLT_MAX;
    if (word == "-max")
        return -static_cast<double>(FLT_MAX);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(word.c_str(), &end);
    if (errno || *end || end == word.c_str() || value != value)
        Fail(at, "not a number: '" + word + "'");
    return value;
}

// "a" or "a-b" (inclusive, ascending).
std::vector<uint32_t> Codes(const std::vector<std::string>& words, size_t first, const Place& at,
                            uint32_t limit) {
    std::vector<uint32_t> codes;
    for (size_t i = first; i < words.size(); ++i) {
        const std::string& word = words[i];
        const size_t dash = word.find('-', 1);
        if (dash == std::string::npos) {
            codes.push_back(static_cast<uint32_t>(Integer(word, at, 0, limit)));
            continue;
        }
        const auto from = Integer(word.substr(0, dash), at, 0, limit);
        const auto to = Integer(word.substr(dash + 1), at, 0, limit);
        if (to < from)
            Fail(at, "descending range " + word);
        for (auto c = from; c <= to; ++c)
            codes.push_back(static_cast<uint32_t>(c));
    }
    return codes;
}

bool IsIdentifier(const std::string& word) {
    if (word.empty())
        return false;
    for (char c : word)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return !std::isdigit(static_cast<unsigned char>(word[0]));
}

struct TypeInfo {
    const char* word;
    Kind kind;
    int32_t dataType;
};

constexpr TypeInfo Types[] = {
    {"float", Kind::Numeric, 50},     {"uint8", Kind::Numeric, 10}, {"uint24", Kind::Numeric, 12},
    {"int8", Kind::Numeric, 18},      {"enum8", Kind::Enum8, 60},   {"enum16", Kind::Enum16, 61},
    {"bitenum8", Kind::BitEnum8, 70}, {"packed", Kind::String, 80}, {"ascii", Kind::String, 81},
    {"index", Kind::Index, 1},        {"date", Kind::Date, 0},
};

bool IsEnumeration(Kind kind) {
    return kind == Kind::Enum8 || kind == Kind::Enum16 || kind == Kind::BitEnum8;
}

uint32_t ValueLimit(Kind kind) {
    return kind == Kind::Enum16 ? 0xFFFF : 0xFF;
}

std::string GeneratedKey(const Parameter& p, uint32_t value, bool help) {
    const bool bits = p.kind == Kind::BitEnum8;
    return p.name + "_" + std::to_string(value) +
           (bits ? (help ? "_BitEnumHelp" : "_BitEnumDescr") : (help ? "_EnumHelp" : "_EnumDescr"));
}

class Parser {
public:
    Parser(const std::string& file, const Tables& tables, Device& device)
        : m_file(file), m_tables(tables), m_device(device) {
        for (const auto& p : device.parameters)
            m_ids.insert(p.id);
        for (const auto& c : device.collections)
            m_ids.insert(c.id);
        for (const auto& i : device.images)
            m_ids.insert(i.id);
        for (auto id : device.standardIds)
            m_ids.insert(id);
    }

    void Run(const std::string& text) {
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        while (std::getline(lines, line)) {
            ++number;
            const Place at{m_file, number};
            const auto words = Split(line, at);
            if (!words.empty())
                Statement(words, at);
        }
    }

private:
    void Statement(const std::vector<std::string>& w, const Place& at) {
        const std::string& verb = w[0];
        if (verb == "param")
            return Declare(w, at);
        if (verb == "values" || verb == "value" || verb == "common" || verb == "units" ||
            verb == "classunits" || verb == "companies")
            return Values(w, at);
        if (verb == "unitlink" || verb == "dependent")
            return LinkStatement(w, at);
        if (verb == "record" || verb == "array")
            return CollectionStatement(w, at);
        if (verb == "member" || verb == "element" || verb == "indexed")
            return MemberStatement(w, at);
        if (verb == "image")
            return ImageStatement(w, at);
        if (verb == "standard") {
            for (size_t i = 1; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                const auto id = static_cast<int32_t>(Integer(w[i].substr(0, eq), at, 0, 0x7FFFFFFF));
                NewId(id, at);
                m_device.standardIds.push_back(id);
                if (eq != std::string::npos)
                    m_device.standardWidths[id] =
                        static_cast<uint32_t>(Integer(w[i].substr(eq + 1), at, 1, 255));
            }
            return EndBlock();
        }
        if (verb == "responsecode")
            return CommonCode(w, at);
        if (verb == "command")
            return CommandStatement(w, at);
        if (verb == "request" || verb == "response" || verb == "read" || verb == "write" || verb == "codes")
            return CommandPart(w, at);
        if (verb == "upload" || verb == "download")
            return ListStatement(w, at);
        if (verb == "identity")
            return IdentityStatement(w, at);
        if (verb == "tree" || verb == "menu" || verb == "end" || verb == "show" || verb == "method" ||
            verb == "caption" || verb == "column")
            return MenuStatement(w, at);
        if (verb == "notify") {
            for (auto id : Codes(w, 1, at, 0x7FFFFFFF))
                m_device.notifyOrder.push_back(static_cast<int32_t>(id));
            m_device.notifyPlace = at.file + ":" + std::to_string(at.line);
            return EndBlock();
        }
        if (verb == "devicemethod")
            return MethodStatement(w, at);
        if (verb == "text")
            return TextStatement(w, at);
        if (verb == "keys")
            return KeysStatement(w, at);
        if (verb == "unit")
            return UnitStatement(w, at);
        Fail(at, "unknown statement '" + verb + "'");
    }

    void EndBlock() {
        m_parameter = nullptr;
        m_collection = nullptr;
        m_command = nullptr;
    }

    // The value bytes a declared parameter occupies in a command's data; 0 for what cannot be
    // carried (records, arrays, images, unknown ids).
    uint32_t Width(int32_t id) const {
        for (const auto& p : m_device.parameters) {
            if (p.id != id)
                continue;
            switch (p.kind) {
            case Kind::Numeric:
                return p.dataType == 50 ? 4 : p.dataType == 12 ? 3 : 1;
            case Kind::Enum8:
            case Kind::BitEnum8:
            case Kind::Index:
                return 1;
            case Kind::Enum16:
                return 2;
            case Kind::String:
                return p.dataType == 80 ? p.length * 3 / 4 : p.length;
            case Kind::Date:
                return 3;
            }
        }
        const auto standard = m_device.standardWidths.find(id);
        return standard == m_device.standardWidths.end() ? 0 : standard->second;
    }

    void CommonCode(const std::vector<std::string>& w, const Place& at) {
        EndBlock();
        if (w.size() != 4 || !IsIdentifier(w[2]))
            Fail(at, "responsecode needs a code, a key and a type");
        ResponseCode code{static_cast<int32_t>(Integer(w[1], at, 0, 255)),
                          static_cast<int32_t>(Integer(w[3], at, 0, 6)), w[2]};
        if (!m_device.commonCodes.emplace(code.code, code).second)
            Fail(at, "response code " + w[1] + " given twice");
    }

    void CommandStatement(const std::vector<std::string>& w, const Place& at) {
        EndBlock();
        if (w.size() != 2)
            Fail(at, "command needs its number");
        Command c;
        c.number = static_cast<int32_t>(Integer(w[1], at, 0, 255));
        c.file = m_file;
        c.line = at.line;
        for (const auto& other : m_device.commands)
            if (other.number == c.number)
                Fail(at, "command " + w[1] + " declared twice");
        m_device.commands.push_back(c);
        m_command = &m_device.commands.back();
    }

    // "<offset>[-<last>]:<id>[&<mask>]" or "<offset>:const=<byte>"; the offsets must follow from the
    // widths, and masked items share a group of bytes the way the command layer packs them.
    std::vector<CommandItem> Items(const std::vector<std::string>& w, const Place& at) {
        std::vector<CommandItem> items;
        uint32_t next = 0;
        bool groupOpen = false;
        uint32_t groupStart = 0, groupWidth = 0, groupMask = 0;
        auto closeGroup = [&] {
            if (groupOpen)
                next = groupStart + groupWidth;
            groupOpen = false;
        };
        for (size_t i = 1; i < w.size(); ++i) {
            const std::string& word = w[i];
            const size_t colon = word.find(':');
            if (colon == std::string::npos)
                Fail(at, "an item is <offset>:<parameter id> or <offset>:const=<byte>: '" + word + "'");
            const std::string place = word.substr(0, colon), what = word.substr(colon + 1);
            const size_t dash = place.find('-');
            const auto offset = static_cast<uint32_t>(Integer(place.substr(0, dash), at, 0, 255));
            const auto last = dash == std::string::npos
                                  ? offset
                                  : static_cast<uint32_t>(Integer(place.substr(dash + 1), at, 0, 255));
            CommandItem item;
            uint32_t width = 1;
            if (what.rfind("const=", 0) == 0) {
                if (groupOpen)
                    Fail(at, "a constant inside an open bit-field group");
                item.constant = true;
                item.byte = static_cast<uint8_t>(Integer(what.substr(6), at, 0, 255));
            } else {
                const size_t amp = what.find('&');
                item.id = static_cast<int32_t>(Integer(what.substr(0, amp), at, 0, 0x7FFFFFFF));
                width = Width(item.id);
                if (width == 0)
                    Fail(at, "item names no declared value parameter: " + what.substr(0, amp));
                if (amp != std::string::npos) {
                    const std::string mask = what.substr(amp + 1);
                    char* end = nullptr;
                    item.mask = static_cast<uint32_t>(std::strtoul(mask.c_str(), &end, 0));
                    if (*end || item.mask == 0)
                        Fail(at, "bad mask '" + mask + "'");
                }
            }
            if (item.mask) {
                uint32_t maskWidth = 1;
                while (maskWidth < 4 && (item.mask >> (8 * maskWidth)))
                    ++maskWidth;
                if (!groupOpen || (groupMask & item.mask) || groupWidth < maskWidth) {
                    closeGroup();
                    groupOpen = true;
                    groupStart = next;
                    groupWidth = maskWidth;
                    groupMask = 0;
                }
                groupMask |= item.mask;
                if (offset != groupStart || last != groupStart + maskWidth - 1)
                    Fail(at, "item '" + word + "' stands at " + std::to_string(groupStart));
            } else {
                closeGroup();
                if (offset != next || last != next + width - 1)
                    Fail(at, "item '" + word + "' stands at " + std::to_string(next) +
                                 (width > 1 ? "-" + std::to_string(next + width - 1) : std::string()));
                next += width;
            }
            items.push_back(item);
        }
        return items;
    }

    static bool Carries(const std::vector<CommandItem>& items, int32_t id) {
        for (const auto& item : items)
            if (!item.constant && item.id == id)
                return true;
        return false;
    }

    void CommandPart(const std::vector<std::string>& w, const Place& at) {
        if (!m_command)
            Fail(at, "'" + w[0] + "' outside a command");
        Command& c = *m_command;
        const std::string& verb = w[0];
        if (verb == "request") {
            c.request = Items(w, at);
        } else if (verb == "response") {
            if (w.size() == 2 && w[1] == "as-request") {
                c.response = c.request;
            } else if (w.size() == 2 && w[1].rfind("as=", 0) == 0) {
                const auto other = Integer(w[1].substr(3), at, 0, 255);
                const Command* source = nullptr;
                for (const auto& d : m_device.commands)
                    if (d.number == other)
                        source = &d;
                if (!source)
                    Fail(at, "command " + w[1].substr(3) + " is not declared before");
                c.response = source->response;
            } else {
                c.response = Items(w, at);
            }
        } else if (verb == "read" || verb == "write") {
            const bool write = verb == "write";
            if (!(write ? c.reads : c.writes).empty())
                Fail(at, "a command registers read or write entries, not both");
            for (auto id : Codes(w, 1, at, 0x7FFFFFFF)) {
                if (!Carries(write ? c.request : c.response, static_cast<int32_t>(id)))
                    Fail(at, "entry for parameter " + std::to_string(id) + " that the " +
                                 (write ? "request" : "response") + " does not carry");
                (write ? c.writes : c.reads).push_back(static_cast<int32_t>(id));
            }
        } else {
            for (size_t i = 1; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                ResponseCode code;
                code.code = static_cast<int32_t>(Integer(w[i].substr(0, eq), at, 0, 255));
                if (eq == std::string::npos) {
                    const auto common = m_device.commonCodes.find(code.code);
                    if (common == m_device.commonCodes.end())
                        Fail(at, "response code " + std::to_string(code.code) + " needs a key and a type");
                    code = common->second;
                } else {
                    const std::string rest = w[i].substr(eq + 1);
                    const size_t colon = rest.rfind(':');
                    if (colon == std::string::npos || !IsIdentifier(rest.substr(0, colon)))
                        Fail(at, "a response code is <code>=<key>:<type>");
                    code.key = rest.substr(0, colon);
                    code.type = static_cast<int32_t>(Integer(rest.substr(colon + 1), at, 0, 6));
                }
                if (!c.codes.empty() && c.codes.back().code >= code.code)
                    Fail(at, "response codes go in ascending order");
                c.codes.push_back(code);
            }
        }
    }

    void ListStatement(const std::vector<std::string>& w, const Place& at) {
        EndBlock();
        auto& list = w[0] == "upload" ? m_device.uploadIds : m_device.downloadIds;
        for (auto id : Codes(w, 1, at, 0x7FFFFFFF)) {
            if (Width(static_cast<int32_t>(id)) == 0)
                Fail(at, "link to undeclared parameter " + std::to_string(id));
            for (auto present : list)
                if (present == static_cast<int32_t>(id))
                    Fail(at, "parameter " + std::to_string(id) + " listed twice");
            list.push_back(static_cast<int32_t>(id));
        }
    }

    // tree online|offline <ProgID>; menu <id> <name> ... end; show <id> [readonly]; method <name>;
    // caption "<text>"; column. Every menu opens with a caption of its own label.
    void MenuStatement(const std::vector<std::string>& w, const Place& at) {
        EndBlock();
        const std::string& verb = w[0];
        m_device.lastMenuPlace = at.file + ":" + std::to_string(at.line);
        auto& ops = m_device.menuOps;
        if (verb == "tree") {
            if (w.size() != 3 || (w[1] != "online" && w[1] != "offline") || w[2].empty())
                Fail(at, "tree needs online or offline and a ProgID");
            if (m_device.openMenus)
                Fail(at, "a menu of the previous tree is not closed");
            m_menuPrefix = w[1] == "online" ? "Online menu: " : "Offline menu: ";
            ops.push_back({MenuOp::Tree, 0, w[2], std::string(), false});
            return;
        }
        if (m_menuPrefix.empty())
            Fail(at, "'" + verb + "' outside a menu tree");
        if (verb == "menu") {
            if (w.size() != 3 || !IsIdentifier(w[2]))
                Fail(at, "menu needs an id and a name");
            const auto id = static_cast<int32_t>(Integer(w[1], at, 0, 0x7FFFFFFF));
            if (!m_menuIds.insert(id).second)
                Fail(at, "menu " + w[1] + " declared twice");
            const std::string label = "{" + w[2] + "_Label}";
            ops.push_back({MenuOp::Begin, id, label, m_menuPrefix + w[2], false});
            ops.push_back({MenuOp::Caption, 0, label, std::string(), false});
            ++m_device.openMenus;
            return;
        }
        if (!m_device.openMenus)
            Fail(at, "'" + verb + "' outside a menu");
        if (verb == "end") {
            if (w.size() != 1)
                Fail(at, "end stands alone");
            ops.push_back({MenuOp::End, 0, std::string(), std::string(), false});
            --m_device.openMenus;
        } else if (verb == "show") {
            if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "readonly"))
                Fail(at, "show needs a parameter id and may be readonly");
            const auto id = static_cast<int32_t>(Integer(w[1], at, 0, 0x7FFFFFFF));
            if (Width(id) == 0)
                Fail(at, "menu entry for undeclared parameter " + w[1]);
            ops.push_back({MenuOp::Parameter, id, std::string(), std::string(), w.size() == 3});
        } else if (verb == "method") {
            if (w.size() != 2 || !IsIdentifier(w[1]))
                Fail(at, "method needs a method name");
            ops.push_back({MenuOp::Method, 0, w[1], std::string(), false});
        } else if (verb == "caption") {
            if (w.size() != 2)
                Fail(at, "caption needs its label text");
            ops.push_back({MenuOp::Caption, 0, w[1], std::string(), false});
        } else {
            if (w.size() != 1)
                Fail(at, "column stands alone");
            ops.push_back({MenuOp::Column, 0, std::string(), std::string(), false});
        }
    }

    void IdentityStatement(const std::vector<std::string>& w, const Place& at) {
        EndBlock();
        if (w.size() != 4)
            Fail(at, "identity needs a manufacturer, a device type and a device revision");
        for (int i = 0; i < 3; ++i) {
            char* end = nullptr;
            const unsigned long value = std::strtoul(w[i + 1].c_str(), &end, 0);
            if (*end || w[i + 1].empty() || value > 255)
                Fail(at, "not a byte: '" + w[i + 1] + "'");
            m_device.identity[i] = static_cast<uint8_t>(value);
        }
        m_device.hasIdentity = true;
    }

    void NewId(int32_t id, const Place& at) {
        if (!m_ids.insert(id).second)
            Fail(at, "id " + std::to_string(id) + " declared twice");
    }

    void Declare(const std::vector<std::string>& w, const Place& at) {
        EndBlock();
        if (w.size() < 4)
            Fail(at, "param needs an id, a name and a type");
        Parameter p;
        p.file = m_file;
        p.line = at.line;
        p.id = static_cast<int32_t>(Integer(w[1], at, 0, 0x7FFFFFFF));
        p.name = w[2];
        if (!IsIdentifier(p.name))
            Fail(at, "bad name '" + p.name + "'");
        const TypeInfo* type = nullptr;
        for (const auto& t : Types)
            if (w[3] == t.word)
                type = &t;
        if (!type)
            Fail(at, "bad type '" + w[3] + "'");
        p.kind = type->kind;
        p.dataType = type->dataType;
        p.label = p.name + "_Label";
        p.help = p.name + "_Help";
        bool hasMin = false, hasMax = false, hasVis = false, hasHdl = false;
        for (size_t i = 4; i < w.size(); ++i) {
            const size_t eq = w[i].find('=');
            const std::string key = w[i].substr(0, eq);
            const std::string value = eq == std::string::npos ? std::string() : w[i].substr(eq + 1);
            const bool numeric = p.kind == Kind::Numeric;
            if (eq == std::string::npos && key == "dynamic")
                p.dynamic = true;
            else if (eq == std::string::npos)
                Fail(at, "unknown attribute '" + key + "'");
            else if (key == "label")
                p.label = value == "none" ? std::nullopt : std::optional<std::string>(value);
            else if (key == "help")
                p.help = value;
            else if (key == "format" && numeric)
                p.editFormat = value;
            else if (key == "min" && numeric)
                p.minimum = Real(value, at), hasMin = true;
            else if (key == "max" && numeric)
                p.maximum = Real(value, at), hasMax = true;
            else if (key == "factor" && numeric)
                p.factor = Real(value, at);
            else if (key == "unit" && numeric)
                p.unit = value;
            else if (key == "signal")
                p.signalType = static_cast<int32_t>(Integer(value, at, 0, 2));
            else if (key == "vis")
                p.visible = Integer(value, at, 0, 1) == 1, hasVis = true;
            else if (key == "hdl")
                p.handling = static_cast<int32_t>(Integer(value, at, 0, 3)), hasHdl = true;
            else if (key == "default" && IsEnumeration(p.kind))
                p.defaultValue = static_cast<uint32_t>(Integer(value, at, 0, ValueLimit(p.kind)));
            else if (key == "updater") {
                if (value != "CUpdater_" + p.name)
                    Fail(at, "the updater of " + p.name + " is CUpdater_" + p.name);
                p.updater = value;
            } else if (key == "len" && p.kind == Kind::String)
                p.length = static_cast<uint32_t>(Integer(value, at, 1, 255));
            else if (key == "array" && p.kind == Kind::Index)
                p.arrayId = static_cast<int32_t>(Integer(value, at, 0, 0x7FFFFFFF));
            else
                Fail(at, "attribute '" + key + "' does not apply to " + w[3]);
        }
        if (p.kind == Kind::Numeric && !(hasMin && hasMax))
            Fail(at, "a numeric parameter needs min and max");
        if (p.kind == Kind::Numeric && p.minimum > p.maximum)
            Fail(at, "min is above max");
        if (p.kind == Kind::String && p.length == 0)
            Fail(at, "a string parameter needs len");
        if (p.kind == Kind::Index && p.arrayId == 0)
            Fail(at, "an index parameter needs array");
        if (!hasVis || !hasHdl)
            Fail(at, "vis and hdl are required");
        NewId(p.id, at);
        m_device.parameters.push_back(p);
        m_parameter = &m_device.parameters.back();
    }

    void Add(uint32_t value, const std::string& description, const std::string& help, const Place& at) {
        Parameter& p = *m_parameter;
        if (p.kind == Kind::BitEnum8 && (value == 0 || (value & (value - 1))))
            Fail(at, "a bit enumeration value is one bit");
        for (const auto& v : p.values)
            if (v.value == value)
                Fail(at, "value " + std::to_string(value) + " given twice");
        if (description.empty())
            Fail(at, "a value needs a description key");
        p.values.push_back({value, description, help});
    }

    void Values(const std::vector<std::string>& w, const Place& at) {
        if (!m_parameter || !IsEnumeration(m_parameter->kind))
            Fail(at, "'" + w[0] + "' outside an enumeration");
        Parameter& p = *m_parameter;
        const uint32_t limit = ValueLimit(p.kind);
        const std::string& verb = w[0];
        if (verb == "value") {
            if (w.size() < 3 || w.size() > 4)
                Fail(at, "value needs a value, a description key and may have a help key");
            Add(static_cast<uint32_t>(Integer(w[1], at, 0, limit)), w[2], w.size() > 3 ? w[3] : std::string(),
                at);
        } else if (verb == "values") {
            const bool help = w.size() > 1 && w.back() == "help";
            std::vector<std::string> codes(w.begin(), help ? w.end() - 1 : w.end());
            for (auto v : Codes(codes, 1, at, limit))
                Add(v, GeneratedKey(p, v, false), help ? GeneratedKey(p, v, true) : std::string(), at);
        } else if (verb == "common") {
            const char* keys[] = {"not_used", "none", "unknown", "special"};
            for (uint32_t i = 0; i < 4; ++i)
                Add(250 + i, keys[i], std::string(), at);
        } else if (verb == "units") {
            for (auto code : Codes(w, 1, at, 255))
                AddUnit(code, code, at);
        } else if (verb == "classunits") {
            if (w.size() < 3)
                Fail(at, "classunits needs a class and units");
            const auto cls = static_cast<uint32_t>(Integer(w[1], at, 1, 255));
            for (size_t i = 2; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                const auto code = static_cast<uint32_t>(Integer(w[i].substr(0, eq), at, 0, 255));
                const uint32_t value =
                    eq == std::string::npos
                        ? cls * 256 + code
                        : static_cast<uint32_t>(Integer(w[i].substr(eq + 1), at, 0, limit));
                AddUnit(code, value, at);
            }
        } else {
            for (auto code : Codes(w, 1, at, limit)) {
                const auto row = m_tables.companies.find(code);
                if (row == m_tables.companies.end())
                    Fail(at, "manufacturer " + std::to_string(code) + " is not in the manufacturer table");
                Add(code, row->second, std::string(), at);
                p.values.back().namedByKey = !row->second.ends_with("_EnumDescr");
            }
        }
    }

    void AddUnit(uint32_t code, uint32_t value, const Place& at) {
        if (m_parameter->kind != Kind::Enum16 && value > 255)
            Fail(at, "unit value too wide");
        const auto row = m_tables.units.find(code);
        if (row == m_tables.units.end())
            Fail(at, "unit " + std::to_string(code) + " is not in the unit table");
        Add(value, row->second.key, row->second.helpKey, at);
    }

    const Parameter* Declared(int32_t id, const Place& at) {
        for (const auto& p : m_device.parameters)
            if (p.id == id)
                return &p;
        Fail(at, "link to undeclared parameter " + std::to_string(id));
    }

    void LinkStatement(const std::vector<std::string>& w, const Place& at) {
        EndBlock();
        if (w.size() != 3)
            Fail(at, w[0] + " needs two ids");
        Link link;
        link.value = static_cast<int32_t>(Integer(w[1], at, 0, 0x7FFFFFFF));
        link.unit = static_cast<int32_t>(Integer(w[2], at, 0, 0x7FFFFFFF));
        link.setsUnit = w[0] == "unitlink";
        Declared(link.value, at);
        const Parameter* unit = Declared(link.unit, at);
        if (link.setsUnit && !IsEnumeration(unit->kind))
            Fail(at, "a unit parameter is an enumeration");
        m_device.links.push_back(link);
    }

    void CollectionStatement(const std::vector<std::string>& w, const Place& at) {
        EndBlock();
        if (w.size() != 3 || !IsIdentifier(w[2]))
            Fail(at, w[0] + " needs an id and a name");
        Collection c;
        c.id = static_cast<int32_t>(Integer(w[1], at, 0, 0x7FFFFFFF));
        c.name = w[2];
        c.isArray = w[0] == "array";
        NewId(c.id, at);
        m_device.collections.push_back(c);
        m_collection = &m_device.collections.back();
    }

    void MemberStatement(const std::vector<std::string>& w, const Place& at) {
        if (!m_collection)
            Fail(at, "'" + w[0] + "' outside a record or array");
        if ((w[0] == "member" && m_collection->isArray) || (w[0] == "element" && !m_collection->isArray))
            Fail(at,
                 "'" + w[0] + "' does not belong in this " + (m_collection->isArray ? "array" : "record"));
        if (w.size() != 5)
            Fail(at, w[0] + " needs an id, a parameter id, a name key and a help key");
        Member m;
        m.memberId = static_cast<int32_t>(Integer(w[1], at, 0, 0x7FFFFFFF));
        m.parameterId = static_cast<int32_t>(Integer(w[2], at, 0, 0x7FFFFFFF));
        m.indexed = w[0] == "indexed";
        m.name = w[3];
        m.help = w[4];
        for (const auto& other : m_collection->members)
            if (other.memberId == m.memberId)
                Fail(at, "member " + std::to_string(m.memberId) + " given twice");
        bool known = false;
        for (const auto& p : m_device.parameters)
            known = known || p.id == m.parameterId;
        for (const auto& c : m_device.collections)
            known = known || (c.id == m.parameterId && &c != m_collection);
        for (auto id : m_device.standardIds)
            known = known || id == m.parameterId;
        if (!known)
            Fail(at, "link to undeclared parameter " + std::to_string(m.parameterId));
        m_collection->members.push_back(m);
    }

    void ImageStatement(const std::vector<std::string>& w, const Place& at) {
        EndBlock();
        if (w.size() != 4 || !IsIdentifier(w[2]))
            Fail(at, "image needs an id, a name and a path key");
        Image image{static_cast<int32_t>(Integer(w[1], at, 0, 0x7FFFFFFF)), w[2], w[3]};
        NewId(image.id, at);
        m_device.images.push_back(image);
    }

    // devicemethod <id> <name> <label key> [<help key>]: one row of the method table, ids ascending.
    void MethodStatement(const std::vector<std::string>& w, const Place& at) {
        EndBlock();
        if (w.size() != 4 && w.size() != 5)
            Fail(at, "devicemethod needs an id, a name, a label key and maybe a help key");
        const auto id = static_cast<int32_t>(Integer(w[1], at, 0, 0x7FFFFFFF));
        auto& methods = m_device.methods;
        if (!methods.empty() && id <= methods.back().id)
            Fail(at, "method ids must ascend");
        for (char c : w[2])
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                Fail(at, "method name '" + w[2] + "' is not an identifier");
        for (const auto& m : methods)
            if (m.name == w[2])
                Fail(at, "method " + w[2] + " declared twice");
        methods.push_back({id, w[2], w[3], w.size() == 5 ? w[4] : std::string(), at.file, at.line});
    }

    void TextStatement(const std::vector<std::string>& w, const Place& at) {
        EndBlock();
        if (w.size() != 3 || w[1].empty())
            Fail(at, "text needs a key and its text");
        m_device.texts.emplace_back(w[1], w[2]);
    }

    // keys <pattern with {}> [unit] [text=<pattern>] <codes...>: keys formed at run time.
    void KeysStatement(const std::vector<std::string>& w, const Place& at) {
        EndBlock();
        if (w.size() < 3 || w[1].find("{}") == std::string::npos)
            Fail(at, "keys needs a pattern with {} and codes");
        size_t first = 2;
        bool unitText = false;
        std::string textPattern;
        for (; first < w.size(); ++first) {
            if (w[first] == "unit")
                unitText = true;
            else if (w[first].rfind("text=", 0) == 0)
                textPattern = w[first].substr(5);
            else
                break;
        }
        auto fill = [](std::string pattern, const std::string& code) {
            for (size_t pos; (pos = pattern.find("{}")) != std::string::npos;)
                pattern.replace(pos, 2, code);
            return pattern;
        };
        for (auto code : Codes(w, first, at, 0xFFFF)) {
            const std::string key = fill(w[1], std::to_string(code));
            std::string text;
            if (!textPattern.empty())
                text = fill(textPattern, std::to_string(code));
            else if (unitText)
                m_device.unitTextKeys[key] = code;
            else
                text = RuleText(key);
            m_device.texts.emplace_back(key, text);
        }
    }

    // unit <code> "<symbol>": the text of the unit's dictionary key; a code the unit table does
    // not hold (an expansion code) only serves the keys formed at run time.
    void UnitStatement(const std::vector<std::string>& w, const Place& at) {
        EndBlock();
        if (w.size() != 3 || w[2].empty())
            Fail(at, "unit needs a code and its symbol");
        const auto code = static_cast<uint32_t>(Integer(w[1], at, 0, 255));
        if (!m_device.unitSymbols.emplace(code, w[2]).second)
            Fail(at, "unit " + w[1] + " given twice");
    }

    const std::string& m_file;
    const Tables& m_tables;
    Device& m_device;
    std::set<int32_t> m_ids;
    Parameter* m_parameter = nullptr;
    Collection* m_collection = nullptr;
    Command* m_command = nullptr;
    std::string m_menuPrefix;
    std::set<int32_t> m_menuIds;
};

std::vector<std::vector<std::string>> Rows(const std::string& text, const std::string& file, size_t columns) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (number == 1 || line.empty())
            continue;
        std::vector<std::string> cells;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        cells.push_back(line.substr(start));
        if (cells.size() < columns)
            Fail({file, number}, "expected " + std::to_string(columns) + " columns");
        rows.push_back(cells);
        rows.back().push_back(std::to_string(number));
    }
    return rows;
}

} // namespace

Tables ReadTables(const std::string& unitsText, const std::string& unitsFile,
                  const std::string& companiesText, const std::string& companiesFile) {
    Tables tables;
    for (const auto& r : Rows(unitsText, unitsFile, 4)) {
        const Place at{unitsFile, std::stoi(r.back())};
        const auto code = static_cast<uint32_t>(Integer(r[0], at, 0, 255));
        if (!IsIdentifier(r[1]) || (!r[3].empty() && !IsIdentifier(r[3])))
            Fail(at, "bad key");
        if (!tables.units.emplace(code, UnitRow{r[1], r[2], r[3]}).second)
            Fail(at, "unit " + r[0] + " given twice");
    }
    for (const auto& r : Rows(companiesText, companiesFile, 2)) {
        const Place at{companiesFile, std::stoi(r.back())};
        const auto code = static_cast<uint32_t>(Integer(r[0], at, 0, 255));
        if (!IsIdentifier(r[1]))
            Fail(at, "bad key");
        if (!tables.companies.emplace(code, r[1]).second)
            Fail(at, "manufacturer " + r[0] + " given twice");
    }
    return tables;
}

void Parse(const std::string& text, const std::string& file, const Tables& tables, Device& device) {
    Parser parser(file, tables, device);
    parser.Run(text);
}

void Check(const Device& device) {
    if (device.openMenus)
        throw Error(device.lastMenuPlace + ": a menu is not closed");
    std::set<int32_t> arrays, values;
    for (const auto& c : device.collections)
        if (c.isArray)
            arrays.insert(c.id);
    for (const auto& p : device.parameters) {
        values.insert(p.id);
        if (p.kind == Kind::Index && !arrays.count(p.arrayId))
            Fail({p.file, p.line}, "index parameter " + p.name + " refers to no declared index array");
        if (p.defaultValue) {
            bool listed = false;
            for (const auto& v : p.values)
                listed = listed || v.value == *p.defaultValue;
            if (!listed)
                Fail({p.file, p.line}, "the default of " + p.name + " is not among its values");
        }
    }
    for (auto id : device.standardIds)
        values.insert(id);
    std::set<std::string> methodNames;
    for (const auto& m : device.methods)
        methodNames.insert(m.name);
    for (const auto& op : device.menuOps)
        if (op.kind == MenuOp::Method && !methodNames.count(op.text))
            throw Error(device.lastMenuPlace + ": a menu names undeclared method " + op.text);
    std::set<int32_t> notified;
    for (auto id : device.notifyOrder) {
        const std::string& where = device.notifyPlace;
        if (!values.count(id))
            throw Error(where + ": notify names undeclared parameter " + std::to_string(id));
        if (!notified.insert(id).second)
            throw Error(where + ": notify names parameter " + std::to_string(id) + " twice");
    }
}

std::string RuleText(const std::string& key) {
    static const char* const suffixes[] = {"_BitEnumDescr", "_BitEnumHelp", "_EnumDescr", "_EnumHelp",
                                           "_enumDescr",    "_Label",       "_Help",      "_help"};
    std::string text = key;
    for (const char* suffix : suffixes) {
        const std::string s(suffix);
        if (text.size() > s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0) {
            text.resize(text.size() - s.size());
            break;
        }
    }
    for (char& c : text)
        if (c == '_')
            c = ' ';
    return text;
}

std::vector<std::pair<std::string, std::string>> CollectTexts(const Device& device, const Tables& tables) {
    std::map<std::string, std::string> given(device.texts.begin(), device.texts.end());
    for (const auto& [code, row] : tables.units) {
        if (!row.helpKey.empty())
            given.emplace(row.helpKey, row.words);
        const auto symbol = device.unitSymbols.find(code);
        if (symbol != device.unitSymbols.end())
            given.emplace(row.key, symbol->second);
    }
    for (const auto& [key, code] : device.unitTextKeys) {
        const auto symbol = device.unitSymbols.find(code);
        if (symbol == device.unitSymbols.end())
            throw Error("keys " + key + ": unit " + std::to_string(code) + " has no symbol");
        given[key] = symbol->second;
    }
    for (const auto& p : device.parameters)
        for (const auto& v : p.values)
            for (const std::string* key : {&v.description, &v.help})
                if (!key->empty() && !given.count(*key) && !(key == &v.description && v.namedByKey))
                    Fail({p.file, p.line}, "value " + std::to_string(v.value) + " of " + p.name +
                                               " has no text: give one for " + *key);
    std::vector<std::pair<std::string, std::string>> texts;
    std::set<std::string> seen;
    auto use = [&](const std::string& key) {
        if (key.empty() || !seen.insert(key).second)
            return;
        const auto text = given.find(key);
        texts.emplace_back(key, text != given.end() ? text->second : RuleText(key));
    };
    for (const auto& p : device.parameters) {
        if (p.label)
            use(*p.label);
        use(p.help);
        if (p.unit)
            use(*p.unit);
        for (const auto& v : p.values) {
            use(v.description);
            use(v.help);
        }
    }
    for (const auto& c : device.collections)
        for (const auto& m : c.members) {
            use(m.name);
            use(m.help);
        }
    for (const auto& i : device.images)
        use(i.path);
    for (const auto& c : device.commands)
        for (const auto& code : c.codes)
            use(code.key);
    for (const auto& op : device.menuOps)
        if ((op.kind == MenuOp::Begin || op.kind == MenuOp::Caption) && op.text.size() > 2 &&
            op.text.front() == '{' && op.text.back() == '}')
            use(op.text.substr(1, op.text.size() - 2));
    for (const auto& m : device.methods) {
        use(m.label);
        use(m.help);
    }
    for (const auto& [key, text] : device.texts)
        use(key);
    return texts;
}

namespace {

std::string Literal(const std::string& text) {
    std::string out = "L\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string OptionalLiteral(const std::optional<std::string>& text) {
    return text ? Literal(*text) : "nullptr";
}

std::string Number(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    std::string text(buffer);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Numeric:
        return "Kind::Numeric";
    case Kind::Enum8:
        return "Kind::Enum8";
    case Kind::Enum16:
        return "Kind::Enum16";
    case Kind::BitEnum8:
        return "Kind::BitEnum8";
    case Kind::String:
        return "Kind::String";
    case Kind::Index:
        return "Kind::Index";
    case Kind::Date:
        return "Kind::Date";
    }
    return "Kind::Numeric";
}

std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string WriteTables(const Device& device) {
    std::ostringstream out;
    out << "// Written by the device description generator; edit the description, not this file.\n"
           "#include \"DTMSpecific/DeclarationTables.h\"\n"
           "#include \"DTMSpecific/DeviceMethods.h\"\n"
           "#include \"DTMSpecific/Updaters.h\"\n\n"
           "namespace declarations {\nnamespace {\n\n";
    out << "const PossibleValue Values[] = {\n";
    size_t valueCount = 0;
    for (const auto& p : device.parameters)
        for (const auto& v : p.values) {
            out << "    {" << v.value << "u, " << Literal(v.description) << ", " << Literal(v.help) << "},\n";
            ++valueCount;
        }
    if (!valueCount)
        out << "    {0u, L\"\", L\"\"},\n";
    out << "};\n\nconst Parameter Parameters[] = {\n";
    size_t first = 0;
    for (const auto& p : device.parameters) {
        out << "    {" << p.id << ", " << Literal(p.name) << ", " << KindName(p.kind) << ", " << p.dataType
            << ", " << (p.kind == Kind::Index ? static_cast<uint32_t>(p.arrayId) : p.length) << "u, "
            << OptionalLiteral(p.label) << ", " << Literal(p.help) << ", " << OptionalLiteral(p.editFormat)
            << ", " << OptionalLiteral(p.unit) << ", " << (p.kind == Kind::Numeric ? "true" : "false") << ", "
            << Number(p.minimum) << ", " << Number(p.maximum) << ", " << Number(p.factor) << ", "
            << (p.dynamic ? "true" : "false") << ", " << p.signalType << ", "
            << (p.visible ? "true" : "false") << ", " << p.handling << ", "
            << (p.defaultValue ? "true" : "false") << ", " << p.defaultValue.value_or(0) << "u, " << first
            << "u, " << p.values.size() << "u, "
            << (p.updater.empty() ? std::string("nullptr") : "&MakeUpdater<" + p.updater + ">") << "},\n";
        first += p.values.size();
    }
    out << "};\n\nconst Link Links[] = {\n";
    for (const auto& l : device.links)
        out << "    {" << l.value << ", " << l.unit << ", " << (l.setsUnit ? "true" : "false") << "},\n";
    if (device.links.empty())
        out << "    {0, 0, false},\n";
    out << "};\n\nconst Member Members[] = {\n";
    size_t memberCount = 0;
    for (const auto& c : device.collections)
        for (const auto& m : c.members) {
            out << "    {" << m.memberId << ", " << m.parameterId << ", " << (m.indexed ? "true" : "false")
                << ", " << Literal(m.name) << ", " << Literal(m.help) << "},\n";
            ++memberCount;
        }
    if (!memberCount)
        out << "    {0, 0, false, L\"\", L\"\"},\n";
    out << "};\n\nconst Collection Collections[] = {\n";
    first = 0;
    for (const auto& c : device.collections) {
        out << "    {" << c.id << ", " << Literal(c.name) << ", " << (c.isArray ? "true" : "false") << ", "
            << first << "u, " << c.members.size() << "u},\n";
        first += c.members.size();
    }
    if (device.collections.empty())
        out << "    {0, L\"\", false, 0u, 0u},\n";
    out << "};\n\nconst Image Images[] = {\n";
    for (const auto& i : device.images)
        out << "    {" << i.id << ", " << Literal(i.name) << ", " << Literal(i.path) << "},\n";
    if (device.images.empty())
        out << "    {0, L\"\", L\"\"},\n";
    out << "};\n\nconst CommandItem CommandItems[] = {\n";
    size_t itemCount = 0, entryCount = 0, codeCount = 0;
    auto writeItems = [&](const std::vector<CommandItem>& items) {
        for (const auto& item : items) {
            out << "    {" << (item.constant ? "true" : "false") << ", " << item.id << ", "
                << unsigned(item.byte) << ", " << item.mask << "u},\n";
            ++itemCount;
        }
    };
    for (const auto& c : device.commands) {
        writeItems(c.request);
        writeItems(c.response);
    }
    if (!itemCount)
        out << "    {false, 0, 0, 0u},\n";
    out << "};\n\nconst LONG SelectorEntries[] = {";
    for (const auto& c : device.commands)
        for (auto id : c.writes.empty() ? c.reads : c.writes) {
            out << (entryCount % 16 ? " " : "\n    ") << id << ",";
            ++entryCount;
        }
    if (!entryCount)
        out << "0";
    out << "\n};\n\nconst CommandResponseCode ResponseCodes[] = {\n";
    for (const auto& c : device.commands)
        for (const auto& code : c.codes) {
            out << "    {" << code.code << ", " << code.type << ", " << Literal(code.key) << "},\n";
            ++codeCount;
        }
    if (!codeCount)
        out << "    {0, 0, L\"\"},\n";
    out << "};\n\nconst Command Commands[] = {\n";
    size_t firstItem = 0, firstEntry = 0, firstCode = 0;
    for (const auto& c : device.commands) {
        const size_t entries = c.writes.empty() ? c.reads.size() : c.writes.size();
        out << "    {" << c.number << ", " << firstItem << "u, " << c.request.size() << "u, "
            << c.response.size() << "u, " << firstEntry << "u, " << entries << "u, "
            << (c.writes.empty() ? "false" : "true") << ", " << firstCode << "u, " << c.codes.size()
            << "u},\n";
        firstItem += c.request.size() + c.response.size();
        firstEntry += entries;
        firstCode += c.codes.size();
    }
    if (device.commands.empty())
        out << "    {0, 0u, 0u, 0u, 0u, 0u, false, 0u, 0u},\n";
    auto writeIds = [&](const char* name, const std::vector<int32_t>& ids) {
        out << "};\n\nconst LONG " << name << "[] = {";
        for (size_t i = 0; i < ids.size(); ++i)
            out << (i % 16 ? " " : "\n    ") << ids[i] << ",";
        if (ids.empty())
            out << "0";
        out << "\n";
    };
    out << "};\n\nconst MenuOp MenuOps[] = {\n";
    static const char* const opKinds[] = {"Tree", "Begin", "Caption", "Parameter", "Method", "Column", "End"};
    for (const auto& op : device.menuOps)
        out << "    {MenuOp::" << opKinds[op.kind] << ", " << op.id << ", " << Literal(op.text) << ", "
            << Literal(op.name) << ", " << (op.flag ? "true" : "false") << "},\n";
    if (device.menuOps.empty())
        out << "    {MenuOp::Tree, 0, L\"\", L\"\", false},\n";
    out << "};\n\nconst MethodEntry Methods[] = {\n";
    for (const auto& m : device.methods)
        out << "    {" << m.id << ", " << Literal(m.name) << ", " << Literal(m.label) << ", "
            << Literal(m.help) << ", &MakeMethod<CMethod_" << m.name << ">},\n";
    if (device.methods.empty())
        out << "    {0, L\"\", L\"\", L\"\", nullptr},\n";
    writeIds("UploadList", device.uploadIds);
    writeIds("DownloadList", device.downloadIds);
    out << "};\n\nconst LONG NotifyOrder[] = {";
    for (size_t i = 0; i < device.notifyOrder.size(); ++i)
        out << (i % 16 ? " " : "\n    ") << device.notifyOrder[i] << ",";
    if (device.notifyOrder.empty())
        out << "0";
    out << "\n};\n\n} // namespace\n\n"
           "const DeviceDeclarations& GetDeviceDeclarations() {\n"
           "    static const DeviceDeclarations declarations{\n"
           "        {Parameters, "
        << device.parameters.size() << "u},\n        {Values, " << valueCount << "u},\n        {Links, "
        << device.links.size() << "u},\n        {Members, " << memberCount << "u},\n        {Collections, "
        << device.collections.size() << "u},\n        {Images, " << device.images.size()
        << "u},\n        {NotifyOrder, " << device.notifyOrder.size() << "u},\n        {Commands, "
        << device.commands.size() << "u},\n        {CommandItems, " << itemCount
        << "u},\n        {SelectorEntries, " << entryCount << "u},\n        {ResponseCodes, " << codeCount
        << "u},\n        {UploadList, " << device.uploadIds.size() << "u},\n        {DownloadList, "
        << device.downloadIds.size() << "u},\n        {MenuOps, " << device.menuOps.size()
        << "u},\n        {Methods, " << device.methods.size() << "u},\n        "
        << (device.hasIdentity ? "true" : "false") << ", {" << unsigned(device.identity[0]) << ", "
        << unsigned(device.identity[1]) << ", " << unsigned(device.identity[2])
        << "}};\n    return declarations;\n}\n\n} // namespace declarations\n";
    return out.str();
}

std::string MergeTexts(const std::string& languageFile,
                       const std::vector<std::pair<std::string, std::string>>& texts) {
    const size_t end = languageFile.rfind("</texts>");
    if (end == std::string::npos)
        throw Error("the language file has no </texts>");
    std::string added;
    for (const auto& [key, text] : texts) {
        if (languageFile.find("key=\"" + XmlEscaped(key) + "\"") != std::string::npos)
            continue;
        added += "    <text key=\"" + XmlEscaped(key) + "\"><locale code=\"en-US\">" + XmlEscaped(text) +
                 "</locale></text>\n";
    }
    std::string merged = languageFile;
    size_t lineStart = merged.rfind('\n', end);
    lineStart = lineStart == std::string::npos ? end : lineStart + 1;
    merged.insert(lineStart, added);
    return merged;
}

} // namespace description
