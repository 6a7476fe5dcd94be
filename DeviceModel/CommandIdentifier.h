// CCommandIdentifier names one transaction of one command; CCommandIdentifierHelper reads the
// "CommandIdentifier" document that names one.
#pragma once

#include "platform/base/Types.h"

#include <string>
#include <utility>
#include <vector>

// A value: copied freely between threads.
class CCommandIdentifier {
public:
    // (parameter id, value): an index parameter and the value it gets before the command runs.
    using IndexValues = std::vector<std::pair<LONG, LONG>>;

    CCommandIdentifier() = default;
    CCommandIdentifier(LONG commandNumber, LONG transactionNumber)
        : m_commandNumber(commandNumber), m_transactionNumber(transactionNumber) {}
    CCommandIdentifier(const CCommandIdentifier&) = default;
    CCommandIdentifier& operator=(const CCommandIdentifier&) = default;
    virtual ~CCommandIdentifier() = default;

    bool operator==(const CCommandIdentifier& other) const {
        return m_commandNumber == other.m_commandNumber && m_transactionNumber == other.m_transactionNumber &&
               m_requestIndexValues == other.m_requestIndexValues &&
               m_responseIndexValues == other.m_responseIndexValues;
    }

    LONG GetCommandNumber() const { return m_commandNumber; }
    LONG GetTransactionNumber() const { return m_transactionNumber; }
    void SetCommandNumber(LONG number) { m_commandNumber = number; }
    void SetTransactionNumber(LONG number) { m_transactionNumber = number; }

    // Set before a read.
    IndexValues m_requestIndexValues;
    // Set before a write.
    IndexValues m_responseIndexValues;

private:
    LONG m_commandNumber = -1;
    LONG m_transactionNumber = -1;
};

// Stateless; any thread.
class CCommandIdentifierHelper {
public:
    virtual ~CCommandIdentifierHelper() = default;

    // Takes "commandNumber" and "commandTransaction" (decimal, 0 to 255) of the root element
    // "CommandIdentifier"; without that element the identifier stays as it was. Load and
    // conversion errors pass to the caller.
    void ReadCommandIdentifier(const std::wstring& xml, CCommandIdentifier& identifier) const;
};
