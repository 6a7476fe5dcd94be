// The owner of a timer view: the edit model whose cyclic work the ticks drive.
#pragma once

class ICyclicRefresh {
public:
    virtual ~ICyclicRefresh() = default;
    // One round of the cyclic work, on the user-interface thread between other messages.
    virtual void RefreshCyclic() = 0;
};
