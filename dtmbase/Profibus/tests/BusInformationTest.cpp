#include "dtmbase/HART/SlaveAddressInfo.h"
#include "dtmbase/Profibus/BusInformationFactory.h"
#include "dtmbase/Profibus/MasterSlaveBusInfo.h"

#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/XMLComHelpers.h"
#include "common/tests/TestServices.h"
#include "common/tests/XMLTestSupport.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "frame/schemas/SchemaFolder.h"

#include <gtest/gtest.h>

using doctest::Failure;
using doctest::FailureOf;

namespace {

const wchar_t kHart[] = L"036D1498-387B-11D4-86E1-00E0987270B9";
const wchar_t kMasterSlave[] = L"036D1499-387B-11D4-86E1-00E0987270B9";
const std::wstring kStart = L"<BusInformation xmlns='x-schema:DTMParameterSchema.xml' "
                            L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >\n";
const std::wstring kEnd = L"/>\n</BusInformation>";

// A parameter document whose DtmDevice holds the element.
std::wstring InDocument(const std::wstring& element) {
    return L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<DtmDevice fdt:tag='T'>" +
           element + L"</DtmDevice></FDT>";
}

std::wstring Slave(const std::wstring& attributes) {
    return InDocument(L"<BusInformation><SlaveAddress " + attributes + L"/></BusInformation>");
}

} // namespace

TEST(BusInformation, CreateBusInformationByCategory) {
    EXPECT_TRUE(dynamic_cast<CSlaveAddressInfo*>(CreateBusInformation(kHart).get()));
    EXPECT_TRUE(dynamic_cast<CSlaveAddressInfo*>(
        CreateBusInformation(L"036d1498-387b-11d4-86e1-00e0987270b9").get()));
    EXPECT_TRUE(dynamic_cast<CMasterSlaveBusInfo*>(CreateBusInformation(kMasterSlave).get()));
    for (const wchar_t* other :
         {L"{036D1498-387B-11D4-86E1-00E0987270B9}", L"036D1498-387B-11D4-86E1-00E0987270B",
          L"036D1497-387B-11D4-86E1-00E0987270B9", L""})
        EXPECT_FALSE(CreateBusInformation(other)) << other;
}

TEST(BusInformation, GetXMLWritesTheElementOfItsKind) {
    struct Case {
        std::unique_ptr<CBusInformation> bus;
        std::wstring text;
        std::wstring xml;
    };
    Case cases[] = {
        {std::make_unique<CSlaveAddressInfo>(), Slave(L"slaveAddress='5'"),
         kStart + L"<SlaveAddress slaveAddress='5' " + kEnd},
        {std::make_unique<CSlaveAddressInfo>(), Slave(L"slaveAddress='5' fdt:writeAccess='w'"),
         kStart + L"<SlaveAddress slaveAddress='5' fdt:writeAccess='w' " + kEnd},
        {std::make_unique<CSlaveAddressInfo>(),
         Slave(L"slaveAddress='12' fdt:readAccess='r' fdt:writeAccess='w'"),
         kStart + L"<SlaveAddress slaveAddress='12' fdt:readAccess='r' fdt:writeAccess='w' " + kEnd},
        // Values from other documents cannot break the element.
        {std::make_unique<CSlaveAddressInfo>(), Slave(L"slaveAddress='1' fdt:readAccess=\"a'&lt;b\""),
         kStart + L"<SlaveAddress slaveAddress='1' fdt:readAccess='a&apos;&lt;b' " + kEnd},
        // No address, read from a missing element or an empty one, is written as an empty one.
        {std::make_unique<CSlaveAddressInfo>(), InDocument(L"<BusInformation/>"),
         kStart + L"<SlaveAddress slaveAddress='' " + kEnd},
        {std::make_unique<CSlaveAddressInfo>(), Slave(L"slaveAddress='' fdt:readAccess='r'"),
         kStart + L"<SlaveAddress slaveAddress='' fdt:readAccess='r' " + kEnd},
        {std::make_unique<CMasterSlaveBusInfo>(),
         InDocument(L"<BusInformation><MasterSlaveBus busAddress='3' busMasterConfigurationPart='cfg' "
                    L"fdt:readAccess='r'/></BusInformation>"),
         kStart + L"<MasterSlaveBus busAddress='3' busMasterConfigurationPart='cfg' fdt:readAccess='r' " +
             kEnd},
        {std::make_unique<CMasterSlaveBusInfo>(), L"<x/>",
         kStart + L"<MasterSlaveBus busAddress='' busMasterConfigurationPart='' " + kEnd},
    };
    for (Case& c : cases) {
        c.bus->ReadFromXML(c.text);
        EXPECT_FALSE(c.bus->IsDirty()) << c.text;
        EXPECT_EQ(c.xml, c.bus->GetXML()) << c.text;
        EXPECT_EQ(c.xml, c.bus->WriteToXML()) << c.text;
        // What it writes reads back the same; an empty bus address is no number to read.
        if (c.xml.find(L"busAddress=''") != std::wstring::npos)
            continue;
        std::unique_ptr<CBusInformation> copy = c.bus->Clone();
        copy->Parse(c.bus->GetXML());
        EXPECT_EQ(c.xml, copy->GetXML()) << c.text;
    }
}

