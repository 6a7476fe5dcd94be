// CFunctionManager: the DTM's list of functions, the functions document the frame reads and the
// function-call documents that name one function.
#pragma once

#include "DeviceModel/DocumentationSourceInterfaces.h"
#include "platform/base/Types.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class IDTMBaseCallback;
class IDTMNotification;
class IDTMStatus;
class IFunction;
class IUIControlRegistry;

// Operation phases: 0 notSupported, 1 engineering, 2 commissioning, 3 runtime, 4 service.
// Availabilities as CFunctionBase takes them. Takes no lock: no two operations may run at once.
class CFunctionManager : public IFunctionCatalog {
public:
    ~CFunctionManager() override = default;
    // None of the four is owned. Loads the default template (nothing under Functions).
    virtual void Initialize(IDTMStatus* status, IDTMNotification* notification, IUIControlRegistry* uiManager,
                            IDTMBaseCallback* owner) = 0;
    // The class id of the function's control as 36 characters without braces; 535 when the
    // ProgID is not registered.
    virtual std::wstring FindActiveXClassId(const std::wstring& functionCall) = 0;
    // 530 with the call as message unless the function has a user control.
    std::wstring FindActiveXProgId(const std::wstring& functionCall) override = 0;
    // Runs a function that is no user interface; 530 for a function not enabled in the document
    // (message: the id) and for a user interface (message: the id and " (is user interface!)").
    virtual void ExecuteFunction(const std::wstring& invokeId, const std::wstring& functionCall) = 0;
    // The phase of the frame's operation-phase document; 526 when it does not declare that namespace.
    virtual LONG GetOperationPhase(const std::wstring& operationPhaseDocument) = 0;
    // Writes enabled, visible, checked and label where each element already has them.
    virtual void UpdateStates(LONG operationPhase) = 0;
    // Takes the entry over; an id already registered fails with 523 and deletes the entry.
    virtual void RegisterFunction(IFunction* entry) = 0;
    // The whole functions document with the states of the phase; 528 before Initialize.
    virtual std::wstring GetXML(const std::wstring& operationPhaseDocument) = 0;
    // Replace the document (without validation) and translate "{KEY}" values; entries stay.
    virtual void LoadTemplate(const std::wstring& xml) = 0;
    virtual void LoadTemplateFromFile(const std::wstring& path) = 0;
    // The document itself.
    virtual CComPtr<IXMLDOMDocument2> GetDocument() = 0;
    // Available as the document says since the frame last read it (enabled, or printable).
    void CheckFunctionAvailable(LONG functionId, bool printable) override = 0;
    // With check, CheckFunctionAvailable (id, false) first.
    virtual std::wstring GetFunctionCall(LONG functionId, bool check, LONG operationPhase,
                                         LONG applicationId) = 0;
    std::wstring GetFunctionCall(LONG functionId, bool check) override {
        return GetFunctionCall(functionId, check, 0, 0);
    }
    // With check, CheckFunctionAvailable (id, true) first.
    virtual std::wstring GetPrintFunctionCall(LONG functionId, bool check, LONG operationPhase,
                                              LONG applicationId) = 0;
    // The add operations write the function's element and register its entry, which stays owned
    // by the manager. An id already registered fails with 523 before anything is written.
    virtual IFunction* AddFunction(LONG functionId, const std::wstring& labelKey, LONG availability,
                                   bool printable) = 0;
    virtual IFunction* AddActiveXFunction(LONG functionId, const std::wstring& labelKey,
                                          const std::wstring& progId, LONG availability, bool printable) = 0;
    virtual IFunction* AddStandardFunction(LONG functionId, LONG applicationId, const std::wstring& progId,
                                           LONG availability, bool printable) = 0;
};

class CFunctionManagerImpl : public CFunctionManager {
public:
    CFunctionManagerImpl();
    CFunctionManagerImpl(const CFunctionManagerImpl&) = delete;
    CFunctionManagerImpl& operator=(const CFunctionManagerImpl&) = delete;
    ~CFunctionManagerImpl() override;

    void Initialize(IDTMStatus* status, IDTMNotification* notification, IUIControlRegistry* uiManager,
                    IDTMBaseCallback* owner) override;
    std::wstring FindActiveXClassId(const std::wstring& functionCall) override;
    std::wstring FindActiveXProgId(const std::wstring& functionCall) override;
    void ExecuteFunction(const std::wstring& invokeId, const std::wstring& functionCall) override;
    LONG GetOperationPhase(const std::wstring& operationPhaseDocument) override;
    void UpdateStates(LONG operationPhase) override;
    void RegisterFunction(IFunction* entry) override;
    std::wstring GetXML(const std::wstring& operationPhaseDocument) override;
    void LoadTemplate(const std::wstring& xml) override;
    void LoadTemplateFromFile(const std::wstring& path) override;
    CComPtr<IXMLDOMDocument2> GetDocument() override { return m_document; }
    void CheckFunctionAvailable(LONG functionId, bool printable) override;
    using CFunctionManager::GetFunctionCall;
    std::wstring GetFunctionCall(LONG functionId, bool check, LONG operationPhase,
                                 LONG applicationId) override;
    std::wstring GetPrintFunctionCall(LONG functionId, bool check, LONG operationPhase,
                                      LONG applicationId) override;
    IFunction* AddFunction(LONG functionId, const std::wstring& labelKey, LONG availability,
                           bool printable) override;
    IFunction* AddActiveXFunction(LONG functionId, const std::wstring& labelKey, const std::wstring& progId,
                                  LONG availability, bool printable) override;
    IFunction* AddStandardFunction(LONG functionId, LONG applicationId, const std::wstring& progId,
                                   LONG availability, bool printable) override;

    // The function id the validated call names, 0 when it names none; 526 for an invalid call,
    // 549 for an id that is no number.
    LONG GetFunctionId(const std::wstring& functionCall);
    // The DTMFunctionCallSchema document of the function, with its XML declaration.
    std::wstring CreateFunctionCall(LONG functionId, LONG operationPhase, LONG applicationId);
    void Translate();

private:
    // 523 unless the id is free.
    void RequireFreeId(LONG functionId) const;
    // Appends the element with its attributes and a Status child under the first "Functions".
    CComPtr<IXMLDOMElement>
    WriteFunctionElement(const wchar_t* name,
                         const std::vector<std::pair<std::wstring, std::wstring>>& attributes);
    IFunction* FindEntry(LONG functionId) const;

    std::map<LONG, std::unique_ptr<IFunction>> m_functions;
    CComPtr<IXMLDOMDocument2> m_document;
    IDTMNotification* m_notification = nullptr;
    IDTMStatus* m_status = nullptr;
    IDTMBaseCallback* m_owner = nullptr;
    IUIControlRegistry* m_uiManager = nullptr;
};
