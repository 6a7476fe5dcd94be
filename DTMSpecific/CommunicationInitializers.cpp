#include "DTMSpecific/CommunicationInitializers.h"

#include "DTMSpecific/DeclarationTables.h"
#include "DTMSpecific/InitializerGuard.h"
#include "DeviceModel/Command.h"
#include "DeviceModel/CommandAssembler.h"
#include "DeviceModel/CommandSelector.h"

#include <memory>
#include <stdexcept>

namespace {

void AddItems(CCommand& command, const declarations::CommandItem* first, ULONG count, bool request) {
    for (const declarations::CommandItem* item = first; item != first + count; ++item) {
        if (item->constant) {
            if (request)
                command.AddRequestConstant(item->byte, 0);
            else
                command.AddResponseConstant(item->byte, 0);
        } else if (request) {
            command.AddRequestParameter(item->parameterId, 0, item->mask, -1, 0);
        } else {
            command.AddResponseParameter(item->parameterId, 0, item->mask, -1, 0);
        }
    }
}

void AddEntries(CCommandSelector& selector, const declarations::DeviceDeclarations& d,
                const declarations::Command& c) {
    for (ULONG i = 0; i < c.entryCount; ++i)
        selector.AddCommandIdentifier(d.selectorEntries.items[c.firstEntry + i], c.number, 0,
                                      c.writes ? 1 : 0);
}

} // namespace

void CCommandInitializer::Initialize() {
    RunGuardedInitializer(
        L"CCommandInitializer::Initialize", L".\\DTMSpecific\\CommunicationInitializers", 640, [this] {
            if (!m_pCommandAssembler || !m_pCommandSelector)
                throw std::invalid_argument("no command assembler or selector");
            const declarations::DeviceDeclarations& d = declarations::GetDeviceDeclarations();
            for (const declarations::Command& c : d.commands) {
                auto command = std::make_unique<CHARTCommand>(c.number);
                const declarations::CommandItem* items = d.commandItems.items + c.firstItem;
                AddItems(*command, items, c.requestCount, true);
                if (c.writes)
                    AddEntries(*m_pCommandSelector, d, c);
                AddItems(*command, items + c.requestCount, c.responseCount, false);
                if (!c.writes)
                    AddEntries(*m_pCommandSelector, d, c);
                CHARTCommand* declared = command.get();
                m_pCommandAssembler->AddCommand(std::move(command), c.number);
                for (ULONG i = 0; i < c.codeCount; ++i) {
                    const declarations::CommandResponseCode& code = d.responseCodes.items[c.firstCode + i];
                    declared->AddResponseCode(std::make_unique<CHARTResponseCode>(
                        code.code, code.type, code.descriptionKey, std::wstring()));
                }
            }
        });
}
