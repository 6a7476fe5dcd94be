// CRecordingDTMStatus: the DTM status and frame access as the communication sees them, for tests.
#pragma once

#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "common/BaseException.h"
#include "common/GIT.h"
#include "dtmbase/communication/FdtInterfaceAccess.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Records every state move (old, new, text). With transitions enforced it refuses what the DTM's
// state machine refuses (518); operations put in refusedOperations are refused with 525. Hands out
// the parent's IFdtCommunication for the calling thread from the interface table (null for cookie
// 0 or when the table cannot supply it). Any thread.
class CRecordingDTMStatus : public CNullDTMStatus, public IFdtInterfaceAccess {
public:
    struct Move {
        LONG from;
        LONG to;
        std::wstring text;
        bool operator==(const Move&) const = default;
    };

    explicit CRecordingDTMStatus(LONG state = 10) : m_state(state) {}

    void SetState(LONG state, bool force, const std::wstring& text) override {
        std::lock_guard guard(m_lock);
        if (state == m_state)
            return;
        if (enforceTransitions && !force && !IsTransitionAllowed(m_state, state))
            throw CBaseException(DTM_LOCATION(L"CDTMBase::SetState"), ERR_INVALID_STATE_TRANSITION, L"");
        m_moves.push_back({m_state, state, text});
        m_state = state;
    }
    LONG GetState() override {
        std::lock_guard guard(m_lock);
        return m_state;
    }
    void VerifyCondition(LONG operation) override {
        std::lock_guard guard(m_lock);
        if (refusedOperations.count(operation))
            throw CBaseException(DTM_LOCATION(L"CDTMBaseImpl::VerifyCondition"),
                                 ERR_REJECTED_BY_STATE_MACHINE, L"operation " + std::to_wstring(operation));
    }
    std::wstring GetTag() override {
        std::lock_guard guard(m_lock);
        return tag;
    }

    CComPtr<IFdtCommunication> GetFdtCommunication() override {
        ++communicationFetches;
        return (table ? *table : GetGIT()).FindInterface<IFdtCommunication>(parentCookie);
    }
    CComPtr<IFdtContainer> GetFdtContainer() override { return nullptr; }
    CComPtr<IDtmEvents> GetDtmEvents() override { return nullptr; }
    CComPtr<IDtmEvents2> GetDtmEvents2() override { return nullptr; }
    CComPtr<IDtmScanEvents> GetScanEvents() override { return nullptr; }
    CComPtr<IDtmAuditTrailEvents> GetDtmAuditTrailEvents() override { return nullptr; }

    std::vector<Move> Moves() {
        std::lock_guard guard(m_lock);
        return m_moves;
    }
    void ForgetMoves() {
        std::lock_guard guard(m_lock);
        m_moves.clear();
    }

    // The DTM state machine's transition table.
    static bool IsTransitionAllowed(LONG from, LONG to) {
        static const std::set<std::pair<LONG, LONG>> allowed = {
            {0, 1},  {0, 3}, {1, 2},  {2, 4}, {2, 11}, {3, 4},  {4, 5},  {5, 9},  {5, 10}, {5, 11}, {6, 7},
            {6, 10}, {7, 6}, {7, 10}, {8, 7}, {8, 10}, {9, 11}, {10, 5}, {10, 8}, {11, 1}, {11, 3}};
        return allowed.count({from, to}) != 0;
    }

    // Set before use.
    std::atomic<DWORD> parentCookie{0};
    CGIT* table = nullptr;
    bool enforceTransitions = true;
    std::set<LONG> refusedOperations;
    std::wstring tag = L"PT-101";
    std::atomic<int> communicationFetches{0};

private:
    std::mutex m_lock;
    LONG m_state;
    std::vector<Move> m_moves;
};
