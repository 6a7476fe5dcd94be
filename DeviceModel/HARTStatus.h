// CHARTStatus: the status of one HART transaction.
#pragma once

#include "platform/base/Types.h"

enum HARTStatusKind : LONG {
    // The value is a communication error byte.
    STATUS_COMMUNICATION = 0,
    // The value is the command's response code.
    STATUS_RESPONSE_CODE = 1,
};

// A value, passed by copy. Starts as a successful reply: device status 0, response code 0.
class CHARTStatus {
public:
    CHARTStatus() = default;
    CHARTStatus(BYTE deviceStatus, LONG kind, BYTE value)
        : m_deviceStatus(deviceStatus), m_kind(kind), m_value(value) {}

    bool operator==(const CHARTStatus&) const = default;
    bool IsResponseCode(BYTE code) const { return m_kind == STATUS_RESPONSE_CODE && m_value == code; }

    // Bit 0x10: more status available (command 48).
    BYTE m_deviceStatus = 0;
    LONG m_kind = STATUS_RESPONSE_CODE;
    BYTE m_value = 0;
};
