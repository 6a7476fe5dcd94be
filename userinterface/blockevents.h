// Keeps a control from reporting what the program writes into its windows as user input.
#pragma once

// Scope guard over a control's block flag: set for its lifetime, cleared on every exit.
class CBlockEvents {
public:
    explicit CBlockEvents(bool& blocked) : m_blocked(blocked) { m_blocked = true; }
    virtual ~CBlockEvents() { m_blocked = false; }
    CBlockEvents(const CBlockEvents&) = delete;
    CBlockEvents& operator=(const CBlockEvents&) = delete;

private:
    bool& m_blocked;
};
