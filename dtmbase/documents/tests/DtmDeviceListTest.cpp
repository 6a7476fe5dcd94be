#include "dtmbase/documents/DtmDeviceList.h"

#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/XMLUtilities.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"

#include <gtest/gtest.h>

using doctest::CodeOf;

namespace {

class DtmDeviceListTest : public ::testing::Test {
protected:
    doctest::CFrameSchemas schemas;

    std::wstring Ids() const {
        std::wstring ids;
        for (const auto& device : list.GetDevices())
            ids += CXMLUtilities::GetAttributeValue(device->GetElement(), L".", L"id", true) + L";";
        return ids;
    }

    CDtmDeviceList list;
};

class CCountedDevice : public CDtmDevice {
public:
    CCountedDevice(IXMLDOMNode* element, int& destroyed) : CDtmDevice(element), m_destroyed(destroyed) {}
    ~CCountedDevice() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

const wchar_t kUnprefixed[] = L"<FDT xmlns='x-schema:DTMDeviceListSchema.xml'><DeviceList>"
                              L"<Device id='1'/><Device id='2'/><Device id='3'/></DeviceList></FDT>";

} // namespace

TEST_F(DtmDeviceListTest, BothWritingsGiveEachDeviceOnceInDocumentOrder) {
    struct Case {
        const wchar_t* xml;
        const wchar_t* ids;
    } cases[] = {
        {kUnprefixed, L"1;2;3;"},
        {L"<devList:FDT xmlns:devList='x-schema:DTMDeviceListSchema.xml'><devList:DeviceList>"
         L"<devList:Device id='1'/><devList:Device id='2'/><devList:Device id='3'/></devList:DeviceList>"
         L"</devList:FDT>",
         L"1;2;3;"},
        // Both paths select these: the prefixed one by namespace, the plain one by the written name.
        {L"<FDT xmlns='x-schema:DTMDeviceListSchema.xml' xmlns:devList='x-schema:DTMDeviceListSchema.xml'>"
         L"<DeviceList><Device id='1'/><devList:Device id='2'/><Device id='3'/></DeviceList></FDT>",
         L"1;2;3;"},
        {L"<FDT xmlns='x-schema:DTMDeviceListSchema.xml'><DeviceList/></FDT>", L""},
    };
    for (const Case& c : cases) {
        list.LoadFromXML(c.xml);
        EXPECT_EQ(c.ids, Ids()) << c.xml;
        EXPECT_NE(std::wstring::npos, list.GetXML().find(L"DeviceList")) << c.xml;
    }
}

TEST_F(DtmDeviceListTest, ChangesToTheElementsShowInTheText) {
    list.LoadFromXML(kUnprefixed);
    CXMLUtilities::SetAttributeValue(list.GetDevices()[1]->GetElement(), L".", L"address", L"7");
    EXPECT_NE(std::wstring::npos, list.GetXML().find(L"<Device id=\"2\" address=\"7\"/>")) << list.GetXML();
}

TEST_F(DtmDeviceListTest, ALoadDestroysTheEarlierDevices) {
    int destroyed = 0;
    list.LoadFromXML(kUnprefixed);
    list.AddDtmDevice(new CCountedDevice(list.GetDevices()[0]->GetElement(), destroyed));
    list.LoadFromXML(kUnprefixed);
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(L"1;2;3;", Ids());

    list.AddDtmDevice(new CCountedDevice(list.GetDevices()[0]->GetElement(), destroyed));
    list.Clear();
    EXPECT_EQ(2, destroyed);
    EXPECT_TRUE(list.GetDevices().empty());
    EXPECT_NE(std::wstring::npos, list.GetXML().find(L"DeviceList"));
}

TEST_F(DtmDeviceListTest, FailuresLeaveTheListEmptyAndThePreviousDocument) {
    EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf([&] { list.GetXML(); }));
    EXPECT_EQ(ERR_INVALID_ARGUMENT, CodeOf([&] { list.AddDtmDevice(nullptr); }));

    list.LoadFromXML(kUnprefixed);
    const std::wstring before = list.GetXML();
    for (const wchar_t* text : {L"", L"<FDT", L"<FDT xmlns='x-schema:DTMDeviceListSchema.xml'/>"}) {
        EXPECT_EQ(ERR_INVALID_XML_FORMAT, CodeOf([&] { list.LoadFromXML(text); })) << text;
        EXPECT_TRUE(list.GetDevices().empty()) << text;
        EXPECT_EQ(before, list.GetXML()) << text;
    }
}
