#include "dtmbase/documents/DTMParameterDocumentImpl.h"

#include "DeviceModel/AuditService.h"
#include "DeviceModel/DataType.h"
#include "DeviceModel/ExportServiceBase.h"
#include "DeviceModel/ParameterFactory.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/ServiceTestDoubles.h"
#include "common/ErrorCode.h"
#include "common/XMLComHelpers.h"
#include "common/XMLUtilities.h"
#include "common/tests/TestServices.h"
#include "common/tests/XMLTestSupport.h"
#include "dtmbase/documents/BusInformation.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "dtmbase/documents/tests/ParameterDocumentDoubles.h"

#include <gtest/gtest.h>

#include <stdexcept>

using doctest::CConfiguredChannel;
using doctest::CDocumentDTM;
using doctest::CodeOf;
using doctest::CPlainChannel;
using doctest::Narrow;

namespace {

// A bus information that writes one fixed address.
class CFixedBus : public CBusInformation {
public:
    explicit CFixedBus(std::wstring address) : m_address(std::move(address)) {}
    void Parse(const std::wstring& text) override {
        m_address = CXMLUtilities::GetNodeValue(LoadText(text),
                                                L"//BusInformation/SlaveAddress/@slaveAddress", false);
    }
    std::wstring GetXML() const override {
        return WriteElement(L"SlaveAddress", {{L"slaveAddress", m_address}}, L"", L"");
    }
    bool IsEqual(const CBusInformation&) const override { return false; }
    std::unique_ptr<CBusInformation> Clone() const override { return std::make_unique<CFixedBus>(m_address); }
    CComPtr<IXMLDOMNode> GetClonedNode() const override { return ClonedNodeOf(GetXML()); }
    std::wstring m_address;
};

const wchar_t kProtocols[] =
    L"<FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories>"
    L"<fdt:BusCategory busCategory='036D1498-387B-11D4-86E1-00E0987270B9' busCategoryName='HART'>"
    L"<fdt:CommunicationTypeEntry communicationType='supported'/></fdt:BusCategory>"
    L"<fdt:BusCategory busCategory='036D1499-387B-11D4-86E1-00E0987270B9' busCategoryName='Profibus'>"
    L"<fdt:CommunicationTypeEntry communicationType='supported'/></fdt:BusCategory>"
    L"</fdt:BusCategories></FDT>";
const wchar_t kNoCategories[] = L"<FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
                                L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories/></FDT>";

// An element as "Name(attribute values)[children]", without prefixes and namespace declarations.
std::wstring Shape(IXMLDOMNode* node) {
    std::wstring name = xmlcom::BaseName(node), values;
    bool any = false;
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    node->get_attributes(&attributes);
    long count = 0;
    if (attributes)
        attributes->get_length(&count);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> attribute;
        attributes->get_item(i, &attribute);
        if (xmlcom::NodeName(attribute).rfind(L"xmlns", 0) != 0) {
            values += (any ? L"," : L"") + xmlcom::NodeValueText(attribute);
            any = true;
        }
    }
    std::wstring children;
    CComPtr<IXMLDOMNode> child;
    node->get_firstChild(&child);
    while (child) {
        if (xmlcom::NodeType(child) == NODE_ELEMENT)
            children += (children.empty() ? L"" : L" ") + Shape(child);
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
    return name + (any ? L"(" + values + L")" : L"") + (children.empty() ? L"" : L"[" + children + L"]");
}

std::wstring ShapeOf(CDTMParameterDocumentImpl& document, const std::wstring& query) {
    CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(document.GetDocument(), query);
    return node ? Shape(node) : L"<none>";
}

class DTMParameterDocumentTest : public ::testing::Test {
protected:
    CComPtr<IUnknown> Channel(const std::wstring& path, ULONG flags, const std::wstring& protocols) {
        return CComPtr<IUnknown>(
            static_cast<IFdtChannel*>(MakeComObject<CConfiguredChannel>(path, flags, protocols)));
    }

    doctest::CFrameSchemas schemas;
    CDocumentDTM dtm;
    CDTMParameterDocumentImpl document;
};

} // namespace

