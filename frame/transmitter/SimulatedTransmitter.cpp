#include "frame/transmitter/SimulatedTransmitter.h"

#include <algorithm>

namespace transmitter {

using hartip::HartFrame;

namespace {

constexpr std::uint8_t kNotImplemented = 64;
constexpr std::uint8_t kTooFewDataBytes = 5;
constexpr std::uint8_t kWriteProtected = 7;
constexpr std::uint8_t kBusy = 32;

Bytes Byte(std::uint8_t b) {
    return Bytes{b};
}

} // namespace

CSimulatedTransmitter::CSimulatedTransmitter() {
    for (const CommandDef& c : Commands())
        for (const auto* fields : {&c.request, &c.response})
            for (const Field& f : *fields)
                if (!f.name.empty())
                    m_values[f.name].resize(f.size);
    const std::map<std::string, Bytes> initial{
        {"polling_address", Byte(0)},
        {"manufacturer_id", Byte(0x36)},
        {"device_type", Byte(0x0D)},
        {"request_preambles", Byte(5)},
        {"universal_revision", Byte(5)},
        {"transmitter_revision", Byte(1)},
        {"software_revision", Byte(3)},
        {"hardware_signaling", Byte(0x2B)}, // hardware revision 5, signalling code 3
        {"device_flags", Byte(0)},
        {"device_id", {0x12, 0x34, 0x56}},
        {"tag", EncodePackedAscii("PT-101", 8)},
        {"descriptor", EncodePackedAscii("PRESSURE XMTR", 16)},
        {"message", EncodePackedAscii("SIMULATED PRESSURE TRANSMITTER", 32)},
        {"date", EncodeDate(26, 12, 2026)},
        {"final_assembly_number", EncodeU24(1111)},
        {"pressureSerialNumber", EncodeU24(123456)},
        {"pressureUnits", Byte(12)}, // kPa
        {"pressureValue", EncodeFloat(101.325f)},
        {"pressureUSL", EncodeFloat(2000.0f)},
        {"pressureLSL", EncodeFloat(-100.0f)},
        {"pressureMinimumSpan", EncodeFloat(10.0f)},
        {"pressureDampingValue", EncodeFloat(0.5f)},
        {"upperRange_value", EncodeFloat(1000.0f)},
        {"lowerRange_value", EncodeFloat(0.0f)},
        {"percentRange", EncodeFloat(10.1325f)},
        {"loopCurrent", EncodeFloat(5.6212f)},
        {"temperatureUnits", Byte(32)}, // degrees Celsius
        {"temperatureValue", EncodeFloat(21.5f)},
        {"private_label_distributor", Byte(0x36)},
        {"type_code", Byte(16)},
        {"prom_id", EncodeAscii("FW-1.03.00", 10)},
        {"userunit", EncodeAscii("MBAR", 7)},
        {"fw_sw_version", Byte(3)},
        {"dropout_point", EncodeFloat(0.5f)},
        {"eu_upper_value", EncodeFloat(1000.0f)},
        {"disp_unit", Byte(12)},
        {"disp_mode", Byte(1)},
        {"si_unit", Byte(1)},
        {"out_lower_limit", EncodeFloat(-1.25f)},
        {"out_upper_limit", EncodeFloat(103.125f)},
        {"alarm_pv_low", EncodeFloat(-10.0f)},
        {"alarm_pv_high", EncodeFloat(110.0f)},
        {"alarm_temp_low", EncodeFloat(-40.0f)},
        {"alarm_temp_high", EncodeFloat(85.0f)},
        {"zero_correct1", EncodeFloat(0.001f)},
        {"zero_correct_count", Byte(1)},
    };
    for (const auto& [name, value] : initial)
        m_values[name] = value;
}

Bytes CSimulatedTransmitter::Identity() const {
    Bytes id{254};
    for (const char* name :
         {"manufacturer_id", "device_type", "request_preambles", "universal_revision", "transmitter_revision",
          "software_revision", "hardware_signaling", "device_flags", "device_id"}) {
        const Bytes& v = m_values.at(name);
        id.insert(id.end(), v.begin(), v.end());
    }
    return id;
}

Bytes CSimulatedTransmitter::Collect(const std::vector<Field>& fields) const {
    Bytes out;
    for (const Field& f : fields) {
        if (f.name.empty()) {
            out.push_back(f.constant);
            continue;
        }
        const Bytes& v = m_values.at(f.name);
        out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

bool CSimulatedTransmitter::Addressed(const HartFrame& request) const {
    if (!request.IsLong())
        return request.command == 0 && (request.address[0] & 0x3F) == m_values.at("polling_address")[0];
    hartip::UniqueAddress to;
    std::copy(request.address.begin(), request.address.end(), to.begin());
    to[0] &= 0x3F;
    if (request.command == 11 && to == hartip::UniqueAddress{})
        return true; // the broadcast address
    const auto own = hartip::UniqueAddressFromIdentity(Identity());
    return to == *own || (m_announced && to == *m_announced);
}

std::optional<CSimulatedTransmitter::Result> CSimulatedTransmitter::Execute(const CommandDef* def,
                                                                            const HartFrame& request) {
    if (!def)
        return Result{kNotImplemented, {}};
    if (def->number == 11 &&
        (request.data.size() < 6 ||
         !std::equal(request.data.begin(), request.data.begin() + 6, m_values.at("tag").begin())))
        return std::nullopt; // another device's tag: this one keeps quiet
    if (def->kind != Kind::Read && def->kind != Kind::Identity && def->Lists(kWriteProtected) &&
        m_values.at("write_protect")[0] != 0)
        return Result{kWriteProtected, {}};
    if (request.data.size() < def->RequestSize())
        return Result{kTooFewDataBytes, {}};
    switch (def->number) {
    case 6:
        if (request.data[0] > 15)
            return Result{2, {}};
        break;
    case 18: {
        const std::uint8_t day = request.data[18], month = request.data[19];
        if (day < 1 || day > 31 || month < 1 || month > 12)
            return Result{9, {}};
        break;
    }
    case 53:
        if (request.data[0] != 1)
            return Result{11, {}};
        if (request.data[1] < 32 || request.data[1] > 35)
            return Result{12, {}};
        break;
    default:
        break;
    }
    if (def->kind == Kind::Write || def->kind == Kind::WriteOnly) {
        std::size_t at = 0;
        for (const Field& f : def->request) {
            if (!f.name.empty())
                m_values[f.name].assign(request.data.begin() + static_cast<std::ptrdiff_t>(at),
                                        request.data.begin() + static_cast<std::ptrdiff_t>(at + f.size));
            at += f.size;
        }
    }
    if (def->changesConfiguration)
        m_configurationChanged = true;
    if (def->number == 38)
        m_configurationChanged = false;
    if (def->number == 48)
        m_moreStatus = false;
    if (def->kind == Kind::Identity)
        return Result{0, Identity()};
    return Result{0, Collect(def->response)};
}

std::optional<Fault> CSimulatedTransmitter::Take(Fault::Kind kind, std::uint8_t command) {
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->kind != kind || (it->command && *it->command != command))
            continue;
        Fault taken = *it;
        if (it->count > 0 && --it->count == 0)
            m_faults.erase(it);
        return taken;
    }
    return std::nullopt;
}

std::uint8_t CSimulatedTransmitter::DeviceStatus() const {
    return static_cast<std::uint8_t>((m_configurationChanged ? kConfigurationChanged : 0) |
                                     (m_moreStatus ? kMoreStatusAvailable : 0));
}

hartip::IFrameHandler::Reply CSimulatedTransmitter::Handle(const HartFrame& request) {
    std::lock_guard lock(m_mutex);
    Reply reply;
    const std::uint8_t command = request.command;
    if (Take(Fault::Kind::NoDevice, command) || !Addressed(request))
        return reply;
    ++m_requests[command];
    if (Take(Fault::Kind::Lost, command))
        return reply;
    if (auto late = Take(Fault::Kind::Late, command))
        reply.delay = late->delay;
    if (auto link = Take(Fault::Kind::Link, command))
        reply.linkFault = link->link;

    Result result;
    std::uint8_t status = 0;
    if (Take(Fault::Kind::Busy, command)) {
        result.code = kBusy;
        status = DeviceStatus();
    } else if (auto code = Take(Fault::Kind::ResponseCode, command)) {
        result.code = code->value;
        status = DeviceStatus();
    } else if (auto comm = Take(Fault::Kind::CommunicationStatus, command)) {
        result.code = static_cast<std::uint8_t>(comm->value | 0x80);
    } else {
        const CommandDef* def = FindCommand(command);
        auto executed = Execute(def, request);
        if (!executed)
            return Reply{};
        result = std::move(*executed);
        status = DeviceStatus();
        if (def && def->kind == Kind::Identity && result.code == 0) {
            if (auto id = Take(Fault::Kind::IdentityByte, command); id && id->index < result.data.size()) {
                result.data[id->index] = id->value;
                m_announced = hartip::UniqueAddressFromIdentity(result.data);
            }
        }
    }
    if (auto bits = Take(Fault::Kind::StatusBits, command))
        status |= bits->value;
    if (auto cut = Take(Fault::Kind::ShortReply, command))
        result.data.resize(result.data.size() -
                           std::min<std::size_t>(result.data.size(), cut->value ? cut->value : 1));
    reply.frame = hartip::AnswerTo(request, result.code, status, result.data);
    return reply;
}

void CSimulatedTransmitter::AddFault(const Fault& fault) {
    std::lock_guard lock(m_mutex);
    if (fault.count != 0)
        m_faults.push_back(fault);
}

void CSimulatedTransmitter::ClearFaults() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
    m_announced.reset();
}

