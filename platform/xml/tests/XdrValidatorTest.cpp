#include "platform/xml/XdrValidator.h"

#include "platform/base/Text.h"
#include "platform/xml/XmlDom.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace xml::xdr {
namespace {

using SchemaMap = std::map<std::wstring, std::shared_ptr<const Schema>>;

std::string DataFile(const char* name) {
    return (std::filesystem::path(__FILE__).parent_path() / "data" / "xdr" / name).string();
}

std::shared_ptr<const Schema> Compile(const std::string& body) {
    std::wstring error;
    auto schema = LoadSchemaFromText("<Schema xmlns='urn:schemas-microsoft-com:xml-data' "
                                     "xmlns:dt='urn:schemas-microsoft-com:datatypes' "
                                     "xmlns:o='x-schema:Other.xml'>" +
                                         body + "</Schema>",
                                     &error);
    EXPECT_TRUE(schema) << text::ToUtf8(error);
    return schema;
}

// A document checked against one schema under "x-schema:Test.xml" (its default namespace).
class XdrValidator : public testing::Test {
protected:
    void UseSchema(const std::string& body, const wchar_t* uri = L"x-schema:Test.xml") {
        m_schemas[uri] = Compile(body);
    }

    // The reason of the first violation, or "" when the document is valid.
    std::string Check(const std::string& xml) {
        m_doc.reset();
        EXPECT_TRUE(m_doc.load_string(xml.c_str())) << xml;
        m_violation = Validate(m_doc, m_schemas);
        return m_violation ? text::ToUtf8(m_violation->reason) : std::string();
    }

    // Check() with the root element in the test schema's namespace.
    std::string CheckRoot(const std::string& name, const std::string& rest) {
        return Check("<" + name + " xmlns='x-schema:Test.xml'" + rest);
    }

    std::string ViolationNodeName() const { return m_violation ? m_violation->node.name() : ""; }