TEST_F(DTMParameterDocumentTest, TheTemplateWithoutContextStaysAsLoaded) {
    document.Initialize(nullptr, L"");
    EXPECT_EQ(L"FDT(persistent,default)[DtmDeviceType DtmDevice()]", ShapeOf(document, L"/FDT"));
    EXPECT_EQ(L"", document.GetTag());
    EXPECT_EQ(0, document.GetDataSetState());
    const std::wstring loaded = document.GetXML();
    EXPECT_EQ(loaded, document.GetParameters());
    EXPECT_EQ(0, dtm.fills);
}

TEST_F(DTMParameterDocumentTest, TheOwnDocumentIsTheSameOnEveryRead) {
    dtm.fill = [](CDTMParameterDocumentImpl& d) { d.SetBusInformation(CFixedBus(L"3")); };
    dtm.channels.push_back(Channel(L"PT-101/ch1", 1, kProtocols));
    document.Initialize(&dtm, L"");
    const std::wstring first = document.GetParameters();
    EXPECT_EQ(first, document.GetParameters());
    EXPECT_EQ(2, dtm.fills);
    EXPECT_EQ(
        L"FDT(persistent,default,0)[DtmDeviceType(54,13)[VersionInformation(Pyrel,Orbelle,1,2005-06-30)] "
        L"DtmDevice(PT-101)[ChannelReferences[ChannelReference(ch1)[ChannelInformation[BusCategories["
        L"BusCategory(036D1498-387B-11D4-86E1-00E0987270B9) "
        L"BusCategory(036D1499-387B-11D4-86E1-00E0987270B9)] "
        L"ChannelModes[ChannelMode(communication)]]]] BusInformation[SlaveAddress(3)]]]",
        ShapeOf(document, L"/FDT"));
    std::wstring reason;
    EXPECT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt121, first, &reason))
        << Narrow(reason) << "\n"
        << Narrow(first);
}

TEST_F(DTMParameterDocumentTest, StatesFollowTheDTM) {
    document.Initialize(&dtm, L"");
    dtm.dirty = true;
    dtm.status.dataSetState = 1;
    dtm.status.modifiedInDevice = true;
    dtm.tag = L"PT-7";
    document.GetParameters();
    EXPECT_EQ(L"FDT(transient,validModified,1)", ShapeOf(document, L"/FDT").substr(0, 30));
    EXPECT_EQ(L"PT-7", document.GetTag());
    EXPECT_EQ(1, document.GetDataSetState());
    EXPECT_TRUE(document.GetModifiedInDevice());
    dtm.dirty = false;
    dtm.status.dataSetState = 7;
    document.GetParameters();
    EXPECT_EQ(L"FDT(persistent,default,1)", ShapeOf(document, L"/FDT").substr(0, 25));

    // Under FDT 1.2 the flag is neither written nor removed.
    dtm.status.fdtVersion = 0;
    dtm.status.modifiedInDevice = false;
    document.GetParameters();
    EXPECT_TRUE(document.GetModifiedInDevice());
    CDTMParameterDocumentImpl fresh;
    fresh.Initialize(&dtm, L"");
    fresh.GetParameters();
    EXPECT_EQ(L"", CXMLUtilities::GetNodeValue(fresh.GetDocument(), L"//FDT/@fdt:modifiedInDevice", false));
}

TEST_F(DTMParameterDocumentTest, ChannelReferences) {
    struct Case {
        const char* name;
        std::vector<CComPtr<IUnknown>> channels;
        std::wstring shape;
    };
    auto plain = [](const std::wstring& path) {
        return CComPtr<IUnknown>(static_cast<IFdtChannel*>(MakeComObject<CPlainChannel>(path)));
    };
    Case cases[] = {
        {"no channels", {}, L"DtmDevice(PT-101)"},
        {"ids after the last slash",
         {plain(L"a/b/c"), plain(L"whole"), plain(L"trailing/"), nullptr},
         L"DtmDevice(PT-101)[ChannelReferences[ChannelReference(c) ChannelReference(whole) "
         L"ChannelReference()]]"},
        {"no protocols, protocols without category, flags 5 and 2",
         {Channel(L"x/p", 5, L""), Channel(L"x/q", 5, kNoCategories), Channel(L"x/r", 2 | 8, kNoCategories)},
         L"DtmDevice(PT-101)[ChannelReferences[ChannelReference(p) ChannelReference(q)[ChannelInformation["
         L"ChannelModes[ChannelMode(communication) ChannelMode(processValue)]]] "
         L"ChannelReference(r)[ChannelInformation[ChannelModes[ChannelMode(moduleSlot)]]]]]"},
        {"no flags",
         {Channel(L"x/p", 0, kNoCategories)},
         L"DtmDevice(PT-101)[ChannelReferences[ChannelReference(p)[ChannelInformation[ChannelModes]]]]"},
    };
    for (Case& c : cases) {
        dtm.channels = c.channels;
        document.Initialize(&dtm, L"");
        const std::wstring xml = document.GetParameters();
        EXPECT_EQ(c.shape, ShapeOf(document, L"//DtmDevice")) << c.name;
        std::wstring reason;
        EXPECT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt121, xml, &reason))
            << c.name << " " << Narrow(reason) << "\n"
            << Narrow(xml);
    }
}

