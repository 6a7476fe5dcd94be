// The communication optimizer: the parameters whose read is pending in the current chain of reads.
#pragma once

#include "common/Lock.h"
#include "platform/base/Types.h"

#include <set>

class CCommandAssembler;
class CCommandSelector;
class INameLookup;

// No operation lets an exception out. Used on the command worker thread; the DTM object also
// clears it from the frame's apartment thread when it cancels queued edit actions.
class ICommunicationOptimizer {
public:
    virtual ~ICommunicationOptimizer() = default;
    virtual void Remove(LONG parameterId) = 0;
    virtual void Insert(LONG parameterId) = 0;
    // Marks every parameter of the id's read reply pending; true when one of them was not pending
    // yet. False when the id has no read command.
    virtual bool IsReadNeeded(LONG parameterId) = 0;
    virtual void Clear() = 0;
    virtual void RemoveReadCommandParameters(LONG parameterId) = 0;
};

class CCommunicationOptimizer : public ICommunicationOptimizer {
public:
    // Nothing is owned.
    CCommunicationOptimizer(CCommandSelector* selector, CCommandAssembler* assembler, INameLookup* lookup)
        : m_pSelector(selector), m_pAssembler(assembler), m_pLookup(lookup) {}

    void Remove(LONG parameterId) override;
    void Insert(LONG parameterId) override;
    bool IsReadNeeded(LONG parameterId) override;
    void Clear() override;
    void RemoveReadCommandParameters(LONG parameterId) override;

    std::set<LONG> GetPending() const;
    INameLookup* GetNameLookup() const { return m_pLookup; }

private:
    template <class Visit> void ForEachReadResponseParameter(LONG parameterId, Visit visit);

    // Guards the set: Clear may come from another thread than the reads.
    mutable CLock m_lock;
    std::set<LONG> m_pending DTM_GUARDED_BY(m_lock);
    CCommandSelector* m_pSelector;
    CCommandAssembler* m_pAssembler;
    INameLookup* m_pLookup;
};
