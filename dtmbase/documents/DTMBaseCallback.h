// IDTMBaseCallback: the hooks of the concrete core that the entry points, the base services, the
// persistence manager and the documents call. Declared with the documents, the lowest library that
// calls it (the function manager).
#pragma once

#include "platform/base/Guid.h"
#include "platform/base/Types.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "platform/xml/XmlDom.h"

#include <string>

class CDeviceType;
class CDTMInformationDocumentImpl;
class CDTMParameterDocumentImpl;

// Implemented by the DTM object, which gives every hook a default; the concrete core overrides
// some. Called on the thread of the FDT call that needs the hook (mostly the frame's thread).
class IDTMBaseCallback {
public:
    virtual ~IDTMBaseCallback() = default;
    virtual void Callback_SetLanguage(const std::wstring& languageId) = 0;
    virtual bool Callback_IsDeviceTypeSupported(CDeviceType& deviceType) = 0;
    virtual std::wstring Callback_GetVersionInfo() = 0;
    virtual void Callback_FillInformationDocument(CDTMInformationDocumentImpl& document) = 0;
    virtual std::wstring Callback_GetInformationDocument() = 0;
    virtual void Callback_GetClassID(CLSID* classId) = 0;
    virtual void Callback_ConfigureLogger() = 0;
    virtual void Callback_SetDeviceType(CDeviceType& deviceType) = 0;
    // The DTM's tag: the category of the log entries of the entry points and base services.
    virtual std::wstring Callback_GetTag() = 0;
    virtual bool Callback_SetCommunication() = 0;
    // signalDeferred: the core reports the release itself later.
    virtual bool Callback_PrepareToReleaseCommunication(bool* signalDeferred) = 0;
    virtual bool Callback_ReleaseCommunication() = 0;
    virtual bool Callback_PrepareToRelease() = 0;
    virtual bool Callback_PrepareToDelete() = 0;
    // A function the function manager has no entry for; handled tells whether the core took it.
    virtual bool Callback_ExecuteFunction(LONG functionId, const std::wstring& invokeId,
                                          std::wstring& message, bool* handled) = 0;
    virtual void Callback_FillParameterDocument(CDTMParameterDocumentImpl& document) = 0;
    virtual bool Callback_ApplyParameterDocument(CDTMParameterDocumentImpl& document) = 0;
    // Nothing calls this slot.
    virtual void Callback_Reserved18(LONG first, LONG second, LONG third) = 0;
    virtual void Callback_OnChange(LONG changeKind) = 0;
    // The functions document before it goes to the frame, with a reference of the hook's own that
    // ends with the call unless the hook keeps a copy.
    virtual void Callback_GetFunctions(CComPtr<IXMLDOMDocument> functions, LONG operationPhase) = 0;
    virtual void Callback_GetItem(const std::wstring& itemName, VARIANT* value) = 0;
    virtual bool Callback_SetItem(const std::wstring& itemName, const VARIANT& value) = 0;
    virtual void Callback_OnChildParameterChanged(const std::wstring& text) = 0;
    // Nothing calls these two slots.
    virtual bool Callback_Reserved24(LONG value) = 0;
    virtual bool Callback_Reserved25(LONG value) = 0;
    virtual std::wstring Callback_GetDeviceIdentificationInformation(CDeviceType& deviceType,
                                                                     const std::wstring& protocolId) = 0;
};