    SchemaMap m_schemas;
    pugi::xml_document m_doc;
    std::optional<Violation> m_violation;
};

TEST_F(XdrValidator, ValidatesDocumentsAtTheDepthLimit) {
    UseSchema("<ElementType name='e' content='eltOnly' model='closed'>"
              "<element type='e' minOccurs='0'/></ElementType>");
    auto nested = [](const std::string& innermost) {
        std::string xml;
        for (int i = 0; i < xml::limits::kElementDepth; ++i)
            xml += i ? "<e>" : "<e xmlns='x-schema:Test.xml'>";
        xml += innermost;
        for (int i = 0; i < xml::limits::kElementDepth; ++i)
            xml += "</e>";
        return xml;
    };
    EXPECT_EQ(Check(nested("")), "");
    EXPECT_NE(Check(nested("text")).find("Text is not allowed"), std::string::npos);
}

TEST_F(XdrValidator, AcceptsValidDocumentOfTwoNamespacesFromFiles) {
    std::wstring error;
    m_schemas[L"x-schema:DeviceCatalogSchema.xml"] = LoadSchema(DataFile("DeviceCatalogSchema.xml"), &error);
    m_schemas[L"x-schema:CommonTypesSchema.xml"] = LoadSchema(DataFile("CommonTypesSchema.xml"), &error);
    ASSERT_TRUE(m_schemas.begin()->second && m_schemas.rbegin()->second) << text::ToUtf8(error);
    const std::string device = "<Device tag='PT-1' protocol='hart' ct:name='Pressure 1'>"
                               "<Manufacturer>Acme</Manufacturer>"
                               "<ct:Range low='0' high='2.5e1'/>"
                               "<Online/>"
                               "<ct:Note>first</ct:Note><ct:Note>second</ct:Note>"
                               "</Device>";
    EXPECT_EQ(
        Check("<Catalog xmlns='x-schema:DeviceCatalogSchema.xml' xmlns:ct='x-schema:CommonTypesSchema.xml'>" +
              device +
              "<Device tag='PT-2' protocol='profibus' ct:name='x'><Manufacturer/></Device></Catalog>"),
        "");

    // Defaults were filled in, after the existing attributes, prefixed for the foreign one.
    pugi::xml_node catalog = m_doc.document_element();
    EXPECT_STREQ(catalog.attribute("schemaVersion").value(), "1.0");
    pugi::xml_node first = catalog.first_child();
    EXPECT_STREQ(first.last_attribute().name(), "ct:address");
    EXPECT_STREQ(first.last_attribute().value(), "0");
    EXPECT_STREQ(first.child("ct:Range").attribute("unit").value(), "bar");

    // The second schema validates its own elements and attributes.
    EXPECT_NE(
        Check(
            "<Catalog xmlns='x-schema:DeviceCatalogSchema.xml' xmlns:ct='x-schema:CommonTypesSchema.xml'>"
            "<Device tag='a' protocol='hart' ct:name='n' ct:address='300'><Manufacturer/></Device></Catalog>")
            .find("'300' is not a valid 'ui1' value"),
        std::string::npos);
    EXPECT_NE(
        Check("<Catalog xmlns='x-schema:DeviceCatalogSchema.xml' xmlns:ct='x-schema:CommonTypesSchema.xml'>"
              "<Device tag='a' protocol='hart' ct:name='n'><Manufacturer/><ct:Range "
              "low='1'/></Device></Catalog>")
            .find("Required attribute 'high' of element 'ct:Range' is missing."),
        std::string::npos);
    EXPECT_EQ(ViolationNodeName(), "ct:Range");
}

TEST_F(XdrValidator, RequiredAttributes) {
    UseSchema("<AttributeType name='id' dt:type='string' required='yes'/>"
              "<AttributeType name='opt' dt:type='string'/>"
              "<ElementType name='A' content='empty'>"
              "<attribute type='id'/><attribute type='opt' required='yes' default='v'/></ElementType>");
    EXPECT_EQ(CheckRoot("A", " id='1' opt='v'/>"), "");
    EXPECT_EQ(CheckRoot("A", " opt='v'/>"), "Required attribute 'id' of element 'A' is missing.");
    EXPECT_EQ(ViolationNodeName(), "A");
    // The use's required wins over the AttributeType's; with a default it fixes the value.
    EXPECT_EQ(CheckRoot("A", " id='1'/>"), "Required attribute 'opt' of element 'A' is missing.");
    EXPECT_NE(CheckRoot("A", " id='1' opt='w'/>").find("does not match the fixed value 'v'"),
              std::string::npos);
}

TEST_F(XdrValidator, DefaultsAreAppendedOnlyWhereMissing) {
    UseSchema("<AttributeType name='kind' dt:type='enumeration' dt:values='a b' default='a'/>"
              "<ElementType name='R' content='eltOnly'><element type='E' maxOccurs='*'/></ElementType>"
              "<ElementType name='E' content='empty'>"
              "<AttributeType name='n' dt:type='int'/><attribute type='n' default='7'/>"
              "<attribute type='kind'/></ElementType>");
    ASSERT_EQ(CheckRoot("R", "><E kind='b' x='1'/><E/></R>"), "");
    pugi::xml_node first = m_doc.document_element().first_child();
    EXPECT_STREQ(first.attribute("kind").value(), "b");
    EXPECT_STREQ(first.last_attribute().name(), "n");
    EXPECT_STREQ(first.last_attribute().value(), "7");
    pugi::xml_node second = first.next_sibling();
    EXPECT_STREQ(second.attribute("n").value(), "7");
    EXPECT_STREQ(second.attribute("kind").value(), "a");
}

TEST_F(XdrValidator, AttributeValuesAreCheckedByType) {
    UseSchema("<AttributeType name='color' dt:type='enumeration' dt:values='red green blue'/>"
              "<AttributeType name='count' dt:type='ui1'/>"
              "<ElementType name='A' content='empty'><attribute type='color'/><attribute "
              "type='count'/></ElementType>");
    EXPECT_EQ(CheckRoot("A", " color='green' count='12'/>"), "");
    EXPECT_EQ(
        CheckRoot("A", " color='pink'/>"),
        "Attribute 'color' on element 'A' has an invalid value according to the DTD/Schema: 'pink' is not "
        "one of the values 'red green blue'.");
    EXPECT_EQ(
        CheckRoot("A", " count='x'/>"),
        "Attribute 'count' on element 'A' has an invalid value according to the DTD/Schema: 'x' is not a "
        "valid 'ui1' value.");
}

TEST_F(XdrValidator, SequenceOrderAndCounts) {
    UseSchema("<ElementType name='A' content='empty'/><ElementType name='B' content='empty'/>"
              "<ElementType name='C' content='empty'/>"
              "<ElementType name='R' content='eltOnly' model='closed'>"
              "<element type='A'/><element type='B' minOccurs='0' maxOccurs='*'/><element "
              "type='C'/></ElementType>");
    EXPECT_EQ(CheckRoot("R", "><A/><C/></R>"), "");
    EXPECT_EQ(CheckRoot("R", "><A/><B/><B/><C/></R>"), "");
    EXPECT_EQ(CheckRoot("R", "><C/><A/></R>"),
              "Element content is invalid according to the DTD/Schema: element 'C' is not expected in 'R'. "
              "Expecting: A.");
    EXPECT_EQ(ViolationNodeName(), "C");
    EXPECT_EQ(CheckRoot("R", "><A/><B/></R>"),
              "Element content is incomplete according to the DTD/Schema: element 'R' ends too early. "
              "Expecting: B, C.");
    EXPECT_EQ(ViolationNodeName(), "R");
    EXPECT_EQ(CheckRoot("R", "><A/><C/><C/></R>"),
              "Element content is invalid according to the DTD/Schema: element 'C' is not expected in 'R'. "
              "No further child elements are allowed.");
    EXPECT_NE(CheckRoot("R", "/>").find("ends too early. Expecting: A."), std::string::npos);
}

TEST_F(XdrValidator, RepeatableElementIsStillRequired) {
    UseSchema("<ElementType name='A' content='empty'/><ElementType name='B' content='empty'/>"
              "<ElementType name='R' content='eltOnly'><element type='A' maxOccurs='*'/>"
              "<element type='B' minOccurs='0'/></ElementType>"
              "<ElementType name='S' content='eltOnly'><element type='A' minOccurs='0'/>"
              "<element type='A' maxOccurs='*'/></ElementType>"); // S names A twice: searched
    EXPECT_EQ(CheckRoot("R", "><A/><A/><A/><B/></R>"), "");
    EXPECT_NE(CheckRoot("R", "><B/></R>").find("element 'B' is not expected in 'R'. Expecting: A."),
              std::string::npos);
    EXPECT_EQ(CheckRoot("S", "><A/></S>"), "");
    EXPECT_EQ(CheckRoot("S", "><A/><A/><A/></S>"), "");
    EXPECT_NE(CheckRoot("S", "/>").find("ends too early. Expecting: A."), std::string::npos);
}

TEST_F(XdrValidator, GroupOfOrderOneTakesExactlyOneAlternative) {
    UseSchema("<ElementType name='X1' content='empty'/><ElementType name='Y1' content='empty'/>"
              "<ElementType name='X2' content='empty'/><ElementType name='Z' content='empty'/>"
              "<ElementType name='R' content='eltOnly' order='one' model='closed'>"
              "<group order='seq'><element type='X1'/><element type='Y1'/></group>"
              "<element type='X2'/></ElementType>");
    EXPECT_EQ(CheckRoot("R", "><X1/><Y1/></R>"), "");
    EXPECT_EQ(CheckRoot("R", "><X2/></R>"), "");
    EXPECT_NE(CheckRoot("R", "><X2/><X1/><Y1/></R>").find("element 'X1' is not expected"), std::string::npos);
    EXPECT_NE(CheckRoot("R", "><X1/></R>").find("ends too early. Expecting: Y1."), std::string::npos);
    EXPECT_NE(CheckRoot("R", "/>").find("Expecting: X1, X2."), std::string::npos);
    EXPECT_NE(CheckRoot("R", "><Z/></R>").find("element 'Z' is not expected"), std::string::npos);
}

TEST_F(XdrValidator, OrderManyTakesMembersInAnyOrderAndNumber) {
    UseSchema("<ElementType name='A' content='empty'/><ElementType name='B' content='empty'/>"
              "<ElementType name='C' content='empty'/><ElementType name='D' content='empty'/>"
              "<ElementType name='R' content='eltOnly' order='many' model='closed'>"
              "<element type='A'/><element type='B' maxOccurs='1'/>"
              "<group order='seq'><element type='C'/><element type='D'/></group></ElementType>");
    EXPECT_EQ(CheckRoot("R", "><B/><A/><B/><C/><D/><A/></R>"), "");
    EXPECT_EQ(CheckRoot("R", "/>"), ""); // the members' own bounds do not count in a many group
    // A member group is matched whole; non-members are refused.
    EXPECT_NE(CheckRoot("R", "><A/><C/><A/></R>").find("element 'A' is not expected in 'R'. Expecting: D."),
              std::string::npos);
    EXPECT_NE(CheckRoot("R", "><A/><D/></R>").find("element 'D' is not expected"), std::string::npos);
}

TEST_F(XdrValidator, ModelsNamingAnElementTwiceAreSearched) {
    UseSchema("<ElementType name='A' content='empty'/><ElementType name='B' content='empty'/>"
              "<ElementType name='R' content='eltOnly' model='closed'>"
              "<element type='A' minOccurs='0'/><element type='A'/>"
              "<group order='many' minOccurs='0' maxOccurs='*'><element type='B'/>"
              "<group order='seq'><element type='A'/><element type='B'/></group></group></ElementType>");
    EXPECT_EQ(CheckRoot("R", "><A/></R>"), "");
    EXPECT_EQ(CheckRoot("R", "><A/><A/></R>"), "");
    EXPECT_EQ(CheckRoot("R", "><A/><B/><A/><B/><B/></R>"), "");
    EXPECT_EQ(CheckRoot("R", "><A/><A/><A/><B/><B/><A/><B/></R>"), "");
    EXPECT_NE(CheckRoot("R", "><A/><A/><A/></R>").find("ends too early. Expecting: B."), std::string::npos);
    EXPECT_NE(CheckRoot("R", "><A/><A/><B/><A/><A/></R>").find("element 'A' is not expected"),
              std::string::npos);
    EXPECT_NE(CheckRoot("R", "><B/></R>").find("element 'B' is not expected in 'R'. Expecting: A."),
              std::string::npos);
}

TEST_F(XdrValidator, OpenAndClosedModels) {
    UseSchema(
        "<AttributeType name='a' dt:type='string'/>"
        "<ElementType name='K' content='empty'/><ElementType name='Other' content='empty'/>"
        "<ElementType name='Closed' content='eltOnly' model='closed'><attribute type='a'/>"
        "<element type='K'/></ElementType>"
        "<ElementType name='Open' content='eltOnly'><attribute type='a'/><element type='K'/></ElementType>");
    const std::string extras =
        " a='1' extra='2' f:x='3' xmlns:f='urn:foreign'><f:any><f:Nested/></f:any><K/>";
    EXPECT_EQ(CheckRoot("Open", extras + "<Other/></Open>"), "");
    // Elements of the schema's own namespace must still be declared, wherever they appear.
    EXPECT_EQ(CheckRoot("Open", extras + "<Unknown/></Open>"),
              "The element 'Unknown' is used but not declared in the DTD/Schema.");
    // The model's own elements keep their order and counts in an open model.
    EXPECT_NE(CheckRoot("Open", "><Other/></Open>").find("ends too early. Expecting: K."), std::string::npos);
    EXPECT_NE(CheckRoot("Open", "><K/><K/></Open>").find("element 'K' is not expected"), std::string::npos);

    EXPECT_EQ(CheckRoot("Closed", " a='1'><K/></Closed>"), "");
    EXPECT_EQ(CheckRoot("Closed", " a='1' extra='2'><K/></Closed>"),
              "The attribute 'extra' on element 'Closed' is not defined in the DTD/Schema.");
    EXPECT_NE(CheckRoot("Closed", " f:x='3' xmlns:f='urn:foreign'><K/></Closed>").find("attribute 'f:x'"),
              std::string::npos);
    EXPECT_EQ(CheckRoot("Closed", " xmlns:f='urn:foreign'><f:any/><K/></Closed>"),
              "Element content is invalid according to the DTD/Schema: element 'f:any' is not expected in "
              "'Closed'. Expecting: K.");
}

TEST_F(XdrValidator, TextOnlyWithDataTypeEmptyAndEltOnly) {
    UseSchema("<ElementType name='N' content='textOnly' dt:type='i2' model='closed'/>"
              "<ElementType name='S' content='textOnly'/>"
              "<ElementType name='E' content='empty'/>"
              "<ElementType name='R' content='eltOnly'>"
              "<element type='N' minOccurs='0' maxOccurs='*'/><element type='S' minOccurs='0'/>"
              "<element type='E' minOccurs='0'/></ElementType>");
    EXPECT_EQ(CheckRoot("R", "><N> -12 </N><N><![CDATA[3]]></N><S>any text</S><E></E></R>"), "");
    EXPECT_EQ(
        CheckRoot("R", "><N>40000</N></R>"),
        "The value of element 'N' is invalid according to its data type: '40000' is not a valid 'i2' value.");
    EXPECT_EQ(ViolationNodeName(), "N");
    EXPECT_NE(CheckRoot("R", "><N/></R>").find("'' is not a valid 'i2' value"), std::string::npos);
    EXPECT_NE(CheckRoot("R", "><N>1<E/></N></R>").find("may contain only text"), std::string::npos);
    EXPECT_NE(CheckRoot("R", "><E>x</E></R>").find("must be empty"), std::string::npos);
    EXPECT_NE(CheckRoot("R", "><E><E/></E></R>").find("but it contains element 'E'"), std::string::npos);
    EXPECT_EQ(CheckRoot("R", ">loose<N>1</N></R>"),
              "Text is not allowed in element 'R' according to the DTD/Schema.");
    EXPECT_EQ(CheckRoot("R", ">\n  <N>1</N>\n</R>"), ""); // white space between elements is no text
}

TEST_F(XdrValidator, MixedContentChecksNamesButNotCounts) {
    UseSchema("<ElementType name='B' content='empty'/><ElementType name='I' content='empty'/>"
              "<ElementType name='P' content='mixed' model='closed'><element type='B'/></ElementType>");
    EXPECT_EQ(CheckRoot("P", ">text<B/>more<B/></P>"), "");
    EXPECT_EQ(CheckRoot("P", ">text</P>"), "");
    EXPECT_NE(CheckRoot("P", "><B/><I/></P>").find("element 'I' is not expected in 'P'. Expecting: B."),
              std::string::npos);
}

TEST_F(XdrValidator, UndeclaredRootAndUnvalidatedNamespaces) {
    UseSchema("<ElementType name='A' content='empty' model='closed'/>");
    EXPECT_EQ(CheckRoot("B", "/>"), "The element 'B' is used but not declared in the DTD/Schema.");
    // Documents without schema'd namespaces are not validated, their schema'd descendants are.
    EXPECT_EQ(Check("<Free any='thing'><x:Y xmlns:x='urn:elsewhere'/></Free>"), "");
    EXPECT_EQ(Check("<Free><A xmlns='x-schema:Test.xml'/></Free>"), "");
    EXPECT_EQ(Check("<Free><A xmlns='x-schema:Test.xml'/><B/></Free>"), ""); // the declaration ends with A
    EXPECT_EQ(Check("<Free><A xmlns='x-schema:Test.xml' z='1'/></Free>"),
              "The attribute 'z' on element 'A' is not defined in the DTD/Schema.");
}

TEST_F(XdrValidator, MissingXSchemaNamespaceIsNamed) {
    UseSchema("<ElementType name='A' content='mixed'/>");
    EXPECT_EQ(
        Check("<A xmlns='x-schema:Test.xml'><m:B xmlns:m='x-schema:Missing.xml'/></A>"),
        "No schema for the namespace 'x-schema:Missing.xml' of element 'm:B' is in the schema collection.");
    EXPECT_EQ(ViolationNodeName(), "m:B");
    EXPECT_NE(Check("<Free xmlns:m='x-schema:Missing.xml' m:a='1'/>")
                  .find("'x-schema:Missing.xml' of attribute 'm:a'"),
              std::string::npos);
    // Declared but unused is fine; keys naming a file match without regard to case.
    EXPECT_EQ(Check("<A xmlns='x-schema:Test.xml' xmlns:m='x-schema:Missing.xml'/>"), "");
    EXPECT_EQ(Check("<A xmlns='X-SCHEMA:test.XML'/>"), "");
}

TEST_F(XdrValidator, ForeignReferencesBelongToTheirNamespace) {
    UseSchema(
        "<ElementType name='R' content='eltOnly' model='closed'>"
        "<attribute type='o:flag' required='yes'/><element type='o:Item' maxOccurs='*'/></ElementType>");
    const std::string doc = "<R xmlns='x-schema:Test.xml' xmlns:p='x-schema:Other.xml' p:flag='1'>";
    // Without the other schema in the map its names are merely allowed there - but its namespace
    // is an x-schema one, so using it fails.
    EXPECT_NE(Check(doc + "<p:Item/></R>").find("'x-schema:Other.xml'"), std::string::npos);

    UseSchema("<AttributeType name='flag' dt:type='boolean'/>"
              "<ElementType name='Item' content='empty' model='closed'/>",
              L"x-schema:Other.xml");
    EXPECT_EQ(Check(doc + "<p:Item/><p:Item/></R>"), "");
    EXPECT_NE(Check("<R xmlns='x-schema:Test.xml' xmlns:p='x-schema:Other.xml' p:flag='2'><p:Item/></R>")
                  .find("'2' is not a valid 'boolean' value"),
              std::string::npos);
    EXPECT_NE(Check(doc + "<p:Item x='1'/></R>").find("attribute 'x' on element 'p:Item'"),
              std::string::npos);
    EXPECT_NE(Check(doc + "<Item/></R>").find("element 'Item' is not expected in 'R'. Expecting: o:Item."),
              std::string::npos);
    EXPECT_EQ(Check("<R xmlns='x-schema:Test.xml' xmlns:p='x-schema:Other.xml'><p:Item/></R>"),
              "Required attribute 'o:flag' of element 'R' is missing.");
}

TEST_F(XdrValidator, FirstViolationInDocumentOrder) {
    UseSchema("<AttributeType name='n' dt:type='int'/>"
              "<ElementType name='C' content='empty'><attribute type='n'/></ElementType>"
              "<ElementType name='R' content='eltOnly' model='closed'><element type='C'/></ElementType>");
    // The bad value inside the first child comes before the surplus second child.
    EXPECT_NE(CheckRoot("R", "><C n='x'/><C/></R>").find("Attribute 'n'"), std::string::npos);
    EXPECT_NE(CheckRoot("R", "><C n='1'/><C n='x'/></R>").find("element 'C' is not expected"),
              std::string::npos);
    EXPECT_EQ(m_violation->node, m_doc.document_element().last_child());
}

TEST_F(XdrValidator, IdsAreUniqueAndReferencesResolve) {
    UseSchema(
        "<AttributeType name='id' dt:type='id'/><AttributeType name='ref' dt:type='idrefs'/>"
        "<ElementType name='N' content='empty'><attribute type='id'/><attribute type='ref'/></ElementType>"
        "<ElementType name='R' content='eltOnly'><element type='N' maxOccurs='*'/></ElementType>");
    EXPECT_EQ(CheckRoot("R", "><N ref='b a'/><N id='a'/><N id='b'/></R>"), "");
    EXPECT_EQ(CheckRoot("R", "><N id='a'/><N id=' a '/></R>"), "The ID 'a' on element 'N' is duplicated.");
    EXPECT_EQ(CheckRoot("R", "><N id='a' ref='a c'/></R>"),
              "The ID 'c' referred to by element 'N' is not declared in the document.");
}

TEST_F(XdrValidator, NamespaceHookOverridesDeclarations) {
    UseSchema("<ElementType name='A' content='empty' model='closed'/>");
    ASSERT_TRUE(m_doc.load_string("<A/>"));
    // As created by the DOM with a namespace but no declaration written yet.
    NamespaceHook hook = [](pugi::xml_node e, pugi::xml_attribute a) -> std::optional<std::string> {
        if (!a && std::string_view(e.name()) == "A")
            return "x-schema:Test.xml";
        return std::nullopt;
    };
    EXPECT_FALSE(Validate(m_doc, m_schemas, hook));
    m_doc.document_element().append_attribute("z");
    auto violation = Validate(m_doc, m_schemas, hook);
    ASSERT_TRUE(violation);
    EXPECT_NE(text::ToUtf8(violation->reason).find("attribute 'z'"), std::string::npos);
    EXPECT_FALSE(Validate(m_doc, m_schemas)); // without the hook, A is in no namespace
}

TEST_F(XdrValidator, DeepAndWideDocuments) {
    UseSchema("<ElementType name='N'/>"
              "<ElementType name='L' content='eltOnly'><element type='N' minOccurs='0' maxOccurs='*'/>"
              "<element type='L' minOccurs='0'/></ElementType>");
    // The walk keeps its own stack: nesting depth is bounded by memory, not by the call stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<N>";
    deep += "<Bad/>";
    for (int i = 0; i < 100000; ++i)
        deep += "</N>";
    EXPECT_EQ(CheckRoot("L", ">" + deep + "</L>"),
              "The element 'Bad' is used but not declared in the DTD/Schema.");

    std::string wide;
    for (int i = 0; i < 20000; ++i)
        wide += "<N/>";
    EXPECT_EQ(CheckRoot("L", ">" + wide + "<L/></L>"), "");
    EXPECT_NE(CheckRoot("L", ">" + wide + "<L/><N/></L>").find("element 'N' is not expected"),
              std::string::npos);
    EXPECT_EQ(m_violation->node, m_doc.document_element().last_child());
}

TEST_F(XdrValidator, InternalTopLevelHoldersAreSkipped) {
    UseSchema("<ElementType name='A' content='empty'/>");
    ASSERT_TRUE(m_doc.load_string("<A xmlns='x-schema:Test.xml'/>"));
    pugi::xml_node holder = m_doc.append_child("#limbo");
    holder.append_child("A").append_attribute("xmlns").set_value("x-schema:Test.xml");
    holder.first_child().append_child("Undeclared");
    EXPECT_FALSE(Validate(m_doc, m_schemas));
}

} // namespace
} // namespace xml::xdr
