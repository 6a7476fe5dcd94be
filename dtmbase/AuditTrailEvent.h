// CAuditTrailEvent: one audit-trail event document for the frame, a function or a variable event.
#pragma once

#include "DeviceModel/ExportServiceInterfaces.h"
#include "DeviceModel/TransferNeighbourInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>

// Belongs to one caller on one thread; takes no lock. Each initialiser replaces the document, also
// by one of the other kind. Values that break the schema are found only by GetXML (526).
class CAuditTrailEvent {
public:
    CAuditTrailEvent() = default;
    CAuditTrailEvent(const CAuditTrailEvent&) = delete;
    CAuditTrailEvent& operator=(const CAuditTrailEvent&) = delete;
    virtual ~CAuditTrailEvent() = default;

    // 528 when no document could be made (the cause is logged).
    void InitFunctionEvent(const std::wstring& display);
    void InitVariableEvent(const std::wstring& name, const std::wstring& from, const std::wstring& to);
    // The validated document text; 528 without a document, 526 when it does not validate.
    std::wstring GetXML();

private:
    // Kind 0 function event, 1 variable event. After a failure the document is null and the kind
    // keeps its old value.
    void CreateDocument(int kind);

    int m_kind = 0;
    CComPtr<IXMLDOMDocument2> m_document;
};

// The device model's builders of both event kinds, one fresh event per call; no state of its own,
// so any thread may use it.
class CAuditTrailEventBuilder : public IAuditFunctionEventBuilder, public IAuditTrailEventBuilder {
public:
    std::wstring BuildFunctionEvent(const std::wstring& display) override;
    std::wstring BuildVariableEvent(const std::wstring& variableName, const std::wstring& changedFrom,
                                    const std::wstring& changedTo) override;
};
