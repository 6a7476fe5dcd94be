#include "DeviceModel/CommandStore.h"

#include "DeviceModel/CommonServices.h"

void CCommandStore::AddCommand(std::unique_ptr<CCommand> command, LONG number) {
    if (!command)
        return;
    if (m_commands.count(number)) {
        m_refused.push_back(std::move(command));
        return;
    }
    CCommand* stored = command.get();
    m_commands.emplace(number, std::move(command));
    INameLookup* lookup = m_pCommonServices ? m_pCommonServices->GetLookup() : nullptr;
    if (!lookup || lookup->HasName(stored->GetName()))
        return;
    lookup->Register(LookupIdOf(number), stored->GetName());
}

CCommand* CCommandStore::GetCommand(LONG number) const {
    auto it = m_commands.find(number);
    return it == m_commands.end() ? nullptr : it->second.get();
}

void CCommandStore::RemoveCommand(LONG number) {
    m_commands.erase(number);
}

LONG CCommandStore::LookupIdOf(LONG number) {
    return static_cast<ULONG>(number) <= 29998u ? number + 30000 : number;
}