Bytes CSimulatedTransmitter::Get(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.find(name);
    return it == m_values.end() ? Bytes{} : it->second;
}

void CSimulatedTransmitter::Set(const std::string& name, const Bytes& value) {
    std::lock_guard lock(m_mutex);
    Bytes& stored = m_values[name];
    // Keep the stored size: the layouts fix it.
    if (!stored.empty()) {
        Bytes sized(stored.size(), 0);
        std::copy_n(value.begin(), std::min(value.size(), sized.size()), sized.begin());
        stored = sized;
    } else {
        stored = value;
    }
}

void CSimulatedTransmitter::SetWriteProtected(bool on) {
    std::lock_guard lock(m_mutex);
    m_values["write_protect"] = Byte(on ? 1 : 0);
}

void CSimulatedTransmitter::SetAdditionalStatus(const std::array<std::uint8_t, 4>& bytes) {
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < 4; ++i) {
        Bytes& stored = m_values["device_specific_status_" + std::to_string(i)];
        if (stored != Byte(bytes[i])) {
            stored = Byte(bytes[i]);
            m_moreStatus = true;
        }
    }
}

bool CSimulatedTransmitter::ConfigurationChanged() const {
    std::lock_guard lock(m_mutex);
    return m_configurationChanged;
}

std::uint8_t CSimulatedTransmitter::PollingAddress() const {
    std::lock_guard lock(m_mutex);
    return m_values.at("polling_address")[0];
}

hartip::UniqueAddress CSimulatedTransmitter::Address() const {
    std::lock_guard lock(m_mutex);
    return *hartip::UniqueAddressFromIdentity(Identity());
}

int CSimulatedTransmitter::Requests(std::uint8_t command) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_requests.find(command);
    return it == m_requests.end() ? 0 : it->second;
}

} // namespace transmitter