TEST(BusInformation, ParseAndConversionFailures) {
    struct Case {
        const char* name;
        bool masterSlave;
        std::wstring text;
        USHORT code;
        std::wstring message;
        std::wstring location;
    } cases[] = {
        {"not a number", false, Slave(L"slaveAddress='x1'"), ERR_STD_EXCEPTION, L"Input format is not valid",
         L"CSlaveAddressInfo::Parse"},
        {"negative", false, Slave(L"slaveAddress='-1'"), ERR_STD_EXCEPTION, L"Input format is not valid",
         L"CSlaveAddressInfo::Parse"},
        {"no slave address", false, Slave(L"fdt:readAccess='r'"), ERR_INVALID_XPATH,
         L"//BusInformation/SlaveAddress/@slaveAddress", L"CSlaveAddressInfo::Parse"},
        {"slave address given to master/slave", true, Slave(L"slaveAddress='5'"), ERR_INVALID_XPATH,
         L"//BusInformation/MasterSlaveBus/@busAddress", L"CMasterSlaveBusInfo::Parse"},
        {"no configuration part", true,
         InDocument(L"<BusInformation><MasterSlaveBus busAddress='3'/></BusInformation>"), ERR_INVALID_XPATH,
         L"//BusInformation/MasterSlaveBus/@busMasterConfigurationPart", L"CMasterSlaveBusInfo::Parse"},
        {"bus address not a number", true,
         InDocument(L"<BusInformation><MasterSlaveBus busAddress='a' busMasterConfigurationPart=''/>"
                    L"</BusInformation>"),
         ERR_STD_EXCEPTION, L"Input format is not valid", L"CMasterSlaveBusInfo::Parse"},
        {"no XML", false, L"<BusInformation>", ERR_INVALID_XML_FORMAT, L"", L"CSlaveAddressInfo::Parse"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CBusInformation> bus = CreateBusInformation(c.masterSlave ? kMasterSlave : kHart);
        bus->ClearDirty();
        Failure failure = FailureOf([&] { bus->ReadFromXML(c.text); });
        EXPECT_EQ(c.code, failure.code) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(c.message, failure.message) << c.name;
        }
        EXPECT_NE(std::wstring::npos, failure.location.find(c.location)) << c.name;
        EXPECT_NE(std::wstring::npos, failure.location.find(L"CBusInformation::ReadFromXML")) << c.name;
        // A failed read leaves the flag alone.
        EXPECT_FALSE(bus->IsDirty()) << c.name;
    }
}

TEST(BusInformation, SlaveAddressConversion) {
    struct Case {
        std::wstring text;
        BYTE address;
        std::wstring failure;
    } cases[] = {
        {Slave(L"slaveAddress='5'"), 5, L""},
        {Slave(L"slaveAddress='255'"), 255, L""},
        {InDocument(L"<BusInformation/>"), 0, L"Input is empty"},
        {Slave(L"slaveAddress='300'"), 0, L"Value is out of range"},
    };
    for (const Case& c : cases) {
        CSlaveAddressInfo info;
        info.Parse(c.text);
        if (c.failure.empty()) {
            EXPECT_EQ(c.address, info.GetSlaveAddress());
            continue;
        }
        Failure failure = FailureOf([&] { info.GetSlaveAddress(); });
        EXPECT_EQ(ERR_STD_EXCEPTION, failure.code) << c.text;
        EXPECT_EQ(c.failure, failure.message) << c.text;
        EXPECT_NE(std::wstring::npos, failure.location.find(L"CSlaveAddressInfo::GetSlaveAddress"));
    }
}

