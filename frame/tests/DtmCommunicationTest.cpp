// The DTM's communication provider and HART access against the frame's parent channel, which
// reaches the simulated transmitter over HART-IP on loopback.
#include "DeviceModel/HARTIdentificationService.h"
#include "common/XMLLoaderImpl.h"
#include "dtmbase/HART/HartAccessSynchron.h"
#include "dtmbase/communication/CommunicationProvider.h"
#include "dtmbase/communication/tests/RecordingDTMStatus.h"
#include "frame/channel/ParentChannel.h"
#include "frame/transmitter/SimulatedTransmitter.h"
#include "platform/base/Text.h"
#include "platform/com/Apartment.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using frameschemas::Flavour;

namespace {

constexpr DWORD kLongMs = 20000;

struct Thrown {
    USHORT code = 0;
    std::wstring message;
};

Thrown Catch(const std::function<void()>& call) {
    try {
        call();
    } catch (const CBaseException& e) {
        return {e.GetErrorCode(), e.GetMessage()};
    }
    return {};
}

std::string Narrow(const std::wstring& w) {
    return text::ToUtf8(w);
}

class DtmCommunication : public ::testing::TestWithParam<Flavour> {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(m_server.Start());
        GetXMLLoader().ClearSchemaCache();
        GetXMLLoader().AddSchemasFromFolder(text::FromUtf8(frameschemas::SchemaFolder(GetParam())), false);
        StartParent(1000ms);
    }
    void TearDown() override {
        m_provider.Terminate();
        m_host.reset();
        m_server.Stop();
        GetXMLLoader().ClearSchemaCache();
        CoUninitialize();
    }
    void StartParent(std::chrono::milliseconds hartTimeout) {
        m_provider.Terminate();
        m_host.reset();
        channel::ParentSettings s;
        s.flavour = GetParam();
        s.hartIp.server = "127.0.0.1:" + std::to_string(m_server.Port());
        s.hartIp.answerTimeout = hartTimeout;
        m_host = std::make_unique<channel::CParentChannelHost>(s);
        m_status.parentCookie = m_host->Cookie();
        m_provider.Initialize(&m_status);
        m_hart.SetCommunicationProvider(&m_provider);
        m_hart.SetTimeouts(kLongMs, kLongMs, kLongMs);
    }
    void Connect() {
        const Thrown t = Catch([&] { m_hart.Connect(L"PT-101", 0, L"", SchemaVersion()); });
        ASSERT_EQ(t.code, 0) << Narrow(t.message);
        ASSERT_TRUE(m_hart.IsConnected());
    }
    std::wstring Exchange(BYTE command, const std::wstring& request = L"", CHARTStatus* status = nullptr) {
        CHARTStatus s;
        std::wstring answer;
        const Thrown t = Catch([&] { answer = m_hart.DataExchange(command, s, request); });
        EXPECT_EQ(t.code, 0) << int(command) << " " << Narrow(t.message);
        if (status)
            *status = s;
        return answer;
    }

    transmitter::CSimulatedTransmitter m_transmitter;
    hartip::CHartIpServer m_server{m_transmitter, {"127.0.0.1", 0}};
    std::unique_ptr<channel::CParentChannelHost> m_host;
    CRecordingDTMStatus m_status;
    CCommunicationProvider m_provider;
    CHartAccessSynchron m_hart;
};

} // namespace

TEST_P(DtmCommunication, ConnectExchangeDisconnectAndTerminate) {
    SchemaVersion expected;
    if (GetParam() == Flavour::Fdt121)
        expected.Set(1, 2, 1, 0);
    EXPECT_EQ(m_hart.GetProtocolSchemaVersion().Compare(expected), 0);

    Connect();
    EXPECT_EQ(Exchange(0), L"FE360D050501032B00123456");
    EXPECT_EQ(Exchange(3).size(), 28u);
    EXPECT_EQ(Exchange(48).size(), 8u);
    const std::wstring tagDescriptorDate = L"3855E05011E03855E01054C348941424F3A0010107";
    CHARTStatus status;
    EXPECT_EQ(Exchange(18, tagDescriptorDate, &status), tagDescriptorDate);
    EXPECT_EQ(status.m_deviceStatus, 0x40);
    EXPECT_EQ(Exchange(13), tagDescriptorDate);

    EXPECT_EQ(Catch([&] { m_hart.Disconnect(); }).code, 0);
    EXPECT_FALSE(m_hart.IsConnected());
    EXPECT_TRUE(m_host->HeldReference().empty());

    Connect();
    EXPECT_FALSE(m_host->HeldReference().empty());
    m_provider.Terminate();
    EXPECT_TRUE(m_host->WaitForRecords(
        [](const auto& records) {
            return std::any_of(records.begin(), records.end(),
                               [](const channel::Record& r) { return r.method == L"Abort"; });
        },
        20s));
    EXPECT_TRUE(m_host->HeldReference().empty());
}

TEST_P(DtmCommunication, TheIdentityCheckFailsWhenManufacturerDeviceTypeOrRevisionDiffer) {
    Connect();
    CHARTIdentificationService identification(&m_hart);
    identification.SetExpectedDeviceType(0x36, 0x0D, 1);
    EXPECT_TRUE(identification.IsExpectedDeviceTypeConnected());
    for (std::uint8_t index : {1, 2, 5}) {
        m_transmitter.AddFault({transmitter::Fault::Kind::IdentityByte, 0, 1, 0x77, index});
        EXPECT_FALSE(identification.IsExpectedDeviceTypeConnected()) << int(index);
        EXPECT_TRUE(identification.IsExpectedDeviceTypeConnected()) << int(index);
    }
}

