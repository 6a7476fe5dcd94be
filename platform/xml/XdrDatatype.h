// The data types of XDR schemas ("urn:schemas-microsoft-com:datatypes") and the check of a value's
// lexical form against one of them.
//
// Thread: any; everything here is immutable or a pure function.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xml::xdr {

enum class DataType {
    String,
    Number,
    Int,
    Float,
    Fixed14_4,
    Boolean,
    Char,
    Date,
    DateTime,
    DateTimeTz,
    Time,
    TimeTz,
    I1,
    I2,
    I4,
    I8,
    UI1,
    UI2,
    UI4,
    UI8,
    R4,
    R8,
    Uuid,
    BinHex,
    BinBase64,
    Uri,
    Id,
    IdRef,
    IdRefs,
    Entity,
    Entities,
    Nmtoken,
    Nmtokens,
    Notation,
    Enumeration,
};

// The type named as a dt:type value ("ui1", "dateTime.tz", ...); nullopt for an unknown name.
std::optional<DataType> DataTypeFromName(std::string_view name);
std::string_view DataTypeName(DataType type);

// A data type as a declaration gives it: the type and, for enumerations, the allowed values.
struct TypeInfo {
    DataType type = DataType::String;
    std::vector<std::string> values; // dt:values, split at white space

    // Whether value is a valid lexical form. White space around the value is ignored for every
    // type except string, uri and char, as the parser normalises those values.
    bool IsValid(std::string_view value) const;
    // Why value is not valid, naming it and the type ("'300' is not a valid 'ui1' value").
    std::string Explain(std::string_view value) const;
    // The value as compared for required-with-default (fixed) attributes and for ids.
    std::string Normalised(std::string_view value) const;
};

// XML white space (space, tab, CR, LF) stripped from both ends.
std::string_view TrimXmlSpace(std::string_view s);
bool IsXmlSpaceOnly(std::string_view s);
// XML Name and Nmtoken syntax; bytes of multi-byte UTF-8 sequences count as name characters.
bool IsXmlName(std::string_view s);
bool IsXmlNmtoken(std::string_view s);
// The text in single quotes, as the validation messages show names and values.
std::string Quoted(std::string_view s);

} // namespace xml::xdr
