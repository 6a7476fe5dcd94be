// CMethodBase: one device method apart from its body - a run with its local variables, its store,
// its start page, its abort list, the hand-over of answers and cancels, and the end notification.
#pragma once

#include "DeviceModel/MethodInterfaces.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CBinaryBuffer;
class CBuiltInLibraryBase;
class CCommonServices;
class CHARTMethodEnvironment;
class CMethodVariableVM;
class CVirtualMemory;

// Created once at start-up and alive as long as the device model. A run (Execute, the body, the
// abort list) belongs to the command worker thread; Cancel and SetResponse come from the frame's
// apartment thread while the run waits in a dialog. The abort list's methods are not owned.
class CMethodBase : public IMethod {
public:
    static constexpr size_t MAX_ABORT_METHODS = 20;
    static constexpr LONG NOTIFY_METHOD_ENDED = 5001;

    // With useWorkingCopy each run works on a copy ("WorkingVM") of the selected store, owned by
    // the method until its next run.
    CMethodBase(CHARTMethodEnvironment* environment, LONG id, const std::wstring& name,
                const std::wstring& label, const std::wstring& help, bool useWorkingCopy);
    ~CMethodBase() override;

    // A run from start to end; the body's failures, cancels and aborts end in the abort list and are
    // not passed on. Failures before the body (the working copy) leave to the caller.
    std::wstring Execute(std::wstring& result, const std::wstring& argument, const std::wstring& callerId,
                         IMethod* parent) override;
    void Cancel() override;
    IMethod* GetParent() override { return m_pParent; }
    IMethod* GetRunningAbortMethod() override { return m_pRunningAbortMethod.load(); }
    void SetResponse(const std::wstring& response) override;
    LONG GetId() override { return m_id; }
    std::wstring GetName() override { return m_name; }
    std::wstring GetLabel() override { return m_label; }
    void SetLabel(const std::wstring& key) override;
    std::wstring GetHelp() override { return m_help; }
    void SetHelp(const std::wstring& key) override { m_help = key; }
    // 0 when added; 3 when the list is full or there is no method (null), which is logged.
    LONG AddAbortMethod(IMethod* method) override;
    // Any thread: the operations ask it before a shutdown cancel.
    bool HasAbortMethods() override { return m_abortMethodCount.load() != 0; }
    bool IsValid() override { return m_valid; }
    void SetValid(bool valid) override { m_valid = valid; }
    std::wstring GetCallerId() override { return m_callerId; }
    bool IsAbortMethod() override { return m_isAbortMethod; }
    void SetAbortMethod(bool abortMethod) override { m_isAbortMethod = abortMethod; }
    bool HasIcon() override { return m_hasIcon; }
    std::wstring GetIcon() override { return m_icon; }
    void SetIcon(const std::wstring& icon) override;
    void SetButtonText(const std::wstring& text) override { m_buttonText = text; }
    std::wstring GetButtonText() override { return m_buttonText; }
    bool HasButtonText() override { return !m_buttonText.empty(); }
    void SetShowStartScreen(bool show) override { m_showStartScreen = show; }
    bool GetShowStartScreen() override { return m_showStartScreen; }

    // The method's body; its result text is the run's result.
    virtual std::wstring ExecuteBody(std::wstring& result, const std::wstring& argument, IMethod* parent) = 0;

    // Removes the first entry with the id; never throws.
    void RemoveAbortMethod(LONG methodId);
    [[noreturn]] void method_abort();

    CBuiltInLibraryBase* GetBuiltInLibrary() const { return m_pLibrary; }
    // The store of the current or last run.
    CVirtualMemory* GetParameterStore() const { return m_pStore; }
    // Only during a run.
    CMethodVariableVM* GetLocalVariables() const { return m_locals.get(); }
    CHARTMethodEnvironment* GetEnvironment() const { return m_pEnvironment; }

protected:
    // The derived class owns the library.
    void SetBuiltInLibrary(CBuiltInLibraryBase* library);

private:
    void ShowStartScreen();
    void RunAbortMethods();
    void CopyDataSet(CVirtualMemory* source);
    void Log(const std::wstring& message, const std::wstring& details) const;

    std::atomic<IMethod*> m_pRunningAbortMethod{nullptr};
    IMethod* m_pParent = nullptr;
    CHARTMethodEnvironment* m_pEnvironment;
    std::wstring m_name;
    std::wstring m_label;
    std::wstring m_help;
    LONG m_id;
    CVirtualMemory* m_pStore = nullptr;
    bool m_ownsWorkingCopy;
    std::unique_ptr<CCommonServices> m_workingCopyServices;
    std::unique_ptr<CVirtualMemory> m_workingCopy;
    CVirtualMemory* m_pSourceStore = nullptr;
    std::vector<IMethod*> m_abortMethods;
    std::atomic<size_t> m_abortMethodCount{0};
    bool m_valid = true;
    std::wstring m_callerId;
    CBuiltInLibraryBase* m_pLibrary = nullptr;
    std::unique_ptr<CBinaryBuffer> m_localBuffer;
    std::unique_ptr<CMethodVariableVM> m_locals;
    bool m_isAbortMethod = false;
    bool m_hasIcon = false;
    std::wstring m_icon;
    std::wstring m_buttonText;
    bool m_showStartScreen = true;
};
