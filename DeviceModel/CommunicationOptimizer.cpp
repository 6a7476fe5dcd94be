#include "DeviceModel/CommunicationOptimizer.h"

#include "DeviceModel/CommandAssembler.h"
#include "DeviceModel/CommandSelector.h"

void CCommunicationOptimizer::Remove(LONG parameterId) {
    m_pending.erase(parameterId);
}

void CCommunicationOptimizer::Insert(LONG parameterId) {
    try {
        m_pending.insert(parameterId);
    } catch (...) {
    }
}

template <class Visit> void CCommunicationOptimizer::ForEachReadResponseParameter(LONG parameterId, Visit visit) {
    const CCommandIdentifier identifier = m_pSelector->GetCommandIdentifierForParameter(parameterId, 0);
    CCommand* command = m_pAssembler->GetCommand(identifier.GetCommandNumber());
    CTransaction* transaction = command ? command->GetTransaction(identifier.GetTransactionNumber()) : nullptr;
    if (!transaction)
        return;
    for (const auto& item : transaction->GetResponseItems()) {
        if (item->m_kind == ITEM_PARAMETER)
            visit(item->m_parameterId);
    }
}

bool CCommunicationOptimizer::IsReadNeeded(LONG parameterId) {
    try {
        bool needed = false;
        ForEachReadResponseParameter(parameterId, [&](LONG id) {
            if (m_pending.insert(id).second)
                needed = true;
        });
        return needed;
    } catch (...) {
        return false;
    }
}

void CCommunicationOptimizer::RemoveReadCommandParameters(LONG parameterId) {
    try {
        ForEachReadResponseParameter(parameterId, [&](LONG id) { m_pending.erase(id); });
    } catch (...) {
    }
}
