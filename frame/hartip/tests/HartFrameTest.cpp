#include "frame/hartip/HartFrame.h"
#include "frame/hartip/HartIpMessage.h"

#include <gtest/gtest.h>

using namespace hartip;

TEST(HartFrame, EncodesShortAndLongRequestsWithCountAndCheckByte) {
    EXPECT_EQ(EncodeFrame(PollingRequest(0, 0)), (Bytes{0x02, 0x80, 0x00, 0x00, 0x82}));
    EXPECT_EQ(EncodeFrame(PollingRequest(5, 0)), (Bytes{0x02, 0x85, 0x00, 0x00, 0x87}));
    const UniqueAddress address{0x36, 0x0D, 0x01, 0x02, 0x03};
    EXPECT_EQ(EncodeFrame(LongRequest(address, 17, {0xAA, 0x55})),
              (Bytes{0x82, 0xB6, 0x0D, 0x01, 0x02, 0x03, 0x11, 0x02, 0xAA, 0x55,
                     0x82 ^ 0xB6 ^ 0x0D ^ 0x01 ^ 0x02 ^ 0x03 ^ 0x11 ^ 0x02 ^ 0xAA ^ 0x55}));
}

TEST(HartFrame, DecodesWhatItEncodes) {
    const HartFrame request = LongRequest({0x36, 0x0D, 9, 8, 7}, 18, Bytes(21, 0x41));
    EXPECT_EQ(DecodeFrame(EncodeFrame(request)), request);
    const HartFrame answer = AnswerTo(request, 0, 0x40, {1, 2});
    EXPECT_EQ(answer.delimiter, kDelimiterLongResponse);
    EXPECT_EQ(answer.data, (Bytes{0, 0x40, 1, 2}));
    EXPECT_EQ(DecodeFrame(EncodeFrame(answer)), answer);
}

TEST(HartFrame, RejectsBrokenFrames) {
    const Bytes good{0x02, 0x81, 0x03, 0x01, 0x07, 0x86};
    ASSERT_EQ(EncodeFrame(PollingRequest(1, 3, {7})), good);
    struct Case {
        const char* name;
        Bytes bytes;
        FrameError error;
    };
    const Bytes badCheck{0x02, 0x81, 0x03, 0x01, 0x07, 0x87};
    const Bytes countHigh{0x02, 0x81, 0x03, 0x02, 0x07, 0x86};
    const Bytes trailing{0x02, 0x81, 0x03, 0x01, 0x07, 0x86, 0x00};
    const Case cases[] = {
        {"empty", {}, FrameError::TooShort},
        {"delimiter only", {0x02}, FrameError::TooShort},
        {"long frame cut", {0x82, 0x80, 1, 2}, FrameError::TooShort},
        {"burst frame", {0x01, 0x80, 0, 0, 0x81}, FrameError::Delimiter},
        {"expansion bytes", {0x22, 0x80, 0, 0, 0xA2}, FrameError::Delimiter},
        {"check byte", badCheck, FrameError::CheckByte},
        {"count past end", countHigh, FrameError::ByteCount},
        {"trailing byte", trailing, FrameError::ByteCount},
    };
    for (const Case& c : cases) {
        FrameError error = FrameError::None;
        EXPECT_FALSE(DecodeFrame(c.bytes, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(HartFrame, UniqueAddressComesFromIdentityBytes) {
    const Bytes identity{254, 0x36, 0x0D, 5, 5, 1, 3, 0x2B, 0, 0xA1, 0xB2, 0xC3};
    EXPECT_EQ(UniqueAddressFromIdentity(identity), (UniqueAddress{0x36, 0x0D, 0xA1, 0xB2, 0xC3}));
    EXPECT_FALSE(UniqueAddressFromIdentity(Bytes(11, 0)));
}

TEST(HartIpMessage, HeaderIsBigEndianWithWholeByteCount) {
    const Bytes body{1, 2, 3};
    const Bytes m = BuildMessage(MessageType::Request, MessageId::TokenPassingPdu, 0, 0x1234, body);
    EXPECT_EQ(m, (Bytes{1, 0, 3, 0, 0x12, 0x34, 0, 11, 1, 2, 3}));
    EXPECT_EQ(DecodeHeader(m), (Header{1, 0, 3, 0, 0x1234, 11}));
    EXPECT_FALSE(DecodeHeader(std::span(m).first(7)));
    EXPECT_EQ(SessionInitiateBody(1, 30000), (Bytes{1, 0, 0, 0x75, 0x30}));
}