TEST(BusInformation, SetSlaveAddressMarksOnlyAChange) {
    CSlaveAddressInfo info;
    EXPECT_TRUE(info.IsDirty());
    info.ReadFromXML(Slave(L"slaveAddress='5'"));
    info.SetSlaveAddress(5);
    EXPECT_FALSE(info.IsDirty());
    info.SetSlaveAddress(12);
    EXPECT_TRUE(info.IsDirty());
    EXPECT_EQ(12, info.GetSlaveAddress());
    EXPECT_EQ(kStart + L"<SlaveAddress slaveAddress='12' " + kEnd, info.GetXML());
    info.ClearDirty();
    info.SetSlaveAddress(12);
    EXPECT_FALSE(info.IsDirty());
    // "05" reads back as text; setting 5 is a change.
    info.ReadFromXML(Slave(L"slaveAddress='05'"));
    info.SetSlaveAddress(5);
    EXPECT_TRUE(info.IsDirty());
}

TEST(BusInformation, IsEqualComparesTheIdentifyingTexts) {
    CRecordingLogger log;
    auto slave = [](const std::wstring& attributes) {
        auto bus = std::make_unique<CSlaveAddressInfo>();
        bus->Parse(Slave(attributes));
        return bus;
    };
    auto masterSlave = [](const std::wstring& address, const std::wstring& part) {
        auto bus = std::make_unique<CMasterSlaveBusInfo>();
        bus->Parse(InDocument(L"<BusInformation><MasterSlaveBus busAddress='" + address +
                              L"' busMasterConfigurationPart='" + part + L"'/></BusInformation>"));
        return bus;
    };
    EXPECT_TRUE(slave(L"slaveAddress='5'")->IsEqual(*slave(L"slaveAddress='5' fdt:readAccess='r'")));
    EXPECT_FALSE(slave(L"slaveAddress='5'")->IsEqual(*slave(L"slaveAddress='05'")));
    EXPECT_TRUE(masterSlave(L"3", L"a")->IsEqual(*masterSlave(L"3", L"a")));
    EXPECT_FALSE(masterSlave(L"3", L"a")->IsEqual(*masterSlave(L"3", L"b")));
    EXPECT_FALSE(masterSlave(L"3", L"a")->IsEqual(*masterSlave(L"4", L"a")));
    EXPECT_TRUE(log.Entries().empty());

    EXPECT_FALSE(slave(L"slaveAddress='3'")->IsEqual(*masterSlave(L"3", L"a")));
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ(1, log.Entries()[0].level);
    EXPECT_FALSE(masterSlave(L"3", L"a")->IsEqual(*slave(L"slaveAddress='3'")));
    EXPECT_EQ(2u, log.Entries().size());
}

TEST(BusInformation, CloneCopiesTheFieldsAsModified) {
    CSlaveAddressInfo info;
    info.ReadFromXML(Slave(L"slaveAddress='7' fdt:readAccess='r'"));
    std::unique_ptr<CBusInformation> copy = info.Clone();
    ASSERT_TRUE(dynamic_cast<CSlaveAddressInfo*>(copy.get()));
    EXPECT_TRUE(copy->IsDirty());
    EXPECT_EQ(info.GetXML(), copy->GetXML());
}

TEST(BusInformation, TheClonedNodeGoesIntoAParameterDocument) {
    CComPtr<IXMLDOMSchemaCollection> cache = frameschemas::LoadSchemaCache(frameschemas::Flavour::Fdt121);
    ASSERT_TRUE(cache);
    std::unique_ptr<CBusInformation> kinds[] = {std::make_unique<CSlaveAddressInfo>(),
                                                std::make_unique<CMasterSlaveBusInfo>()};
    kinds[0]->Parse(Slave(L"slaveAddress='9' fdt:readAccess='r'"));
    kinds[1]->Parse(
        InDocument(L"<BusInformation><MasterSlaveBus busAddress='3' busMasterConfigurationPart='x'/>"
                   L"</BusInformation>"));
    for (const auto& bus : kinds) {
        CComPtr<IXMLDOMDocument2> document = xmltest::Parse(
            L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
            L"fdt:storageState='persistent' fdt:dataSetState='default'><fdt:DtmDeviceType/>"
            L"<DtmDevice fdt:tag='T'/></FDT>");
        ASSERT_TRUE(document);
        CComPtr<IXMLDOMNode> node = bus->GetClonedNode();
        CComPtr<IXMLDOMNode> device = xmlcom::SelectSingleNode(document, L"//DtmDevice");
        CComPtr<IXMLDOMNode> inserted;
        ASSERT_EQ(S_OK, device->appendChild(node, &inserted));
        const std::wstring text = xmltest::Xml(document);
        std::wstring reason;
        EXPECT_TRUE(frameschemas::LoadValidated(cache, text, &reason))
            << std::string(reason.begin(), reason.end()) << "\n"
            << std::string(text.begin(), text.end());
        std::unique_ptr<CBusInformation> back = bus->Clone();
        back->Parse(text);
        EXPECT_EQ(bus->GetXML(), back->GetXML());
    }
}