TEST_P(DtmCommunication, TransmitterFaultsReachTheCommandLayer) {
    Connect();
    using transmitter::Fault;
    CHARTStatus status;

    m_transmitter.AddFault({Fault::Kind::Busy, 1, 2});
    for (BYTE code : {32, 32, 0}) {
        Exchange(1, L"", &status);
        EXPECT_TRUE(status.IsResponseCode(code)) << int(code);
    }

    m_transmitter.SetAdditionalStatus({1, 0, 0, 0});
    Exchange(1, L"", &status);
    EXPECT_EQ(status.m_deviceStatus & 0x10, 0x10);
    EXPECT_EQ(Exchange(48), L"01000000");
    Exchange(1, L"", &status);
    EXPECT_EQ(status.m_deviceStatus & 0x10, 0);

    m_transmitter.AddFault({Fault::Kind::ShortReply, 13, 1, 3});
    EXPECT_EQ(Exchange(13).size(), 36u);

    m_transmitter.SetWriteProtected(true);
    Exchange(44, L"07", &status);
    EXPECT_TRUE(status.IsResponseCode(7));
    m_transmitter.SetWriteProtected(false);

    m_transmitter.AddFault({Fault::Kind::CommunicationStatus, 1, 1, 0x02});
    Exchange(1, L"", &status);
    EXPECT_EQ(status.m_kind, STATUS_COMMUNICATION);
    EXPECT_EQ(status.m_value, 130);
}

// A transmitter answer that comes late or never outlasts the DTM's wait: 568 "0", and the next
// exchange works once the parent has given up on the old one.
TEST_P(DtmCommunication, LateOrLostAnswersEndTheDtmsWaitAndTheNextExchangeWorks) {
    Connect();
    transmitter::Fault late{transmitter::Fault::Kind::Late, 1, 1};
    late.delay = 1500ms;
    for (const transmitter::Fault& fault : {late, transmitter::Fault{transmitter::Fault::Kind::Lost, 1, 1}}) {
        m_transmitter.AddFault(fault);
        m_hart.SetTimeouts(kLongMs, kLongMs, 300);
        CHARTStatus status;
        const Thrown t = Catch([&] { m_hart.DataExchange(1, status, L""); });
        EXPECT_EQ(t.code, 568);
        EXPECT_EQ(t.message, L"0");
        m_hart.SetTimeouts(kLongMs, kLongMs, kLongMs);
        EXPECT_EQ(Exchange(1), L"0C42CAA666");
    }
}

TEST_P(DtmCommunication, ParentFaultsAsTheDtmSeesThem) {
    using K = channel::ParentFault::Kind;
    struct Case {
        const char* name;
        channel::ParentFault fault;
        USHORT code;
    };
    const Case cases[] = {
        {"refused", {K::Refuse, channel::RequestKind::Connect}, 567},
        {"failed", {K::Fail, channel::RequestKind::Connect, 1, E_FAIL}, 549},
        {"zero reference", {K::ZeroReference, channel::RequestKind::Connect}, 578},
        {"no reference", {K::NoReference, channel::RequestKind::Connect}, 578},
        {"prefixed reference", {K::PrefixedReference, channel::RequestKind::Connect}, 0},
    };
    for (const Case& c : cases) {
        m_host->AddFault(c.fault);
        EXPECT_EQ(Catch([&] { m_hart.Connect(L"PT-101", 0, L"", SchemaVersion()); }).code, c.code) << c.name;
        m_host->ClearFaults();
        if (c.code == 0) {
            EXPECT_EQ(Exchange(1), L"0C42CAA666") << c.name;
            EXPECT_EQ(Catch([&] { m_hart.Disconnect(); }).code, 0) << c.name;
        }
    }
    // An exchange the parent never answers, or answers under another invoke id, ends in the DTM's
    // time-out; the next one works.
    Connect();
    for (K kind : {K::NoAnswer, K::OtherInvokeId}) {
        m_host->AddFault({kind, channel::RequestKind::Transaction});
        m_hart.SetTimeouts(kLongMs, kLongMs, 300);
        CHARTStatus status;
        const Thrown t = Catch([&] { m_hart.DataExchange(1, status, L""); });
        EXPECT_EQ(t.code, 568);
        EXPECT_EQ(t.message, L"0");
        m_hart.SetTimeouts(kLongMs, kLongMs, kLongMs);
        EXPECT_EQ(Exchange(1), L"0C42CAA666");
    }
    // A double answer is taken once.
    m_host->AddFault({K::DoubleAnswer, channel::RequestKind::Transaction});
    EXPECT_EQ(Exchange(1), L"0C42CAA666");
    EXPECT_EQ(Exchange(2).size(), 16u);
    EXPECT_EQ(Catch([&] { m_hart.Disconnect(); }).code, 0);

    // Nobody at the address: the communication error reaches the DTM.
    EXPECT_EQ(Catch([&] { m_hart.Connect(L"PT-101", 7, L"", SchemaVersion()); }).code, 563);
}

INSTANTIATE_TEST_SUITE_P(Flavours, DtmCommunication, ::testing::Values(Flavour::Fdt12, Flavour::Fdt121),
                         [](const auto& info) { return info.param == Flavour::Fdt12 ? "Fdt12" : "Fdt121"; });
