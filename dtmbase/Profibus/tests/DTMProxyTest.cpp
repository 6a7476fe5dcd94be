#include "dtmbase/communication/DTMProxy.h"

#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "dtmbase/HART/SlaveAddressInfo.h"
#include "dtmbase/Profibus/tests/OtherDtmDoubles.h"
#include "dtmbase/documents/DTMParameterDocumentImpl.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using doctest::Failure;
using doctest::FailureOf;
using linktest::Answer;
using linktest::ParameterDocument;

namespace {

CSlaveAddressInfo Address(LONG address) {
    CSlaveAddressInfo info;
    info.SetSlaveAddress(address);
    return info;
}

class DTMProxyTest : public ::testing::Test {
protected:
    linktest::CContainerDouble container;
};

} // namespace

TEST_F(DTMProxyTest, FetchesOnceAndReleasesOnce) {
    container.Add(L"child", ParameterDocument(L"T", L"N", L"5"));
    { CDTMProxy unused(&container, L"child"); }
    EXPECT_TRUE(container.fetches.empty());
    EXPECT_TRUE(container.releases.empty());
    {
        CDTMProxy proxy(&container, L"child");
        CDTMParameterDocumentImpl document;
        proxy.GetBusInformation(document);
        proxy.SetParameterDocument(document);
        EXPECT_EQ(1, container.fetches[L"child"]);
        EXPECT_EQ(0, container.releases[L"child"]);
        proxy.UnloadDTM();
        EXPECT_EQ(1, container.releases[L"child"]);
        proxy.LoadDTM();
    }
    EXPECT_EQ(2, container.fetches[L"child"]);
    EXPECT_TRUE(container.Balanced());
}

TEST_F(DTMProxyTest, FailuresAndTheirCodes) {
    container.Add(L"refuses", ParameterDocument(L"T", L"N", L"5"), Answer::Refuse);
    container.Add(L"fails", ParameterDocument(L"T", L"N", L"5"), Answer::Fail);
    container.Add(L"ignores", ParameterDocument(L"T", L"N", L"5"), Answer::IgnoreAddress);
    container.Add(L"silent", L"", Answer::NoText);
    container.Add(L"broken", L"<FDT");
    container.AddBare(L"bare");
    CDTMParameterDocumentImpl document;
    document.Initialize(nullptr, L"");
    const struct {
        const char* name;
        std::wstring tag;
        std::function<void(CDTMProxy&)> action;
        USHORT code;
        std::wstring message;
    } cases[] = {
        {"unknown tag", L"nobody", [&](CDTMProxy& p) { p.GetBusInformation(document); },
         ERR_DTM_NOT_IN_TOPOLOGY, L""},
        {"no parameter interface", L"bare", [&](CDTMProxy& p) { p.GetBusInformation(document); },
         ERR_INTERFACE_NOT_SUPPORTED, L"IDtmParameter"},
        {"no parameter interface to write", L"bare", [&](CDTMProxy& p) { p.SetParameterDocument(document); },
         ERR_INTERFACE_NOT_SUPPORTED, L"IDtmParameter"},
        {"no text", L"silent", [&](CDTMProxy& p) { p.GetBusInformation(document); }, ERR_INVALID_XML_FORMAT,
         L""},
        {"broken text", L"broken", [&](CDTMProxy& p) { p.GetBusInformation(document); },
         ERR_INVALID_XML_FORMAT, L""},
        {"refused", L"refuses", [&](CDTMProxy& p) { p.SetParameterDocument(document); },
         ERR_PARAMETER_DOCUMENT_NOT_ACCEPTED, L""},
        {"failed", L"fails", [&](CDTMProxy& p) { p.SetParameterDocument(document); },
         ERR_PARAMETER_DOCUMENT_NOT_ACCEPTED, L""},
        {"refused bus information", L"refuses", [&](CDTMProxy& p) { p.SetBusInformation(Address(9)); },
         ERR_PARAMETER_DOCUMENT_NOT_ACCEPTED, L""},
        {"address not taken", L"ignores", [&](CDTMProxy& p) { p.SetBusInformation(Address(9)); },
         ERR_PARAMETER_DOCUMENT_NOT_ACCEPTED, L""},
        {"unknown tag for bus information", L"nobody", [&](CDTMProxy& p) { p.SetBusInformation(Address(9)); },
         ERR_DTM_NOT_IN_TOPOLOGY, L""},
    };
    for (const auto& c : cases) {
        Failure failure;
        {
            CDTMProxy proxy(&container, c.tag);
            failure = FailureOf([&] { c.action(proxy); });
        }
        EXPECT_EQ(c.code, failure.code) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(c.message, failure.message) << c.name;
        }
        EXPECT_TRUE(container.Balanced()) << c.name;
    }
    Failure failure = FailureOf([&] { CDTMProxy(&container, L"ignores").SetBusInformation(Address(9)); });
    EXPECT_NE(std::wstring::npos, failure.location.find(L"CDTMProxy::SetBusInformation"));
}

TEST_F(DTMProxyTest, SetBusInformationChangesOnlyTheAddress) {
    linktest::COtherDtm* child = container.Add(L"child", ParameterDocument(L"PT-9", L"Pyrel", L"5"));
    {
        CDTMProxy proxy(&container, L"child");
        proxy.SetBusInformation(Address(12));
    }
    EXPECT_EQ(1, container.fetches[L"child"]);
    EXPECT_TRUE(container.Balanced());
    EXPECT_EQ((std::vector<std::wstring>{L"FDT", L"FDT", L"FDT"}), child->paths);
    CDTMParameterDocumentImpl document;
    document.Initialize(nullptr, child->document);
    EXPECT_EQ(L"PT-9", document.GetTag());
    CSlaveAddressInfo address;
    document.GetBusInformation(address);
    EXPECT_EQ(12, address.GetSlaveAddress());
}
