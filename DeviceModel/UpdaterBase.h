// CUpdaterBase: base of the generated updaters that recompute attributes when a value changes.
#pragma once

class CVirtualMemory;

// Runs on the thread that reads or writes the watched value. Owned by the parameter it is attached to.
class CUpdaterBase {
public:
    CUpdaterBase(CVirtualMemory* store, void* context, void* extraContext)
        : m_pStore(store), m_pContext(context), m_pExtraContext(extraContext) {}
    CUpdaterBase(const CUpdaterBase&) = delete;
    CUpdaterBase& operator=(const CUpdaterBase&) = delete;
    virtual ~CUpdaterBase() = default;

    virtual void OnValueRead() = 0;
    virtual void OnValueWritten() = 0;

    CVirtualMemory* GetStore() const { return m_pStore; }
    void* GetContext() const { return m_pContext; }
    void* GetExtraContext() const { return m_pExtraContext; }
    // The store's run of all updaters hands a new extra context to every updater first.
    void SetExtraContext(void* extraContext) { m_pExtraContext = extraContext; }

private:
    CVirtualMemory* m_pStore;
    void* m_pContext;
    void* m_pExtraContext;
};
