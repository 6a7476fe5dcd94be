#include "dtmbase/documents/DeviceType.h"

#include "common/ErrorCode.h"
#include "common/XMLComHelpers.h"
#include "common/tests/TestServices.h"
#include "dtmbase/documents/DocumentXml.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"

#include <gtest/gtest.h>

using doctest::CodeOf;
using doctest::FailureOf;
using doctest::Narrow;

namespace {

const wchar_t kHart[] = L"036D1498-387B-11D4-86E1-00E0987270B9";

std::wstring DeviceTypeXml(const std::wstring& children) {
    return L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>" + children +
           L"</fdt:DtmDeviceType>";
}

// Child names without the prefix, each with its attributes in brackets ("Icon(path=a)").
std::wstring Shape(IXMLDOMNode* node) {
    std::wstring out;
    CComPtr<IXMLDOMNode> child;
    node->get_firstChild(&child);
    while (child) {
        if (xmlcom::NodeType(child) == NODE_ELEMENT) {
            std::wstring name = xmlcom::NodeName(child);
            if (name.rfind(L"fdt:", 0) == 0)
                name = name.substr(4);
            std::wstring attributes;
            CComPtr<IXMLDOMNamedNodeMap> map;
            child->get_attributes(&map);
            long count = 0;
            map->get_length(&count);
            for (long i = 0; i < count; ++i) {
                CComPtr<IXMLDOMNode> attribute;
                map->get_item(i, &attribute);
                const std::wstring attributeName = xmlcom::NodeName(attribute);
                if (attributeName.rfind(L"xmlns", 0) == 0)
                    continue;
                attributes += (attributes.empty() ? L"" : L",") + attributeName + L"=" +
                              xmlcom::NodeValueText(attribute);
            }
            const std::wstring inner = Shape(child);
            out += (out.empty() ? L"" : L" ") + name + (attributes.empty() ? L"" : L"(" + attributes + L")") +
                   (inner.empty() ? L"" : L"[" + inner + L"]");
        }
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
    return out;
}

struct BuildCase {
    const char* name;
    std::wstring start;
    std::function<void(CDeviceType&)> build;
    std::wstring shape;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceTypeBuilder : public ::testing::TestWithParam<BuildCase> {};

TEST_P(DeviceTypeBuilder, KeepsSchemaOrderNewestFirst) {
    CDeviceType type;
    type.LoadFromXML(DeviceTypeXml(GetParam().start));
    GetParam().build(type);
    EXPECT_EQ(Shape(type.GetNode()), GetParam().shape);
    EXPECT_TRUE(type.IsDirty());
}

const std::wstring kInfoBusDocs = L"<fdt:VersionInformation/><fdt:BusCategories/><fdt:DtmDocuments/>";

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceTypeBuilder,
    ::testing::Values(
        BuildCase{"version_info_first", L"<fdt:DeviceIcon path='a'/>",
                  [](CDeviceType& t) { t.SetVersionInfo(L"N", L"V", L"1", L""); },
                  L"VersionInformation(name=N,vendor=V,version=1,date=) DeviceIcon(path=a)"},
        BuildCase{"version_info_updated", L"<fdt:VersionInformation name='old'/>",
                  [](CDeviceType& t) { t.SetVersionInfo(L"N", L"", L"", L""); },
                  L"VersionInformation(name=N,vendor=,version=,date=)"},
        BuildCase{"icons_between_bus_and_documents", kInfoBusDocs,
                  [](CDeviceType& t) {
                      t.AddDeviceIcon(0, L"d");
                      t.AddDeviceIcon(1, L"g");
                  },
                  L"VersionInformation BusCategories DeviceIcon(deviceGraphicState=diagnosis,path=g) "
                  L"DeviceIcon(deviceGraphicState=device,path=d) DtmDocuments"},
        BuildCase{"stateless_icon_reused", L"",
                  [](CDeviceType& t) {
                      t.AddDeviceIcon(3, L"first");
                      t.AddDeviceIcon(3, L"second");
                  },
                  L"DeviceIcon(path=second)"},
        BuildCase{"icon_state_out_of_range", L"", [](CDeviceType& t) { t.AddDeviceIcon(5, L"p"); },
                  L"DeviceIcon(deviceGraphicState=,path=p)"},
        BuildCase{"bitmap_state_3_is_empty", L"<fdt:DtmDocuments/><fdt:ClassificationIds/>",
                  [](CDeviceType& t) { t.AddDeviceBitmap(3, L"b"); },
                  L"DtmDocuments DeviceBitmap(deviceGraphicState=,path=b) ClassificationIds"},
        BuildCase{
            "documents_newest_first", L"<fdt:VersionInformation/><fdt:DeviceBitmap/>",
            [](CDeviceType& t) {
                t.AddDtmDocument(0, 0, 0, L"one", L"a.pdf", L"");
                t.AddDtmDocument(1, 1031, 2, L"two", L"b.exe", L"");
            },
            L"VersionInformation DtmDocuments[DtmDocument(label=two,documentClassification="
            L"technicalDocumentation,documentLanguageId=1031)[DocumentExe(file=b.exe,parameters=)] "
            L"DtmDocument(label=one,documentClassification=help)[DocumentFile(file=a.pdf)]] DeviceBitmap"},
        BuildCase{"url_document", L"",
                  [](CDeviceType& t) { t.AddDtmDocument(9, 0, 1, L"u", L"http://x", L""); },
                  L"DtmDocuments[DtmDocument(label=u,documentClassification=)[DocumentUrl(url=http://x)]]"},
        BuildCase{
            "bus_categories_newest_first", L"<fdt:VersionInformation/><fdt:DeviceIcon/>",
            [](CDeviceType& t) {
                t.AddBusCategory(L"A", L"Alpha", 0);
                t.AddBusCategory(L"B", L"", 2);
                t.AddBusCategory(L"C", L"", 7);
            },
            L"VersionInformation BusCategories[BusCategory(busCategory=C) "
            L"BusCategory(busCategory=B)[CommunicationTypeEntry(communicationType=supported) "
            L"CommunicationTypeEntry(communicationType=required)] "
            L"BusCategory(busCategory=A,busCategoryName=Alpha)[CommunicationTypeEntry(communicationType="
            L"supported)]] DeviceIcon"},
        BuildCase{"data_set_formats", L"<fdt:ClassificationIds/><fdt:Other/><fdt:SupportedLanguages/>",
                  [](CDeviceType& t) {
                      t.AddSupportedDataSetFormat(L"ignored", 0, L"");
                      t.AddCurrentDataSetFormat(L"cur", L"desc");
                      t.AddSupportedDataSetFormat(L"s1", 0, L"first");
                      t.AddSupportedDataSetFormat(L"s2", 4, L"");
                  },
                  L"ClassificationIds DataSetFormats[Current(dataSetID=cur,description=desc) "
                  L"Supported(dataSetID=s1,levelOfSupport=full,description=first) "
                  L"Supported(dataSetID=s2,levelOfSupport=,description=)] Other SupportedLanguages"},
        BuildCase{"current_format_overwritten", L"",
                  [](CDeviceType& t) {
                      t.AddCurrentDataSetFormat(L"one", L"desc");
                      t.AddCurrentDataSetFormat(L"two", L"");
                  },
                  L"DataSetFormats[Current(dataSetID=two,description=)]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceTypeBuilders, DocumentOfUnknownKindFailsWithoutCreatingTheContainer) {
    CDeviceType type;
    type.LoadFromXML(DeviceTypeXml(L"<fdt:VersionInformation/>"));
    type.ClearDirty();
    EXPECT_EQ(FailureOf([&] { type.AddDtmDocument(0, 0, 3, L"l", L"x", L""); }).kind, doctest::Failure::Com);
    EXPECT_EQ(Shape(type.GetNode()), L"VersionInformation");
    EXPECT_FALSE(type.IsDirty());
}

TEST(DeviceTypeBuilders, SupportedFormatBeforeCurrentIsLoggedAndChangesNothing) {
    CRecordingLogger log;
    CDeviceType type;
    type.LoadFromXML(DeviceTypeXml(L""));
    type.ClearDirty();
    type.AddSupportedDataSetFormat(L"s", 0, L"");
    EXPECT_EQ(Shape(type.GetNode()), L"");
    EXPECT_FALSE(type.IsDirty());
    std::vector<LogEntry> errors;
    for (const LogEntry& entry : log.Entries())
        if (entry.level == LOG_LEVEL_ERROR)
            errors.push_back(entry);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, L"You should call CDeviceType::AddCurrentDataSetFormat first.");
    EXPECT_NE(errors[0].location.find(L"CDeviceType::AddSupportedDataSetFormat"), std::wstring::npos);
}

class ProtocolLists : public ::testing::Test {
protected:
    doctest::CFrameSchemas schemas;
};

std::wstring ListedIds(const std::wstring& list) {
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(list, false, GetFdtCommonNamespaceManager());
    std::wstring ids;
    for (const auto& id : fdtdoc::SelectNodes(document, L"//fdt:BusCategory/@busCategory"))
        ids += (ids.empty() ? L"" : L",") + xmlcom::NodeValueText(id);
    return ids;
}

TEST_F(ProtocolLists, SelectedCategoriesInDocumentOrder) {
    CDeviceType type;
    type.LoadFromXML(DeviceTypeXml(
        L"<fdt:BusCategories>"
        L"<fdt:BusCategory busCategory='A'><fdt:CommunicationTypeEntry communicationType='supported'/>"
        L"</fdt:BusCategory>"
        L"<fdt:BusCategory busCategory='B'><fdt:CommunicationTypeEntry communicationType='required'/>"
        L"</fdt:BusCategory>"
        L"<fdt:BusCategory busCategory='C'><fdt:CommunicationTypeEntry communicationType='supported'/>"
        L"<fdt:CommunicationTypeEntry communicationType='required'/></fdt:BusCategory>"
        L"</fdt:BusCategories>"));
    const std::wstring supported = type.ExtractSupportedProtocols();
    EXPECT_EQ(supported.rfind(L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
                              L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories>",
                              0),
              0u);
    EXPECT_EQ(ListedIds(supported), L"A,C");
    EXPECT_EQ(ListedIds(type.ExtractRequiredProtocols()), L"B,C");
    EXPECT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt12, supported));
}

TEST_F(ProtocolLists, CategoryWithoutEntryBecomesRequiredOnceAndStaysClean) {
    CDeviceType type;
    type.LoadFromXML(DeviceTypeXml(L""));
    type.AddBusCategory(kHart, L"HART", 3);
    type.ClearDirty();
    for (int call = 0; call < 2; ++call) {
        const std::wstring required = type.ExtractRequiredProtocols();
        EXPECT_EQ(ListedIds(required), kHart) << call;
    }
    EXPECT_EQ(Shape(type.GetNode()),
              std::wstring(L"BusCategories[BusCategory(busCategory=") + kHart +
                  L",busCategoryName=HART)[CommunicationTypeEntry(communicationType=required)]]");
    EXPECT_FALSE(type.IsDirty());
    EXPECT_EQ(CodeOf([&] { type.ExtractSupportedProtocols(); }), ERR_NO_PROTOCOLS);
    EXPECT_TRUE(type.HasProtocol(L"036d1498-387b-11d4-86e1-00e0987270b9"));
    EXPECT_FALSE(type.HasProtocol(L"{036D1498-387B-11D4-86E1-00E0987270B9}"));
}

TEST_F(ProtocolLists, NothingSelectedOrNotValidFails) {
    CDeviceType none;
    none.LoadFromXML(DeviceTypeXml(L"<fdt:BusCategories/>"));
    EXPECT_EQ(CodeOf([&] { none.ExtractRequiredProtocols(); }), ERR_NO_PROTOCOLS);
    EXPECT_EQ(CodeOf([&] { none.ExtractSupportedProtocols(); }), ERR_NO_PROTOCOLS);

    CDeviceType invalid;
    invalid.LoadFromXML(
        DeviceTypeXml(L"<fdt:BusCategories><fdt:BusCategory busCategory='A'>"
                      L"<fdt:CommunicationTypeEntry communicationType='required'/><fdt:Bogus/>"
                      L"</fdt:BusCategory>"
                      L"</fdt:BusCategories>"));
    EXPECT_EQ(CodeOf([&] { invalid.ExtractRequiredProtocols(); }), ERR_INVALID_XML_FORMAT);
}

} // namespace
