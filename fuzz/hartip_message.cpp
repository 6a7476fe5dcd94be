// HART-IP input from the network, both ways: a byte stream into the server's session, and the
// same bytes as an answer to a client's request.
#include "frame/hartip/HartIpClient.h"
#include "frame/hartip/HartIpServer.h"

#include <cstddef>
#include <cstdint>

namespace {

class Device : public hartip::IFrameHandler {
public:
    Reply Handle(const hartip::HartFrame& request) override {
        return {hartip::AnswerTo(request, 0, 0, request.data), {}, std::nullopt};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hartip;
    std::span<const std::uint8_t> input(data, size);

    Exchange exchange;
    CheckAnswer(LongRequest({0x36, 0x0D, 1, 2, 3}, 0), 1, input, exchange);
    CheckAnswer(PollingRequest(0, 0), 1, input, exchange);
    DecodeFrame(input);

    Device device;
    CServerSession session(device);
    while (input.size() >= kHeaderSize) {
        const Header header = *DecodeHeader(input);
        if (CServerSession::RejectHeader(header) || header.byteCount > input.size())
            break;
        session.OnMessage(input.first(header.byteCount));
        input = input.subspan(header.byteCount);
    }
    return 0;
}
