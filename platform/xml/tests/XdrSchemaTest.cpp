#include "platform/xml/XdrSchema.h"

#include "platform/base/Text.h"
#include "platform/xml/XmlDom.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace xml::xdr {
namespace {

std::string DataFile(const char* name) {
    return (std::filesystem::path(__FILE__).parent_path() / "data" / "xdr" / name).string();
}

// A test name from free text: its letters and digits, words joined in camel case.
std::string NameFromText(std::string_view text) {
    std::string name;
    bool upper = true;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name.empty() ? "Empty" : name;
}

std::string Wrap(const std::string& body) {
    return "<Schema name='S' xmlns='urn:schemas-microsoft-com:xml-data' "
           "xmlns:dt='urn:schemas-microsoft-com:datatypes' xmlns:o='x-schema:Other.xml'>" +
           body + "</Schema>";
}

TEST(XdrSchema, CompilesDeclarationsFromFile) {
    std::wstring error;
    auto schema = LoadSchema(DataFile("DeviceCatalogSchema.xml"), &error);
    ASSERT_TRUE(schema) << text::ToUtf8(error);
    EXPECT_EQ(schema->Name(), "DeviceCatalogSchema");

    const ElementType* device = schema->FindElementType("Device");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->content, Content::EltOnly);
    EXPECT_EQ(device->model, Model::Closed);
    EXPECT_EQ(device->particle.order, Order::Seq);
    ASSERT_EQ(device->particle.items.size(), 4u);
    const Particle& range = device->particle.items[1];
    EXPECT_TRUE(range.ref.foreign);
    EXPECT_EQ(range.ref.uri, "x-schema:CommonTypesSchema.xml");
    EXPECT_EQ(range.ref.local, "Range");
    EXPECT_EQ(range.minOccurs, 0);
    const Particle& choice = device->particle.items[2];
    EXPECT_EQ(choice.kind, Particle::Kind::Group);
    EXPECT_EQ(choice.order, Order::One);
    EXPECT_TRUE(device->particle.items[3].unbounded);
    // Names of the content model, once each, groups flattened.
    EXPECT_EQ(device->names.size(), 5u);

    // Own uses resolve to the local AttributeType first, then the global one; foreign ones stay open.
    ASSERT_EQ(device->attributes.size(), 4u);
    ASSERT_NE(device->attributes[0].decl, nullptr);
    EXPECT_TRUE(device->attributes[0].decl->required);
    ASSERT_NE(device->attributes[1].decl, nullptr);
    EXPECT_EQ(device->attributes[1].decl->type.values, (std::vector<std::string>{"hart", "profibus"}));
    EXPECT_EQ(device->attributes[1].required, true);
    EXPECT_EQ(device->attributes[2].decl, nullptr);
    EXPECT_EQ(device->attributes[3].defaultValue, "0");

    const ElementType* manufacturer = schema->FindElementType("Manufacturer");
    ASSERT_NE(manufacturer, nullptr);
    ASSERT_TRUE(manufacturer->type);
    EXPECT_EQ(manufacturer->type->type, DataType::String);
    EXPECT_EQ(schema->FindElementType("Missing"), nullptr);
    ASSERT_NE(schema->FindAttributeType("schemaVersion"), nullptr);
    EXPECT_EQ(schema->FindAttributeType("schemaVersion")->defaultValue, "1.0");
}

TEST(XdrSchema, DefaultsOfContentModelAndOrder) {
    std::wstring error;
    auto schema =
        LoadSchemaFromText(Wrap("<ElementType name='M'/>"
                                "<ElementType name='E' content='eltOnly'><element type='M'/></ElementType>"
                                "<ElementType name='T'><datatype dt:type='int'/></ElementType>"),
                           &error);
    ASSERT_TRUE(schema) << text::ToUtf8(error);
    const ElementType* m = schema->FindElementType("M");
    EXPECT_EQ(m->content, Content::Mixed);
    EXPECT_EQ(m->model, Model::Open);
    EXPECT_EQ(m->particle.order, Order::Many);
    EXPECT_EQ(schema->FindElementType("E")->particle.order, Order::Seq);
    // A data type makes the content textOnly, also in the datatype child form.
    const ElementType* t = schema->FindElementType("T");
    EXPECT_EQ(t->content, Content::TextOnly);
    ASSERT_TRUE(t->type);
    EXPECT_EQ(t->type->type, DataType::Int);
}

