// COperations: starts, cancels and answers device methods, one at a time.
#pragma once

#include "DeviceModel/OperationsInterfaces.h"

#include <atomic>
#include <memory>

class CHARTMethodEnvironment;
class CMethodStore;

// Owns the method store. A method runs on the thread that starts it (the command worker thread, or
// the thread that reads or writes a parameter with an action); cancel, response and the running
// queries come from the frame's apartment thread while it waits for the user, and only read the
// running method.
class COperations : public IOperations {
public:
    // Creates the method store and hands it to the environment.
    explicit COperations(CHARTMethodEnvironment* environment);
    COperations(const COperations&) = delete;
    COperations& operator=(const COperations&) = delete;
    ~COperations() override;

    // Runs the method with the text as caller id and an empty argument. While another method runs
    // the call is refused and logged. Always true.
    bool ExecuteMethod(LONG methodId, const std::wstring& callerId) override;
    // An unregistered name throws CBaseException (512).
    bool ExecuteMethodByName(const std::wstring& name, const std::wstring& callerId) override;
    bool CancelMethod() override;
    bool CanCancelMethod() override;
    bool SetMethodResponse(const std::wstring& response) override;
    IMethod* GetMethod(LONG methodId) override;
    IMethod* GetMethodByName(const std::wstring& name) override;
    bool IsMethodRunning() override { return m_pRunning.load() != nullptr; }

    CMethodStore* GetMethodStore() const { return m_store.get(); }

private:
    void Log(LONG level, const std::wstring& message, const std::wstring& details) const;
    LONG IdOf(const std::wstring& name) const;

    CHARTMethodEnvironment* m_pEnvironment;
    std::unique_ptr<CMethodStore> m_store;
    std::atomic<IMethod*> m_pRunning{nullptr};
};
