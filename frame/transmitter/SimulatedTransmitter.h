// A simulated HART pressure transmitter: its own stored values, the commands of CommandSet and a
// set of faults, answering request frames as a HART-IP server's device. Thread-safe: the server's
// connection threads and a test's thread may call at once.
#pragma once

#include "frame/hartip/HartIpServer.h"
#include "frame/transmitter/CommandSet.h"
#include "frame/transmitter/Encoding.h"

#include <array>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace transmitter {

constexpr std::uint8_t kConfigurationChanged = 0x40;
constexpr std::uint8_t kMoreStatusAvailable = 0x10;

struct Fault {
    enum class Kind {
        Busy,                // response code 32, nothing done
        Lost,                // no answer
        Late,                // the answer after delay
        IdentityByte,        // byte index of the command-0/11 answer data reads value
        StatusBits,          // value ORed into the device status
        ShortReply,          // value bytes cut from the end of the answer data (1 when 0)
        ResponseCode,        // response code value, no data, nothing done
        CommunicationStatus, // communication status value (bit 7 set), nothing done
        NoDevice,            // nobody answers at any address
        Link,                // the HART-IP server spoils the answer (link)
    };
    Kind kind = Kind::Lost;
    std::optional<std::uint8_t> command; // none: every command
    int count = 1;                       // answers it affects; < 0: until cleared
    std::uint8_t value = 0;
    std::uint8_t index = 0;
    std::chrono::milliseconds delay{0};
    hartip::LinkFault link = hartip::LinkFault::WrongCheckByte;
};

class CSimulatedTransmitter : public hartip::IFrameHandler {
public:
    CSimulatedTransmitter();

    Reply Handle(const hartip::HartFrame& request) override;

    void AddFault(const Fault& fault);
    void ClearFaults();

    // Stored values by name (the names of CommandSet's fields).
    Bytes Get(const std::string& name) const;
    void Set(const std::string& name, const Bytes& value);
    float GetFloat(const std::string& name) const { return DecodeFloat(Get(name)); }
    void SetFloat(const std::string& name, float value) { Set(name, EncodeFloat(value)); }
    std::string GetPackedAscii(const std::string& name) const { return DecodePackedAscii(Get(name)); }

    void SetWriteProtected(bool on);
    // New command-48 bytes; a change shows as 0x10 in the device status until 48 is read.
    void SetAdditionalStatus(const std::array<std::uint8_t, 4>& bytes);
    bool ConfigurationChanged() const;
    std::uint8_t PollingAddress() const;
    hartip::UniqueAddress Address() const;
    // Requests that reached this device (addressed to it), per command.
    int Requests(std::uint8_t command) const;

private:
    struct Result {
        std::uint8_t code = 0;
        Bytes data;
    };
    bool Addressed(const hartip::HartFrame& request) const;
    std::optional<Result> Execute(const CommandDef* def, const hartip::HartFrame& request);
    Bytes Identity() const;
    Bytes Collect(const std::vector<Field>& fields) const;
    std::optional<Fault> Take(Fault::Kind kind, std::uint8_t command);
    std::uint8_t DeviceStatus() const;

    mutable std::mutex m_mutex; // guards everything below
    std::map<std::string, Bytes> m_values;
    std::vector<Fault> m_faults;
    std::map<std::uint8_t, int> m_requests;
    bool m_configurationChanged = false;
    bool m_moreStatus = false;
    std::optional<hartip::UniqueAddress> m_announced; // from an identity answer under a fault
};

} // namespace transmitter