TEST(XdrSchema, DatatypePrefixAndXdrPrefixAreResolvedByNamespace) {
    std::wstring error;
    auto schema = LoadSchemaFromText("<s:Schema xmlns:s='urn:schemas-microsoft-com:xml-data' "
                                     "xmlns:t='urn:schemas-microsoft-com:datatypes'>"
                                     "<s:AttributeType name='a' t:type='ui2'/>"
                                     "<dt:ElementType xmlns:dt='urn:other' name='ignored'/>"
                                     "</s:Schema>",
                                     &error);
    ASSERT_TRUE(schema) << text::ToUtf8(error);
    ASSERT_NE(schema->FindAttributeType("a"), nullptr);
    EXPECT_EQ(schema->FindAttributeType("a")->type.type, DataType::UI2);
    EXPECT_EQ(schema->FindElementType("ignored"), nullptr);
}

TEST(XdrSchema, DecodesFilesByTheirEncodingAndTextAsUtf8) {
    const std::string body = "<Schema xmlns='urn:schemas-microsoft-com:xml-data' "
                             "xmlns:dt='urn:schemas-microsoft-com:datatypes'>"
                             "<AttributeType name='unit' dt:type='enumeration' dt:values='\xc2\xb0"
                             "C K'/></Schema>";
    auto values = [](const std::shared_ptr<const Schema>& s) {
        return s && s->FindAttributeType("unit") ? s->FindAttributeType("unit")->type.values
                                                 : std::vector<std::string>{};
    };
    const std::vector<std::string> expected{"\xc2\xb0"
                                            "C",
                                            "K"};

    auto path = std::filesystem::temp_directory_path() / ("xdr-utf16-" + std::to_string(::getpid()) + ".xml");
    {
        std::u16string wide = text::ToUtf16(text::FromUtf8(body));
        std::ofstream out(path, std::ios::binary);
        out << "\xff\xfe";
        for (char16_t c : wide)
            out.put(static_cast<char>(c & 0xff)).put(static_cast<char>(c >> 8));
    }
    std::wstring error;
    auto fromFile = LoadSchema(path.string(), &error);
    std::filesystem::remove(path);
    EXPECT_EQ(values(fromFile), expected) << text::ToUtf8(error);

    auto fromText = LoadSchemaFromText("<?xml version='1.0' encoding='ISO-8859-1'?>" + body, &error);
    EXPECT_EQ(values(fromText), expected) << text::ToUtf8(error);
}

struct BadSchemaCase {
    const char* body;
    const char* reasonPart;
};

class XdrSchemaRejects : public testing::TestWithParam<BadSchemaCase> {};

