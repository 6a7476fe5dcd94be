// What the export service needs of its neighbours above the device model: the FDT parameter
// document and the audit-trail event documents.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>

// The DTM's FDT parameter document as the export service sees it: only its DOM.
class IDTMParameterDocument {
public:
    virtual ~IDTMParameterDocument() = default;
    // Null when the document has none.
    virtual CComPtr<IXMLDOMDocument> GetDocument() = 0;
};

// Builds the XML of an FDT audit-trail variable event; used once per imported value, on the calling
// thread. Failures pass to the caller.
class IAuditTrailEventBuilder {
public:
    virtual ~IAuditTrailEventBuilder() = default;
    virtual std::wstring BuildVariableEvent(const std::wstring& variableName, const std::wstring& changedFrom,
                                            const std::wstring& changedTo) = 0;
};

// The export service's operations.
class IExportService {
public:
    virtual ~IExportService() = default;
    // False when the id was already registered.
    virtual bool RegisterParameter(LONG id) = 0;
    // Neither throws.
    virtual void ExportVariables(IDTMParameterDocument* document) = 0;
    virtual void ImportVariables(IDTMParameterDocument* document) = 0;
};
