// The views a user interface activated, newest first, and the rule that unloads the older ones:
// once the history is long or the process nears its GDI or USER handle quota, every view but the
// newest activations goes and the history keeps only those.
#pragma once

#include "platform/base/Types.h"

#include <deque>
#include <functional>

class CViewHistory {
public:
    // The newest activations that stay, and the count that unloads the others whatever the quotas.
    static constexpr size_t kRecentViews = 5;
    static constexpr size_t kLimit = 20;

    // Records the activation; unload gets each view to unload, once per older activation of it.
    void Activate(ULONG viewId, const std::function<void(ULONG)>& unload);

    const std::deque<ULONG>& Views() const { return m_views; }

private:
    bool IsRecent(ULONG viewId) const;
    bool IsNearGuiResourceQuota() const;

    std::deque<ULONG> m_views;
};