TEST_P(XdrSchemaRejects, WithReasonNamingSourceAndProblem) {
    std::wstring error;
    auto schema = LoadSchemaFromText(Wrap(GetParam().body), &error, "Bad.xml");
    EXPECT_FALSE(schema);
    std::string reason = text::ToUtf8(error);
    EXPECT_NE(reason.find("'Bad.xml'"), std::string::npos) << reason;
    EXPECT_NE(reason.find(GetParam().reasonPart), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XdrSchemaRejects,
    testing::Values(
        BadSchemaCase{"<ElementType name='A'><element type='B'/></ElementType>",
                      "undeclared ElementType 'B'"},
        BadSchemaCase{"<ElementType name='A'><attribute type='x'/></ElementType>",
                      "undeclared AttributeType"},
        BadSchemaCase{"<ElementType name='A' content='text'/>", "content 'text'"},
        BadSchemaCase{"<ElementType name='A' model='half'/>", "model 'half'"},
        BadSchemaCase{"<ElementType name='A' content='eltOnly' order='any'/>", "order 'any'"},
        BadSchemaCase{"<ElementType name='A' content='mixed' order='seq'/>", "requires order many"},
        BadSchemaCase{"<ElementType name='A' content='eltOnly' dt:type='int'/>", "must be textOnly"},
        BadSchemaCase{"<ElementType name='A' content='empty'><element type='A'/></ElementType>",
                      "content is empty"},
        BadSchemaCase{"<AttributeType name='a' dt:type='integer'/>", "data type 'integer'"},
        BadSchemaCase{"<AttributeType name='a' dt:type='enumeration'/>", "no dt:values"},
        BadSchemaCase{"<AttributeType name='a' dt:type='ui1' default='256'/>",
                      "'256' is not a valid 'ui1' value"},
        BadSchemaCase{"<AttributeType name='a' dt:type='enumeration' dt:values='x y'/>"
                      "<ElementType name='A'><attribute type='a' default='z'/></ElementType>",
                      "'z' is not one of the values 'x y'"},
        BadSchemaCase{"<AttributeType name='a' required='maybe'/>", "'maybe'"},
        BadSchemaCase{"<ElementType name='A'/><ElementType name='A'/>", "declared twice"},
        BadSchemaCase{
            "<ElementType name='B'/><ElementType name='A'><element type='B' maxOccurs='2'/></ElementType>",
            "maxOccurs '2'"},
        BadSchemaCase{"<ElementType name='A'><element type='q:B'/></ElementType>", "prefix of 'q:B'"},
        BadSchemaCase{"<ElementType/>", "has no name"},
        BadSchemaCase{"<element type='A'/>", "not allowed in Schema"}),
    [](const testing::TestParamInfo<BadSchemaCase>& info) { return NameFromText(info.param.reasonPart); });

TEST(XdrSchema, GroupsNestedBeyondTheLimitAreRefused) {
    auto nested = [](int depth) {
        std::string model;
        for (int i = 0; i < depth; ++i)
            model += "<group order='seq'>";
        model += "<element type='B'/>";
        for (int i = 0; i < depth; ++i)
            model += "</group>";
        return Wrap("<ElementType name='B'/><ElementType name='A' content='eltOnly'>" + model +
                    "</ElementType>");
    };
    std::wstring error;
    auto fits = LoadSchemaFromText(nested(xml::limits::kSchemaGroupDepth), &error);
    ASSERT_TRUE(fits) << text::ToUtf8(error);
    EXPECT_NE(fits->FindElementType("A"), nullptr);
    for (int depth : {xml::limits::kSchemaGroupDepth + 1, 5000}) {
        EXPECT_FALSE(LoadSchemaFromText(nested(depth), &error, "Deep.xml")) << depth;
        EXPECT_NE(text::ToUtf8(error).find("nested deeper than"), std::string::npos) << text::ToUtf8(error);
    }
}

TEST(XdrSchema, ReportsFilesThatCannotBeUsed) {
    std::wstring error;
    EXPECT_FALSE(LoadSchema(DataFile("BrokenSchema.xml"), &error));
    std::string reason = text::ToUtf8(error);
    EXPECT_NE(reason.find("BrokenSchema.xml"), std::string::npos) << reason;
    EXPECT_NE(reason.find("not well-formed"), std::string::npos) << reason;
    EXPECT_NE(reason.find("line 6"), std::string::npos) << reason;

    EXPECT_FALSE(LoadSchema(DataFile("NoSuchSchema.xml"), &error));
    reason = text::ToUtf8(error);
    EXPECT_NE(reason.find("NoSuchSchema.xml' cannot be read"), std::string::npos) << reason;

    EXPECT_FALSE(LoadSchemaFromText("<Schema xmlns='urn:other'/>", &error, "Wrong.xml"));
    reason = text::ToUtf8(error);
    EXPECT_NE(reason.find("'Wrong.xml'"), std::string::npos) << reason;
    EXPECT_NE(reason.find("not a Schema element"), std::string::npos) << reason;

    EXPECT_FALSE(LoadSchemaFromText("", nullptr)); // a null error pointer is allowed
}

struct ValueCase {
    DataType type;
    const char* value;
    bool valid;
};

class XdrDatatypeValues : public testing::TestWithParam<ValueCase> {};

TEST_P(XdrDatatypeValues, AreCheckedByLexicalForm) {
    TypeInfo info{GetParam().type, {"red", "green"}};
    EXPECT_EQ(info.IsValid(GetParam().value), GetParam().valid)
        << DataTypeName(GetParam().type) << " '" << GetParam().value << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XdrDatatypeValues,
    testing::Values(
        ValueCase{DataType::String, "", true}, ValueCase{DataType::Boolean, "1", true},
        ValueCase{DataType::Boolean, "true", false}, ValueCase{DataType::UI1, "255", true},
        ValueCase{DataType::UI1, "256", false}, ValueCase{DataType::UI1, "-1", false},
        ValueCase{DataType::UI1, " 7 ", true}, ValueCase{DataType::I1, "-128", true},
        ValueCase{DataType::I1, "128", false}, ValueCase{DataType::I2, "-32769", false},
        ValueCase{DataType::I4, "2147483647", true}, ValueCase{DataType::I4, "2147483648", false},
        ValueCase{DataType::I8, "-9223372036854775808", true},
        ValueCase{DataType::I8, "9223372036854775808", false},
        ValueCase{DataType::UI8, "18446744073709551615", true},
        ValueCase{DataType::UI8, "18446744073709551616", false},
        ValueCase{DataType::UI4, "99999999999999999999999999999999", false},
        ValueCase{DataType::Int, "12x", false}, ValueCase{DataType::Int, "", false},
        ValueCase{DataType::Number, "-123.456E+10", true}, ValueCase{DataType::Number, ".5", true},
        ValueCase{DataType::Number, "1e", false}, ValueCase{DataType::Float, "abc", false},
        ValueCase{DataType::R4, "1e39", false}, ValueCase{DataType::R8, "1e308", true},
        ValueCase{DataType::Fixed14_4, "9999.0044", true}, ValueCase{DataType::Fixed14_4, "1.00001", false},
        ValueCase{DataType::Char, "x", true}, ValueCase{DataType::Char, "xy", false},
        ValueCase{DataType::Char, "\xc3\xa9", true}, ValueCase{DataType::Date, "2024-02-29", true},
        ValueCase{DataType::Date, "2023-02-29", false}, ValueCase{DataType::Date, "2024-13-01", false},
        ValueCase{DataType::DateTime, "1988-04-07T18:39:09", true},
        ValueCase{DataType::DateTime, "1988-04-07T18:39:09.123", true},
        ValueCase{DataType::DateTime, "1988-04-07T18:39:09Z", false},
        ValueCase{DataType::DateTimeTz, "1988-04-07T18:39:09-08:00", true},
        ValueCase{DataType::Time, "08:15:27", true}, ValueCase{DataType::Time, "24:00:00", false},
        ValueCase{DataType::TimeTz, "08:15:27+01:00", true},
        ValueCase{DataType::Uuid, "333C7BC4-460F-11D0-BC04-0080C7055A83", true},
        ValueCase{DataType::Uuid, "333C7BC4-460F", false}, ValueCase{DataType::BinHex, "0aFF", true},
        ValueCase{DataType::BinHex, "0aF", false}, ValueCase{DataType::BinBase64, "QUJD\nRA==", true},
        ValueCase{DataType::BinBase64, "QUJ=D", false}, ValueCase{DataType::Id, "a1", true},
        ValueCase{DataType::Id, "1a", false}, ValueCase{DataType::IdRefs, "a b  c", true},
        ValueCase{DataType::IdRefs, " ", false}, ValueCase{DataType::Nmtoken, "1a-b", true},
        ValueCase{DataType::Nmtokens, "a b!", false}, ValueCase{DataType::Enumeration, "green", true},
        ValueCase{DataType::Enumeration, "blue", false}, ValueCase{DataType::Enumeration, "", false}),
    // The index keeps apart values whose letters and digits are the same.
    [](const testing::TestParamInfo<ValueCase>& info) {
        return NameFromText(DataTypeName(info.param.type)) + (info.param.valid ? "Accepts" : "Refuses") +
               NameFromText(info.param.value) + "_" + std::to_string(info.index);
    });

TEST(XdrDatatype, NamesRoundTripAndUnknownNamesAreRefused) {
    for (const char* name :
         {"string", "dateTime.tz", "fixed.14.4", "bin.base64", "ui8", "idrefs", "enumeration"}) {
        auto type = DataTypeFromName(name);
        ASSERT_TRUE(type) << name;
        EXPECT_EQ(DataTypeName(*type), name);
    }
    EXPECT_FALSE(DataTypeFromName("UI1"));
    EXPECT_FALSE(DataTypeFromName(""));
}

} // namespace
} // namespace xml::xdr
