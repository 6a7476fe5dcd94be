#include "frame/transmitter/SimulatedTransmitter.h"

#include "frame/hartip/HartIpClient.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace transmitter;
using hartip::HartFrame;
using namespace std::chrono_literals;

namespace {

Bytes Hex(const std::string& text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

std::string Hex(const Bytes& bytes) {
    std::string out;
    char buf[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
    }
    return out;
}

// One answer as "code status data" in hex, or "-" when the device stays silent.
std::string Ask(CSimulatedTransmitter& t, std::uint8_t command, const std::string& data = "") {
    const auto reply = t.Handle(hartip::LongRequest(t.Address(), command, Hex(data)));
    if (!reply.frame)
        return "-";
    const Bytes& d = reply.frame->data;
    return Hex(Bytes(d.begin(), d.begin() + 1)) + " " + Hex(Bytes(d.begin() + 1, d.begin() + 2)) + " " +
           Hex(Bytes(d.begin() + 2, d.end()));
}

std::string Poll(CSimulatedTransmitter& t, std::uint8_t address, std::uint8_t command = 0) {
    const auto reply = t.Handle(hartip::PollingRequest(address, command));
    return reply.frame ? Hex(reply.frame->data) : "-";
}

const std::string kIdentity = "FE360D050501032B00123456";
const std::string kTagDescriptorDate = "414B71C31820"
                                       "4121534D54858183544A0820"
                                       "1A0C7E";

} // namespace

TEST(Encoding, ValuesTravelMostSignificantByteFirst) {
    EXPECT_EQ(Hex(EncodeFloat(101.325f)), "42CAA666");
    EXPECT_EQ(DecodeFloat(Hex("C2C80000")), -100.0f);
    EXPECT_EQ(Hex(EncodeU24(123456)), "01E240");
    EXPECT_EQ(DecodeU24(Hex("01E240")), 123456u);
    EXPECT_EQ(Hex(EncodePackedAscii("pt-101", 8)), "414B71C31820");
    EXPECT_EQ(DecodePackedAscii(Hex("414B71C31820")), "PT-101  ");
    EXPECT_EQ(DecodePackedAscii(EncodePackedAscii("A~B", 4)), "A?B ");
    EXPECT_EQ(Hex(EncodeDate(26, 12, 2026)), "1A0C7E");
    EXPECT_EQ(Hex(EncodeAscii("MBAR", 7)), "4D424152202020");
}

TEST(CommandSet, HoldsSixtyCommandsWithTheirLayouts) {
    EXPECT_EQ(Commands().size(), 60u);
    struct Case {
        std::uint8_t command;
        std::size_t request, response;
    };
    const Case cases[] = {{3, 0, 14},   {13, 0, 21}, {14, 0, 16},  {15, 0, 17},  {18, 21, 21},
                          {35, 9, 9},   {48, 0, 4},  {53, 2, 2},   {188, 0, 19}, {189, 19, 19},
                          {194, 0, 25}, {217, 1, 0}, {134, 0, 11}, {180, 0, 12}, {38, 0, 0}};
    for (const Case& c : cases) {
        const CommandDef* def = FindCommand(c.command);
        ASSERT_TRUE(def) << int(c.command);
        std::size_t response = 0;
        for (const Field& f : def->response)
            response += f.size;
        EXPECT_EQ(def->RequestSize(), c.request) << int(c.command);
        EXPECT_EQ(response, c.response) << int(c.command);
        EXPECT_TRUE(def->Lists(0)) << int(c.command);
    }
    EXPECT_FALSE(FindCommand(4));
    EXPECT_FALSE(FindCommand(255));
}

// Each family's answers, written from the byte layouts: read, write and echo, actions, errors.
TEST(SimulatedTransmitter, GoldenExchanges) {
    CSimulatedTransmitter t;
    struct Step {
        std::uint8_t command;
        const char* data;
        std::string answer;
    };
    const Step steps[] = {
        {0, "", "00 00 " + kIdentity},
        {1, "", "00 00 0C42CAA666"},
        {2, "", "00 00 40B3E0DF41221EB8"},
        {3, "", "00 00 40B3E0DF0C42CAA6662041AC0000"},
        {13, "", "00 00 " + kTagDescriptorDate},
        {14, "", "00 00 01E2400C44FA0000C2C8000041200000"},
        {15, "", "00 00 00000C447A0000000000003F0000000036"},
        {16, "", "00 00 000457"},
        {48, "", "00 00 00000000"},
        {134, "", "00 00 1046572D312E30332E3030"},
        {200, "", "00 00 4D424152202020"},
        {11, "414B71C31820", "00 00 " + kIdentity},
        {11, "3855E05011E0", "-"},
        // Writes echo and raise "configuration changed" until command 38.
        {18,
         "3855E05011E0"
         "3855E01054C348941424F3A0"
         "010107",
         "00 40 3855E05011E0"
         "3855E01054C348941424F3A0"
         "010107"},
        {13, "",
         "00 40 3855E05011E0"
         "3855E01054C348941424F3A0"
         "010107"},
        {44, "07", "00 40 07"},
        {1, "", "00 40 0742CAA666"},
        {35, "0C447A000000000000", "00 40 0C447A000000000000"},
        {53, "0121", "00 40 0121"},
        {3, "", "00 40 40B3E0DF0C42CAA6662141AC0000"},
        {38, "", "00 00 "},
        {217, "01", "00 00 "},
        {1, "", "00 00 0C42CAA666"},
        // Errors: unknown command, short request, wrong variable or units, bad date, bad address.
        {100, "", "40 00 "},
        {17, "0102", "05 00 "},
        {53, "0221", "0B 00 "},
        {53, "0110", "0C 00 "},
        {18,
         "3855E05011E0"
         "3855E01054C348941424F3A0"
         "000107",
         "09 00 "},
        {6, "10", "02 00 "},
    };
    for (const Step& s : steps)
        EXPECT_EQ(Ask(t, s.command, s.data), s.answer) << int(s.command) << " " << s.data;
    EXPECT_EQ(t.GetPackedAscii("tag"), "NEW TAG ");
}

TEST(SimulatedTransmitter, AddressesAndCommandSixMovesIt) {
    CSimulatedTransmitter t;
    EXPECT_EQ(Poll(t, 0), "0000" + kIdentity);
    EXPECT_EQ(Poll(t, 3), "-");
    EXPECT_EQ(Poll(t, 0, 1), "-"); // short frames carry command 0 only
    HartFrame stranger = hartip::LongRequest({0x36, 0x0D, 0x12, 0x34, 0x57}, 1);
    EXPECT_FALSE(t.Handle(stranger).frame);
    EXPECT_TRUE(t.Handle(hartip::LongRequest({}, 11, EncodePackedAscii("PT-101", 8))).frame); // broadcast
    EXPECT_EQ(Ask(t, 6, "03"), "00 40 03");
    EXPECT_EQ(t.PollingAddress(), 3);
    EXPECT_EQ(Poll(t, 0), "-");
    EXPECT_EQ(Poll(t, 3), "0040" + kIdentity);
}

TEST(SimulatedTransmitter, WriteProtectionRefusesWritesThatListIt) {
    CSimulatedTransmitter t;
    t.SetWriteProtected(true);
    EXPECT_EQ(Ask(t, 17, std::string(48, '0')), "07 00 ");
    EXPECT_EQ(Ask(t, 38), "07 00 ");
    EXPECT_EQ(Ask(t, 12).substr(0, 6), "00 00 ");
    EXPECT_EQ(Ask(t, 15).substr(6 + 30, 2), "01"); // the write-protect code of command 15
    EXPECT_EQ(Ask(t, 217, "01"), "00 00 ");        // 217 lists no 7
    t.SetWriteProtected(false);
    EXPECT_EQ(Ask(t, 17, std::string(48, '0')).substr(0, 6), "00 40 ");
}

TEST(SimulatedTransmitter, MoreStatusUntilCommand48IsRead) {
    CSimulatedTransmitter t;
    t.SetAdditionalStatus({0, 0, 0, 0});
    EXPECT_EQ(Ask(t, 1).substr(0, 6), "00 00 ");
    t.SetAdditionalStatus({1, 0, 0x80, 0});
    EXPECT_EQ(Ask(t, 1).substr(0, 6), "00 10 ");
    EXPECT_EQ(Ask(t, 13).substr(0, 6), "00 10 ");
    EXPECT_EQ(Ask(t, 48), "00 00 01008000");
    EXPECT_EQ(Ask(t, 1).substr(0, 6), "00 00 ");
}

TEST(SimulatedTransmitter, FaultsAffectTheirCommandForTheirCount) {
    struct Case {
        const char* name;
        Fault fault;
        std::vector<std::string> answers; // to command 1 then command 2, repeated
    };
    const std::string one = "00 00 0C42CAA666", two = "00 00 40B3E0DF41221EB8";
    const Case cases[] = {
        {"busy twice", {Fault::Kind::Busy, 1, 2}, {"20 00 ", two, "20 00 ", two, one}},
        {"lost once", {Fault::Kind::Lost, 1, 1}, {"-", two, one}},
        {"every command", {Fault::Kind::Lost, std::nullopt, 2}, {"-", "-", one}},
        {"status bits", {Fault::Kind::StatusBits, 1, 1, 0x81}, {"00 81 0C42CAA666", two, one}},
        {"short reply", {Fault::Kind::ShortReply, 1, 1, 2}, {"00 00 0C42CA", two, one}},
        {"response code", {Fault::Kind::ResponseCode, 2, 1, 6}, {one, "06 00 ", one, two}},
        {"communication status", {Fault::Kind::CommunicationStatus, 1, 1, 0x02}, {"82 00 ", two, one}},
        {"no device", {Fault::Kind::NoDevice, std::nullopt, 1}, {"-", two}},
        {"until cleared", {Fault::Kind::Busy, 2, -1}, {one, "20 00 ", one, "20 00 ", one, "20 00 "}},
    };
    for (const Case& c : cases) {
        CSimulatedTransmitter t;
        t.AddFault(c.fault);
        std::uint8_t command = 1;
        for (const std::string& expected : c.answers) {
            EXPECT_EQ(Ask(t, command), expected) << c.name;
            command = command == 1 ? 2 : 1;
        }
    }
}

TEST(SimulatedTransmitter, BusyAndErrorCodesDoNothing) {
    CSimulatedTransmitter t;
    t.AddFault({Fault::Kind::Busy, 44, 1});
    EXPECT_EQ(Ask(t, 44, "07"), "20 00 ");
    EXPECT_EQ(Ask(t, 1), "00 00 0C42CAA666");
    EXPECT_EQ(t.Requests(44), 1);
}

TEST(SimulatedTransmitter, IdentityFaultsChangeTheAnnouncedBytes) {
    struct Case {
        std::uint8_t index, value;
        std::string identity;
    };
    const Case cases[] = {{1, 0x37, "FE370D050501032B00123456"},
                          {2, 0x0E, "FE360E050501032B00123456"},
                          {5, 2, "FE360D050502032B00123456"}};
    for (const auto& [index, value, identity] : cases) {
        CSimulatedTransmitter t;
        Fault f{Fault::Kind::IdentityByte, 0, 1, value, index};
        t.AddFault(f);
        EXPECT_EQ(Poll(t, 0), "0000" + identity) << int(index);
        // A master that took the announced address is still answered.
        const auto announced = hartip::UniqueAddressFromIdentity(Hex(identity));
        EXPECT_TRUE(t.Handle(hartip::LongRequest(*announced, 1)).frame) << int(index);
        EXPECT_EQ(Poll(t, 0), "0000" + kIdentity) << int(index);
    }
}

TEST(SimulatedTransmitter, LateAndLinkFaultsTravelWithTheReply) {
    CSimulatedTransmitter t;
    Fault late{Fault::Kind::Late, 1, 1};
    late.delay = 250ms;
    t.AddFault(late);
    Fault link{Fault::Kind::Link, 1, 1};
    link.link = hartip::LinkFault::Nak;
    t.AddFault(link);
    const auto reply = t.Handle(hartip::LongRequest(t.Address(), 1));
    EXPECT_EQ(reply.delay, 250ms);
    EXPECT_EQ(reply.linkFault, hartip::LinkFault::Nak);
    const auto next = t.Handle(hartip::LongRequest(t.Address(), 1));
    EXPECT_EQ(next.delay, 0ms);
    EXPECT_FALSE(next.linkFault);
}

// The transmitter behind a HART-IP server on loopback, reached by the client the parent uses.
TEST(SimulatedTransmitterOverHartIp, ExchangesAndSurvivesEveryLinkFault) {
    CSimulatedTransmitter t;
    hartip::CHartIpServer server(t, {"127.0.0.1", 0});
    ASSERT_TRUE(server.Start());
    hartip::ClientSettings settings;
    settings.server = "127.0.0.1:" + std::to_string(server.Port());
    settings.answerTimeout = 1000ms;
    hartip::CHartIpClient client(settings);

    const auto identity = client.Transact(hartip::PollingRequest(0, 0));
    ASSERT_EQ(identity.outcome, hartip::Outcome::Answered);
    const auto address = *hartip::UniqueAddressFromIdentity(identity.data);
    const auto tag = client.Transact(hartip::LongRequest(address, 13));
    EXPECT_EQ(Hex(tag.data), kTagDescriptorDate);

    using hartip::LinkFault;
    for (LinkFault f : {LinkFault::WrongCheckByte, LinkFault::ShortByteCount, LinkFault::OversizedByteCount,
                        LinkFault::WrongSequence, LinkFault::DropConnection, LinkFault::Nak}) {
        Fault fault{Fault::Kind::Link, 13, 1};
        fault.link = f;
        t.AddFault(fault);
        EXPECT_NE(client.Transact(hartip::LongRequest(address, 13)).outcome, hartip::Outcome::Answered)
            << static_cast<int>(f);
        EXPECT_EQ(Hex(client.Transact(hartip::LongRequest(address, 13)).data), kTagDescriptorDate)
            << static_cast<int>(f);
    }
    Fault late{Fault::Kind::Late, 13, 1};
    late.delay = 1500ms;
    t.AddFault(late);
    EXPECT_EQ(client.Transact(hartip::LongRequest(address, 13)).outcome, hartip::Outcome::Timeout);
    EXPECT_EQ(Hex(client.Transact(hartip::LongRequest(address, 13)).data), kTagDescriptorDate);
}
