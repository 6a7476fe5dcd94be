#include "DeviceModel/CommunicationOptimizer.h"

#include "DeviceModel/CommandAssembler.h"
#include "DeviceModel/CommandSelector.h"

void CCommunicationOptimizer::Remove(LONG parameterId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.erase(parameterId);
}

void CCommunicationOptimizer::Insert(LONG parameterId) {
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.insert(parameterId);
    } catch (...) {
    }
}

void CCommunicationOptimizer::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.clear();
}

std::set<LONG> CCommunicationOptimizer::GetPending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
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
            std::lock_guard<std::mutex> lock(m_mutex);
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
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pending.erase(id);
        });
    } catch (...) {
    }
}
