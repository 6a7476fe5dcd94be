#include "frame/hartip/HartFrame.h"

#include <algorithm>

namespace hartip {

std::uint8_t CheckByte(std::span<const std::uint8_t> bytes) {
    std::uint8_t check = 0;
    for (std::uint8_t b : bytes)
        check ^= b;
    return check;
}

Bytes EncodeFrame(const HartFrame& frame) {
    const std::size_t count = std::min<std::size_t>(frame.data.size(), 255);
    Bytes out;
    out.reserve(frame.address.size() + count + 4);
    out.push_back(frame.delimiter);
    out.insert(out.end(), frame.address.begin(), frame.address.end());
    out.push_back(frame.command);
    out.push_back(static_cast<std::uint8_t>(count));
    out.insert(out.end(), frame.data.begin(), frame.data.begin() + static_cast<std::ptrdiff_t>(count));
    out.push_back(CheckByte(out));
    return out;
}

std::optional<HartFrame> DecodeFrame(std::span<const std::uint8_t> bytes, FrameError* error) {
    auto fail = [error](FrameError e) -> std::optional<HartFrame> {
        if (error)
            *error = e;
        return std::nullopt;
    };
    if (error)
        *error = FrameError::None;
    if (bytes.empty())
        return fail(FrameError::TooShort);
    HartFrame frame;
    frame.delimiter = bytes[0];
    const std::uint8_t type = frame.delimiter & 0x7F;
    if (type != kDelimiterShortRequest && type != kDelimiterShortResponse)
        return fail(FrameError::Delimiter);
    const std::size_t addressSize = frame.IsLong() ? 5 : 1;
    const std::size_t headSize = 1 + addressSize + 2;
    if (bytes.size() < headSize + 1)
        return fail(FrameError::TooShort);
    const std::size_t count = bytes[headSize - 1];
    if (bytes.size() != headSize + count + 1)
        return fail(FrameError::ByteCount);
    if (CheckByte(bytes.first(bytes.size() - 1)) != bytes.back())
        return fail(FrameError::CheckByte);
    frame.address.assign(bytes.begin() + 1, bytes.begin() + 1 + static_cast<std::ptrdiff_t>(addressSize));
    frame.command = bytes[1 + addressSize];
    frame.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(headSize),
                      bytes.begin() + static_cast<std::ptrdiff_t>(headSize + count));
    return frame;
}

HartFrame PollingRequest(std::uint8_t pollingAddress, std::uint8_t command, Bytes data) {
    return HartFrame{kDelimiterShortRequest,
                     {static_cast<std::uint8_t>(kPrimaryMasterBit | (pollingAddress & 0x3F))},
                     command,
                     std::move(data)};
}

HartFrame LongRequest(const UniqueAddress& address, std::uint8_t command, Bytes data) {
    HartFrame frame{kDelimiterLongRequest, Bytes(address.begin(), address.end()), command, std::move(data)};
    frame.address[0] = static_cast<std::uint8_t>((frame.address[0] & 0x3F) | kPrimaryMasterBit);
    return frame;
}

HartFrame AnswerTo(const HartFrame& request, std::uint8_t responseCode, std::uint8_t deviceStatus,
                   const Bytes& data) {
    // Sized once and filled: growing the two-byte start by the data is a copy GCC 12 takes for one
    // past its end.
    Bytes answerData(2 + data.size());
    answerData[0] = responseCode;
    answerData[1] = deviceStatus;
    std::copy(data.begin(), data.end(), answerData.begin() + 2);
    return HartFrame{request.IsLong() ? kDelimiterLongResponse : kDelimiterShortResponse, request.address,
                     request.command, std::move(answerData)};
}

std::optional<UniqueAddress> UniqueAddressFromIdentity(std::span<const std::uint8_t> identity) {
    if (identity.size() < 12)
        return std::nullopt;
    return UniqueAddress{static_cast<std::uint8_t>(identity[1] & 0x3F), identity[2], identity[9],
                         identity[10], identity[11]};
}

} // namespace hartip
