#include "dtmbase/AuditTrailEvent.h"

#include "common/ErrorCode.h"
#include "common/ExceptionGuards.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "platform/com/Bstr.h"

namespace {
constexpr const wchar_t* kFunctionEvent =
    L"<?xml version='1.0'?>\t\t\t\t <FDT xmlns='x-schema:DTMAuditTrailSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\t\t\t\t <AuditTrailEvent>\t\t\t\t "
    L"<AuditTrailFunctionEvent "
    L"fdt:display=''/>\t\t\t\t </AuditTrailEvent>\t\t\t\t </FDT>";
constexpr const wchar_t* kVariableEvent =
    L"<?xml version='1.0'?>\t\t\t\t <FDT xmlns='x-schema:DTMAuditTrailSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\t\t\t\t <AuditTrailEvent>\t\t\t\t "
    L"<AuditTrailVariableEvent "
    L"fdt:name=''>\t\t\t\t <ChangedFrom>\t\t\t\t <AuditTrailVariable fdt:display=''/>\t\t\t\t "
    L"</ChangedFrom>\t\t\t\t <ChangedTo>\t\t\t\t <AuditTrailVariable fdt:display=''/>\t\t\t\t "
    L"</ChangedTo>\t\t\t\t </AuditTrailVariableEvent>\t\t\t\t </AuditTrailEvent>\t\t\t\t </FDT>";
} // namespace

void CAuditTrailEvent::CreateDocument(int kind) {
    try {
        m_document.Release();
        const wchar_t* text = kind == 0 ? kFunctionEvent : kind == 1 ? kVariableEvent : L"";
        CNullNamespaceManager namespaces;
        CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(text, false, namespaces);
        // The frame gets the template as it stands, its tabs included.
        document->put_preserveWhiteSpace(VARIANT_TRUE);
        CComBSTR templateText(text);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        if (FAILED(document->loadXML(templateText, &loaded)) || loaded != VARIANT_TRUE)
            throw CBaseException(DTM_LOCATION(L"CAuditTrailEvent::CreateDocument"), ERR_INVALID_XML_FORMAT,
                                 text);
        m_document = document;
        m_kind = kind;
    }
    DTM_CATCH_AND_LOG(L"")
}

void CAuditTrailEvent::InitFunctionEvent(const std::wstring& display) {
    CreateDocument(0);
    if (!m_document)
        throw CBaseException(DTM_LOCATION(L"CAuditTrailEvent::InitFunctionEvent"), ERR_CLASS_NOT_INITIALIZED,
                             L"");
    CXMLUtilities::SetAttributeValue(m_document, L"//AuditTrailFunctionEvent", L"fdt:display", display);
}

void CAuditTrailEvent::InitVariableEvent(const std::wstring& name, const std::wstring& from,
                                         const std::wstring& to) {
    CreateDocument(1);
    if (!m_document)
        throw CBaseException(DTM_LOCATION(L"CAuditTrailEvent::InitVariableEvent"), ERR_CLASS_NOT_INITIALIZED,
                             L"");
    CXMLUtilities::SetAttributeValue(m_document, L"//AuditTrailVariableEvent", L"fdt:name", name);
    CXMLUtilities::SetAttributeValue(m_document, L"//ChangedFrom/AuditTrailVariable", L"fdt:display", from);
    CXMLUtilities::SetAttributeValue(m_document, L"//ChangedTo/AuditTrailVariable", L"fdt:display", to);
}

std::wstring CAuditTrailEvent::GetXML() {
    if (!m_document)
        throw CBaseException(DTM_LOCATION(L"CAuditTrailEvent::GetXML"), ERR_CLASS_NOT_INITIALIZED, L"");
    CComBSTR xml;
    m_document->get_xml(&xml);
    const std::wstring text = com::BstrText(xml);
    GetXMLLoader().Validate(L"CAuditTrailEvent::GetXML", text, true);
    return text;
}

std::wstring CAuditTrailEventBuilder::BuildFunctionEvent(const std::wstring& display) {
    CAuditTrailEvent event;
    event.InitFunctionEvent(display);
    return event.GetXML();
}

std::wstring CAuditTrailEventBuilder::BuildVariableEvent(const std::wstring& variableName,
                                                         const std::wstring& changedFrom,
                                                         const std::wstring& changedTo) {
    CAuditTrailEvent event;
    event.InitVariableEvent(variableName, changedFrom, changedTo);
    return event.GetXML();
}
