// CCommandSelector: which command identifiers read and which write each parameter.
#pragma once

#include "DeviceModel/CommandIdentifier.h"

#include <map>
#include <vector>

class ICommonServices;

// Filled once at start-up on the frame's apartment thread, read on the command worker thread.
class CCommandSelector {
public:
    explicit CCommandSelector(ICommonServices* commonServices) : m_pCommonServices(commonServices) {}
    virtual ~CCommandSelector() = default;

    // write 0 registers a read, any other value a write; duplicates are appended again.
    void AddCommandIdentifier(LONG parameterId, LONG commandNumber, LONG transactionNumber, LONG write);
    // The same with an identifier that carries index values.
    void AddCommandIdentifier(LONG parameterId, const CCommandIdentifier& identifier, LONG write);
    bool HasReadCommand(LONG parameterId) const { return m_read.count(parameterId) != 0; }
    bool HasWriteCommand(LONG parameterId) const { return m_write.count(parameterId) != 0; }
    // The first registered identifier. Without one: an error entry, then CBaseException (512) with
    // the text of "COMMAND_SELECTOR_NO_COMMAND_READ" / "..._WRITE" as description.
    CCommandIdentifier GetCommandIdentifierForParameter(LONG parameterId, LONG write) const;
    // All of them in registration order. Without one: an error entry, then std::runtime_error.
    std::vector<CCommandIdentifier> GetCommandIdentifiersForParameter(LONG parameterId, LONG write) const;

private:
    using Lists = std::map<LONG, std::vector<CCommandIdentifier>>;

    const std::vector<CCommandIdentifier>* Find(LONG parameterId, LONG write) const;
    void LogError(const std::wstring& message) const;

    Lists m_read;
    Lists m_write;
    ICommonServices* m_pCommonServices;
};
