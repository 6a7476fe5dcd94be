#include "dtmbase/communication/DTMProxy.h"

#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/ExceptionGuards.h"
#include "dtmbase/communication/ContainerServices.h"
#include "dtmbase/documents/BusInformation.h"
#include "dtmbase/documents/DTMParameterDocumentImpl.h"
#include "platform/fdt/FdtDtm.h"

namespace {
const wchar_t kParameterPath[] = L"FDT";
}

CDTMProxy::~CDTMProxy() {
    try {
        UnloadDTM();
    } catch (...) {
        // Destruction goes on: the container services report an unmatched fetch themselves.
    }
}

CComPtr<IUnknown> CDTMProxy::LoadDTM() {
    if (!m_dtm && m_containerServices) {
        m_dtm = m_containerServices->GetDTMForSystemTag(m_systemTag);
        // The container services count a fetch that finds nothing too: it is released at once.
        if (!m_dtm)
            m_containerServices->ReleaseDTMForSystemTag(m_systemTag);
    }
    if (!m_dtm)
        throw CBaseException(DTM_LOCATION(L"CDTMProxy::LoadDTM"), ERR_DTM_NOT_IN_TOPOLOGY, L"");
    return m_dtm;
}

void CDTMProxy::UnloadDTM() {
    if (!m_dtm)
        return;
    m_containerServices->ReleaseDTMForSystemTag(m_systemTag);
    m_dtm = nullptr;
}

CComPtr<IDtmParameter> CDTMProxy::GetDtmParameter() {
    CComPtr<IDtmParameter> parameter;
    if (FAILED(LoadDTM()->QueryInterface(&parameter)) || !parameter)
        throw CBaseException(DTM_LOCATION(L"CDTMProxy::GetDtmParameter"), ERR_INTERFACE_NOT_SUPPORTED,
                             L"IDtmParameter");
    return parameter;
}

void CDTMProxy::GetBusInformation(CDTMParameterDocumentImpl& document) {
    CComPtr<IDtmParameter> parameter = GetDtmParameter();
    CComBSTR text;
    // The result code tells nothing the text does not: no or broken text fails in the load.
    parameter->GetParameters(CComBSTR(kParameterPath), &text);
    document.LoadTemplate(text.str());
}

void CDTMProxy::SetParameterDocument(CDTMParameterDocumentImpl& document) {
    CComPtr<IDtmParameter> parameter = GetDtmParameter();
    VARIANT_BOOL accepted = VARIANT_FALSE;
    HRESULT hr = parameter->SetParameters(CComBSTR(kParameterPath), CComBSTR(document.GetXML()), &accepted);
    if (FAILED(hr) || accepted != VARIANT_TRUE)
        throw CBaseException(DTM_LOCATION(L"CDTMProxy::SetParameterDocument"),
                             ERR_PARAMETER_DOCUMENT_NOT_ACCEPTED, L"");
}

void CDTMProxy::SetBusInformation(const CBusInformation& busInformation) {
    try {
        CDTMParameterDocumentImpl document;
        document.Initialize(nullptr, L"");
        GetBusInformation(document);
        document.SetBusInformation(busInformation);
        SetParameterDocument(document);
        GetBusInformation(document);
        std::unique_ptr<CBusInformation> readBack = busInformation.Clone();
        document.GetBusInformation(*readBack);
        if (!readBack->IsEqual(busInformation))
            throw CBaseException(DTM_LOCATION(L"CDTMProxy::SetBusInformation"),
                                 ERR_PARAMETER_DOCUMENT_NOT_ACCEPTED, L"");
    }
    DTM_CATCH_AND_CONVERT(L"CDTMProxy::SetBusInformation")
}
