// The transmitter's declarations as tables, written into the build tree by the description
// generator from description/*.desc and walked by the parameter initializer.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <memory>
#include <string>

class CHARTMethodBase;
class CHARTMethodEnvironment;
class CUpdaterBase;
class CVirtualMemory;
class IOperations;

namespace declarations {

enum class Kind : BYTE { Numeric, Enum8, Enum16, BitEnum8, String, Index, Date };

struct PossibleValue {
    ULONG value;
    const wchar_t* description;
    const wchar_t* help;
};

using UpdaterMaker = CUpdaterBase* (*)(CVirtualMemory* store, IOperations* context);

// One value parameter. Null texts are items the declaration leaves out.
struct Parameter {
    LONG id;
    const wchar_t* name;
    Kind kind;
    LONG dataType; // the width code for an index parameter
    ULONG length;  // characters of a string; the index array of an index parameter
    const wchar_t* label;
    const wchar_t* help;
    const wchar_t* editFormat;
    const wchar_t* unit;
    bool hasRange;
    DOUBLE minimum;
    DOUBLE maximum;
    DOUBLE factor;
    bool dynamic;
    LONG signalType;
    bool visible;
    LONG handling;
    bool hasDefault;
    ULONG defaultValue;
    ULONG firstValue; // into the value table
    ULONG valueCount;
    UpdaterMaker updater;
};

// A unit link (the value gets the unit parameter and joins its dependents) or, without setsUnit,
// only the dependent link.
struct Link {
    LONG value;
    LONG unit;
    bool setsUnit;
};

// A record member or an index array element; indexed ones resolve to the referenced parameter
// itself (selector -1, selector flag 1).
struct Member {
    LONG id;
    LONG parameterId;
    bool indexed;
    const wchar_t* name;
    const wchar_t* help;
};

struct Collection {
    LONG id;
    const wchar_t* name;
    bool isArray;
    ULONG firstMember;
    ULONG memberCount;
};

struct Image {
    LONG id;
    const wchar_t* name;
    const wchar_t* path;
};

// One data item of a command's transaction 0.
struct CommandItem {
    bool constant;
    LONG parameterId;
    BYTE byte;
    ULONG mask;
};

struct CommandResponseCode {
    LONG code;
    LONG type;
    const wchar_t* descriptionKey;
};

// A command: its request items, then its response items, in the item table; its selector
// entries (all of one direction) and its response codes in ascending order.
struct Command {
    LONG number;
    ULONG firstItem;
    ULONG requestCount;
    ULONG responseCount;
    ULONG firstEntry;
    ULONG entryCount;
    bool writes;
    ULONG firstCode;
    ULONG codeCount;
};

// One call of the menu declarations.
struct MenuOp {
    enum Kind : BYTE { Tree, Begin, Caption, Parameter, Method, Column, End } kind;
    LONG id;
    const wchar_t* text;
    const wchar_t* name;
    bool readOnly;
};

using MethodMaker = std::unique_ptr<CHARTMethodBase> (*)(CHARTMethodEnvironment* environment, LONG id,
                                                         const wchar_t* name);

// One row of the method table; an empty help key is none.
struct MethodEntry {
    LONG id;
    const wchar_t* name;
    const wchar_t* label;
    const wchar_t* help;
    MethodMaker make;
};

template <class T> struct Table {
    const T* items;
    size_t count;
    const T* begin() const { return items; }
    const T* end() const { return items + count; }
};

struct DeviceDeclarations {
    Table<Parameter> parameters;
    Table<PossibleValue> values;
    Table<Link> links;
    Table<Member> members;
    Table<Collection> collections;
    Table<Image> images;
    Table<LONG> notifyOrder;
    Table<Command> commands;
    Table<CommandItem> commandItems;
    Table<LONG> selectorEntries;
    Table<CommandResponseCode> responseCodes;
    Table<LONG> uploadList;
    Table<LONG> downloadList;
    Table<MenuOp> menuOps;
    Table<MethodEntry> methods;
    bool hasIdentity;
    BYTE identity[3]; // manufacturer, device type, device revision
};

const DeviceDeclarations& GetDeviceDeclarations();

template <class U> CUpdaterBase* MakeUpdater(CVirtualMemory* store, IOperations* context) {
    return new U(store, context);
}

// The label key is set by the initializer, after construction.
template <class M>
std::unique_ptr<CHARTMethodBase> MakeMethod(CHARTMethodEnvironment* environment, LONG id,
                                            const wchar_t* name) {
    return std::make_unique<M>(environment, id, name, std::wstring());
}

} // namespace declarations