TEST_F(DTMParameterDocumentTest, ChannelsReferencedInTheInternalTopologyAreLeftOut) {
    auto plain = [](const std::wstring& path) {
        return CComPtr<IUnknown>(static_cast<IFdtChannel*>(MakeComObject<CPlainChannel>(path)));
    };
    dtm.channels = {plain(L"t/one"), plain(L"t/two"), plain(L"t/it's"), plain(L"t/\"both'"),
                    plain(L"t/x' or '1'='1")};
    document.Initialize(
        &dtm, L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
              L"fdt:storageState='persistent' fdt:dataSetState='default'><fdt:DtmDeviceType/>"
              L"<DtmDevice fdt:tag=''/><InternalTopology><fdt:ChannelReference idref='two'/>"
              L"<fdt:ChannelReference idref=\"it's\"/><fdt:ChannelReference idref='\"both&apos;'/>"
              L"<fdt:ChannelReference idref='x'/></InternalTopology></FDT>");
    document.GetParameters();
    // Ids are matched literally; one holding both quote kinds cannot be asked for and stays.
    EXPECT_EQ(L"DtmDevice(PT-101)[ChannelReferences[ChannelReference(one) ChannelReference(\"both') "
              L"ChannelReference(x' or '1'='1)]]",
              ShapeOf(document, L"//DtmDevice"));
}

TEST_F(DTMParameterDocumentTest, FailuresOfTheGeneratedItems) {
    const wchar_t kInvalid[] = L"<FDT xmlns='x-schema:DTMProtocolsSchema.xml'><Unknown/></FDT>";
    dtm.channels = {Channel(L"x/p", 1, kInvalid)};
    document.Initialize(&dtm, L"");
    doctest::Failure failure = doctest::FailureOf([&] { document.GetParameters(); });
    EXPECT_EQ(ERR_INVALID_XML_FORMAT, failure.code);
    EXPECT_NE(std::wstring::npos, failure.location.find(L"CDTMParameterDocumentImpl::FillChannels"));
    EXPECT_NE(std::wstring::npos, failure.location.find(L"CDTMParameterDocumentImpl::GetParameters"));

    dtm.channels.clear();
    CDeviceType withoutElement;
    dtm.answeredType = &withoutElement;
    EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf([&] { document.GetParameters(); }));

    CDTMParameterDocumentImpl empty;
    empty.Initialize(&dtm, L"");
    EXPECT_EQ(ERR_INVALID_XML_FORMAT, CodeOf([&] { empty.LoadTemplate(L"<FDT"); }));
    EXPECT_EQ(L"", empty.GetXML());
    const std::function<void()> needADocument[] = {
        [&] { empty.GetParameters(); },
        [&] { empty.GetTag(); },
        [&] { empty.SetTag(L"x"); },
        [&] { empty.GetDataSetState(); },
        [&] { empty.SetModifiedInDevice(true); },
        [&] { empty.GetModifiedInDevice(); },
        [&] { empty.HasExportedVariables(); },
        [&] { empty.SetBusInformation(CFixedBus(L"1")); },
        [&] {
            CFixedBus bus(L"1");
            empty.GetBusInformation(bus);
        },
    };
    for (const auto& action : needADocument)
        EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf(action));
}

