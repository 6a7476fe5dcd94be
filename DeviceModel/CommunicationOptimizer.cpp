#include "DeviceModel/CommunicationOptimizer.h"

#include "DeviceModel/CommandAssembler.h"
#include "DeviceModel/CommandSelector.h"
#include "common/AutoLock.h"

void CCommunicationOptimizer::Remove(LONG parameterId) {
    CAutoLock lock(m_lock);
    m_pending.erase(parameterId);
}

void CCommunicationOptimizer::Insert(LONG parameterId) {
    try {
        CAutoLock lock(m_lock);
        m_pending.insert(parameterId);
    } catch (...) {
        // Only the allocation can fail; the parameter is then read on its own, not batched.
    }
}

void CCommunicationOptimizer::Clear() {
    CAutoLock lock(m_lock);
    m_pending.clear();
}

std::set<LONG> CCommunicationOptimizer::GetPending() const {
    CAutoLock lock(m_lock);
    return m_pending;
}

template <class Visit>
void CCommunicationOptimizer::ForEachReadResponseParameter(LONG parameterId, Visit visit) {
    const CCommandIdentifier identifier = m_pSelector->GetCommandIdentifierForParameter(parameterId, 0);
    CCommand* command = m_pAssembler->GetCommand(identifier.GetCommandNumber());
    CTransaction* transaction =
        command ? command->GetTransaction(identifier.GetTransactionNumber()) : nullptr;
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
            CAutoLock lock(m_lock);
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
        ForEachReadResponseParameter(parameterId, [&](LONG id) {
            CAutoLock lock(m_lock);
            m_pending.erase(id);
        });
    } catch (...) {
        // A parameter left pending is read once more; nothing is lost.
    }
}
