// The device description of the transmitter as the generator reads it: parameters with their
// enumeration values, unit links, records, index arrays, images and the English texts of keys.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace description {

// A description that breaks a rule; what() is "<file>:<line>: <reason>".
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Kind { Numeric, Enum8, Enum16, BitEnum8, String, Index, Date };

struct Value {
    uint32_t value = 0;
    std::string description;
    std::string help;
    bool namedByKey = false; // a manufacturer's name: the rule gives its text
};

struct Parameter {
    int32_t id = 0;
    std::string name;
    Kind kind = Kind::Numeric;
    int32_t dataType = 0;
    uint32_t length = 0;              // characters of a string
    int32_t arrayId = 0;              // index array of an index parameter
    std::optional<std::string> label; // none: not set
    std::string help;
    std::optional<std::string> editFormat;
    std::optional<std::string> unit;
    bool hasRange = false;
    double minimum = 0, maximum = 0, factor = 1.0;
    bool dynamic = false;
    int32_t signalType = 0;
    bool visible = true;
    int32_t handling = 3;
    std::optional<uint32_t> defaultValue;
    std::string updater;
    std::vector<Value> values;
    std::string file;
    int line = 0;
};

struct Link {
    int32_t value = 0;
    int32_t unit = 0;
    bool setsUnit = true; // false: only the dependent list
};

struct Member {
    int32_t memberId = 0;
    int32_t parameterId = 0;
    bool indexed = false;
    std::string name;
    std::string help;
};

struct Collection {
    int32_t id = 0;
    std::string name;
    bool isArray = false;
    std::vector<Member> members;
};

struct Image {
    int32_t id = 0;
    std::string name;
    std::string path;
};

// One data item of a command's transaction 0: a parameter value (under a bit mask, 0: the whole
// value) or a constant byte.
struct CommandItem {
    bool constant = false;
    int32_t id = 0;
    uint8_t byte = 0;
    uint32_t mask = 0;
};

struct ResponseCode {
    int32_t code = 0;
    int32_t type = 0;
    std::string key;
};

struct Command {
    int32_t number = 0;
    std::vector<CommandItem> request;
    std::vector<CommandItem> response;
    std::vector<int32_t> reads;
    std::vector<int32_t> writes;
    std::vector<ResponseCode> codes; // ascending
    std::string file;
    int line = 0;
};

// One call of the menu declarations, in order.
struct MenuOp {
    enum Kind { Tree, Begin, Caption, Parameter, Method, Column, End } kind = Tree;
    int32_t id = 0;    // menu or parameter id
    std::string text;  // ProgID, label, caption or method name
    std::string name;  // menu name
    bool flag = false; // read-only parameter
};

// One device method of the method table: its class is CMethod_<name>.
struct Method {
    int32_t id = 0;
    std::string name;
    std::string label;
    std::string help; // empty: none
    std::string file;
    int line = 0;
};

// The rows of the two common tables the description draws on.
struct UnitRow {
    std::string key;
    std::string words;
    std::string helpKey;
};

struct Tables {
    std::map<uint32_t, UnitRow> units;
    std::map<uint32_t, std::string> companies;
};

struct Device {
    std::vector<int32_t> standardIds;
    std::map<int32_t, uint32_t> standardWidths;  // value bytes of the standard parameters
    std::map<int32_t, ResponseCode> commonCodes; // the codes a command names by number alone
    std::vector<Command> commands;               // in declaration order
    std::vector<int32_t> uploadIds;
    std::vector<int32_t> downloadIds;
    std::vector<MenuOp> menuOps;
    std::vector<Method> methods; // ascending ids
    int openMenus = 0;
    std::string lastMenuPlace; // "<file>:<line>" of the last menu statement
    bool hasIdentity = false;
    uint8_t identity[3] = {0, 0, 0}; // manufacturer, device type, device revision
    std::vector<Parameter> parameters;
    std::vector<Link> links;
    std::vector<Collection> collections;
    std::vector<Image> images;
    std::vector<int32_t> notifyOrder;
    std::string notifyPlace; // "<file>:<line>" of the notify statement
    // Keys and their English texts beyond the rule, in the order given; among them the keys that
    // the updaters form at run time, which no declaration names.
    std::vector<std::pair<std::string, std::string>> texts;
    // The symbol of each unit code, the text of its dictionary key.
    std::map<uint32_t, std::string> unitSymbols;
    // Keys formed at run time whose text is the symbol of a unit code.
    std::map<std::string, uint32_t> unitTextKeys;
};

// Reads the tab-separated unit and manufacturer tables (one header line each).
Tables ReadTables(const std::string& unitsText, const std::string& unitsFile,
                  const std::string& companiesText, const std::string& companiesFile);

// Adds the statements of one description file to the device; throws Error for a broken rule.
void Parse(const std::string& text, const std::string& file, const Tables& tables, Device& device);

// The cross-references of the whole description (unknown ids, the index arrays of index
// parameters, the notification order); throws Error naming the file and line of the statement.
void Check(const Device& device);

// The English text of a key that the description gives no text for: the key without a trailing
// label, help or enumeration suffix, its underscores as spaces.
std::string RuleText(const std::string& key);

// Every key the device needs a text for, with its text, in first-use order, no key twice. Every
// enumeration value needs a text of its own (a text statement, its unit's symbol or its
// manufacturer's name); throws Error naming the parameter of one that has none.
std::vector<std::pair<std::string, std::string>> CollectTexts(const Device& device, const Tables& tables);

// The C++ source of the declaration tables.
std::string WriteTables(const Device& device);

// The language file with a text element for each key it does not already hold, before "</texts>".
std::string MergeTexts(const std::string& languageFile,
                       const std::vector<std::pair<std::string, std::string>>& texts);

} // namespace description
