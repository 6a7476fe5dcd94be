// IDTMBaseCallback: the hooks of the concrete core that the entry points, the base services, the
// persistence and the FDT documents call. The DTM object gives every hook a default.
#pragma once

#include "platform/base/Guid.h"
#include "platform/base/Types.h"
#include "platform/com/Variant.h"
#include "platform/xml/XmlDom.h"

#include <string>

class CDeviceType;
class CDTMInformationDocumentImpl;
class CDTMParameterDocumentImpl;

// Called on the frame's apartment thread. Hooks that nothing in the system calls are left out.
class IDTMBaseCallback {
public:
    virtual ~IDTMBaseCallback() = default;
    virtual void Callback_SetLanguage(const std::wstring& languageId) = 0;
    virtual bool Callback_IsDeviceTypeSupported(CDeviceType& deviceType) = 0;
    virtual std::wstring Callback_GetVersionInfo() = 0;
    virtual void Callback_FillInformationDocument(CDTMInformationDocumentImpl& document) = 0;
    virtual std::wstring Callback_GetInformationDocument() = 0;
    virtual void Callback_GetClassID(CLSID& classId) = 0;
    virtual void Callback_ConfigureLogger() = 0;
    virtual void Callback_SetDeviceType(CDeviceType& deviceType) = 0;
    virtual std::wstring Callback_GetTag() = 0;
    virtual bool Callback_SetCommunication() = 0;
    virtual bool Callback_PrepareToReleaseCommunication(bool& signalDeferred) = 0;
    virtual bool Callback_ReleaseCommunication() = 0;
    virtual bool Callback_PrepareToRelease() = 0;
    virtual bool Callback_PrepareToDelete() = 0;
    // A function request that is no user interface. Setting handled makes the hook responsible for
    // reporting the function finished; otherwise the caller reports the answer.
    virtual bool Callback_ExecuteFunction(LONG functionId, const std::wstring& invokeId,
                                          std::wstring& message, bool& handled) = 0;
    virtual void Callback_FillParameterDocument(CDTMParameterDocumentImpl& document) = 0;
    virtual bool Callback_ApplyParameterDocument(CDTMParameterDocumentImpl& document) = 0;
    virtual void Callback_OnChange(int changeKind) = 0;
    // May change the functions document before the frame reads it.
    virtual void Callback_GetFunctions(IXMLDOMDocument2* functions, LONG operationPhase) = 0;
    virtual void Callback_GetItem(const std::wstring& name, VARIANT& value) = 0;
    virtual bool Callback_SetItem(const std::wstring& name, const VARIANT& value) = 0;
    virtual void Callback_OnChildParameterChanged(const std::wstring& text) = 0;
    virtual std::wstring Callback_GetDeviceIdentificationInformation(CDeviceType& deviceType,
                                                                     const std::wstring& protocolId) = 0;
};
