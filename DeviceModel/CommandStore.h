// CCommandStore: the device's commands by number.
#pragma once

#include "DeviceModel/Command.h"

#include <map>
#include <memory>
#include <vector>

class ICommonServices;

// Filled once at start-up on the frame's apartment thread, read on the command worker thread.
class CCommandStore {
public:
    explicit CCommandStore(ICommonServices* commonServices) : m_pCommonServices(commonServices) {}
    CCommandStore(const CCommandStore&) = delete;
    CCommandStore& operator=(const CCommandStore&) = delete;
    virtual ~CCommandStore() = default;

    // The first command stored under a number stays. A refused command is kept alive (unused) until
    // the store ends, because the generated table goes on declaring response codes on it. The
    // command's name is registered in the name lookup under number + 30000 (numbers from 29999 up,
    // and negative ones, under themselves) unless the lookup knows the name already.
    virtual void AddCommand(std::unique_ptr<CCommand> command, LONG number);
    virtual CCommand* GetCommand(LONG number) const;
    // An unknown number does nothing.
    virtual void RemoveCommand(LONG number);

    // The id under which the name lookup knows a command number.
    static LONG LookupIdOf(LONG number);

private:
    std::map<LONG, std::unique_ptr<CCommand>> m_commands;
    std::vector<std::unique_ptr<CCommand>> m_refused;
    ICommonServices* m_pCommonServices;
};
