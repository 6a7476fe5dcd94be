#include "dtmbase/Profibus/LinkedDTMListImpl.h"

#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/tests/TestServices.h"
#include "dtmbase/HART/SlaveAddressInfo.h"
#include "dtmbase/Profibus/tests/OtherDtmDoubles.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"

#include <gtest/gtest.h>

using doctest::CodeOf;
using linktest::Answer;
using linktest::ParameterDocument;

namespace {

const wchar_t kHart[] = L"036D1498-387B-11D4-86E1-00E0987270B9";
const wchar_t kMasterSlave[] = L"036D1499-387B-11D4-86E1-00E0987270B9";
const wchar_t kUnknown[] = L"00000000-0000-0000-0000-000000000000";

std::wstring Address(const std::wstring& xml) {
    CSlaveAddressInfo info;
    info.Parse(xml);
    return std::to_wstring(info.GetSlaveAddress());
}

class LinkedDTMListTest : public ::testing::Test {
protected:
    LinkedDTMListTest() { list.SetContainerServices(&container); }

    CRecordingLogger log;
    linktest::CContainerDouble container;
    CLinkedDTMListImpl list;
};

} // namespace

TEST_F(LinkedDTMListTest, RefreshNeedsContainerServicesAndAKnownCategory) {
    CLinkedDTMListImpl unset;
    EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf([&] { unset.Refresh(L"parent", L"HART", kHart); }));

    // Without children no bus information is made, whatever the category.
    list.Refresh(L"parent", L"protocol", kUnknown);
    EXPECT_EQ(0u, list.GetCount());
    EXPECT_EQ((std::vector<std::wstring>{L"parent|protocol"}), container.queries);

    container.Add(L"a", ParameterDocument(L"A", L"Pyrel", L"1"));
    container.linked = {L"a"};
    try {
        list.Refresh(L"parent", L"protocol", kUnknown);
        ADD_FAILURE();
    } catch (const CBaseException& e) {
        EXPECT_EQ(ERR_PROTOCOL_NOT_SUPPORTED, e.GetErrorCode());
        EXPECT_EQ(kUnknown, e.GetMessage());
    }
    EXPECT_EQ(0u, list.GetCount());
    EXPECT_TRUE(container.fetches.empty());
}

TEST_F(LinkedDTMListTest, ChildrenInTheFramesOrderWithoutTheUnreadable) {
    container.Add(L"c", ParameterDocument(L"C-tag", L"Third", L"3"));
    container.AddBare(L"b");
    container.Add(L"a", ParameterDocument(L"A-tag", L"First", L"1"));
    container.linked = {L"c", L"b", L"a"};
    list.Refresh(L"parent", L"HART", kHart);
    ASSERT_EQ(2u, list.GetCount());
    EXPECT_EQ(L"C-tag", list.GetAt(0)->GetTag());
    EXPECT_EQ(L"Third", list.GetAt(0)->GetDeviceTypeName());
    EXPECT_EQ(L"3", Address(list.GetAt(0)->GetBusInformation()));
    EXPECT_EQ(L"A-tag", list.GetAt(1)->GetTag());
    EXPECT_EQ(L"1", Address(list.GetAt(1)->GetBusInformation()));
    EXPECT_EQ(ERR_INVALID_INDEX, CodeOf([&] { list.GetAt(2); }));
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ(1, log.Entries()[0].level);
    EXPECT_EQ(L"", log.Entries()[0].category);
    EXPECT_TRUE(container.Balanced());

    // A second refresh replaces the items.
    container.linked = {L"a"};
    list.Refresh(L"parent", L"HART", kHart);
    ASSERT_EQ(1u, list.GetCount());
    EXPECT_EQ(L"A-tag", list.GetAt(0)->GetTag());
}

TEST_F(LinkedDTMListTest, SetBusInformationIsReadBack) {
    container.Add(L"a", ParameterDocument(L"A-tag", L"First", L"1"));
    container.Add(L"stubborn", ParameterDocument(L"S-tag", L"Second", L"2"), Answer::IgnoreAddress);
    container.linked = {L"a", L"stubborn"};
    list.Refresh(L"parent", L"HART", kHart);
    ASSERT_EQ(2u, list.GetCount());
    const std::wstring bus = L"<BusInformation><SlaveAddress slaveAddress='14'/></BusInformation>";
    list.GetAt(0)->SetBusInformation(bus);
    EXPECT_EQ(L"14", Address(list.GetAt(0)->GetBusInformation()));
    EXPECT_EQ(L"A-tag", list.GetAt(0)->GetTag());

    EXPECT_EQ(ERR_PARAMETER_DOCUMENT_NOT_ACCEPTED, CodeOf([&] { list.GetAt(1)->SetBusInformation(bus); }));
    EXPECT_EQ(L"2", Address(list.GetAt(1)->GetBusInformation()));
    EXPECT_EQ(ERR_STD_EXCEPTION, CodeOf([&] {
                  list.GetAt(1)->SetBusInformation(
                      L"<BusInformation><SlaveAddress slaveAddress='x'/></BusInformation>");
              }));
    EXPECT_EQ(L"2", Address(list.GetAt(1)->GetBusInformation()));
    EXPECT_TRUE(container.Balanced());
}

TEST_F(LinkedDTMListTest, MasterSlaveChildren) {
    container.Add(L"m",
                  L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                  L"<DtmDevice fdt:tag='M'><BusInformation><MasterSlaveBus busAddress='4' "
                  L"busMasterConfigurationPart='c'/></BusInformation></DtmDevice></FDT>");
    container.linked = {L"m"};
    list.Refresh(L"parent", L"Profibus", kMasterSlave);
    ASSERT_EQ(1u, list.GetCount());
    EXPECT_NE(std::wstring::npos, list.GetAt(0)->GetBusInformation().find(L"busAddress='4'"));
    EXPECT_EQ(L"", list.GetAt(0)->GetDeviceTypeName());
}