TEST_F(DTMParameterDocumentTest, BusInformationStandsAfterTheChannelReferences) {
    const std::wstring root =
        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";
    const struct {
        std::wstring device;
        std::wstring shape;
    } cases[] = {
        {L"<DtmDevice/>", L"DtmDevice[BusInformation[SlaveAddress(7)]]"},
        {L"<DtmDevice><fdt:ChannelReferences/><ExportedVariables/></DtmDevice>",
         L"DtmDevice[ChannelReferences BusInformation[SlaveAddress(7)] ExportedVariables]"},
        {L"<DtmDevice><ExportedVariables/><BusInformation><SlaveAddress slaveAddress='1'/></BusInformation>"
         L"</DtmDevice>",
         L"DtmDevice[BusInformation[SlaveAddress(7)] ExportedVariables]"},
    };
    for (const auto& c : cases) {
        document.Initialize(nullptr, root + c.device + L"</FDT>");
        document.SetBusInformation(CFixedBus(L"7"));
        EXPECT_EQ(c.shape, ShapeOf(document, L"//DtmDevice"));
        CFixedBus read(L"");
        document.GetBusInformation(read);
        EXPECT_EQ(L"7", read.m_address);
    }
    EXPECT_TRUE(document.HasExportedVariables());
}

TEST_F(DTMParameterDocumentTest, KeysInBracesAreTranslated) {
    CFakeLanguageTexts texts;
    texts.AddText(L"TAG", L"Pressure");
    document.Initialize(nullptr,
                        L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDevice fdt:tag='{TAG}'/>"
                        L"<X a='{MISSING}' b='{TAG' c='TAG}'/></FDT>");
    EXPECT_EQ(L"Pressure", document.GetTag());
    EXPECT_EQ(L"X(##MISSING,{TAG,TAG})", ShapeOf(document, L"//X"));
}

TEST_F(DTMParameterDocumentTest, ModifiedInDeviceTexts) {
    const struct {
        const wchar_t* attribute;
        bool modified;
    } cases[] = {
        {L"fdt:modifiedInDevice='1'", true},  {L"fdt:modifiedInDevice='true'", true},
        {L"fdt:modifiedInDevice='0'", false}, {L"fdt:modifiedInDevice='false'", false},
        {L"fdt:modifiedInDevice=''", false},  {L"", false},
    };
    for (const auto& c : cases) {
        document.Initialize(nullptr, std::wstring(L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml' ") +
                                         c.attribute + L"/>");
        EXPECT_EQ(c.modified, document.GetModifiedInDevice()) << c.attribute;
    }
    document.Initialize(nullptr,
                        L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml' fdt:modifiedInDevice='yes'/>");
    try {
        document.GetModifiedInDevice();
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ("Input format is not valid", e.what());
    }
    document.SetModifiedInDevice(false);
    EXPECT_FALSE(document.GetModifiedInDevice());
}

TEST_F(DTMParameterDocumentTest, TheExportServiceWritesIntoTheOwnDocument) {
    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CTestCommonServices services;
    CRecordingFrame frame;
    CParameters registry;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    registry.AddStore(&offline, CParameters::OFFLINE_STORE);
    registry.SelectStore(CParameters::OFFLINE_STORE);
    CParameterFactory factory(&offline, &services);
    factory.CreateNumericParameter(10, L"counter", EUInt16);
    factory.CreateStringParameter(12, L"message", EAscii, 8);
    CAuditService audit{&services, &frame};
    CExportServiceBase service{&registry, &audit, &services, &frame};
    service.RegisterParameter(12);
    service.RegisterParameter(10);

    dtm.fill = [&service](CDTMParameterDocumentImpl& d) {
        d.SetBusInformation(CFixedBus(L"0"));
        service.ExportVariables(&d);
    };
    document.Initialize(&dtm, L"");
    EXPECT_FALSE(document.HasExportedVariables());
    const std::wstring xml = document.GetParameters();
    EXPECT_TRUE(document.HasExportedVariables());
    EXPECT_EQ(xml, document.GetParameters());
    const std::wstring device = ShapeOf(document, L"//DtmDevice");
    EXPECT_EQ(
        0u, device.find(L"DtmDevice(PT-101)[BusInformation[SlaveAddress(0)] ExportedVariables[DtmVariables("))
        << Narrow(device);
    EXPECT_LT(device.find(L"message"), device.find(L"counter")) << Narrow(device);
    std::wstring reason;
    EXPECT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt121, xml, &reason))
        << Narrow(reason) << "\n"
        << Narrow(xml);
}
