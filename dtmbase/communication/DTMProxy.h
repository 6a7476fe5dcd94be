// CDTMProxy: another DTM of the frame's project, reached by its system tag, whose parameter
// document and bus information can be read and changed.
#pragma once

#include "platform/com/ComPtr.h"

#include <string>

class CBusInformation;
class CDTMParameterDocumentImpl;
class IContainerServices;
struct IDtmParameter;

// A local object for one task on the thread that made it (the frame's apartment thread). The other
// DTM is fetched through the container services at the first operation that needs it and released
// through them once, by UnloadDTM or the destructor; a fetch that finds nothing is released at once.
class CDTMProxy {
public:
    CDTMProxy(IContainerServices* containerServices, std::wstring systemTag)
        : m_containerServices(containerServices), m_systemTag(std::move(systemTag)) {}
    CDTMProxy(const CDTMProxy&) = delete;
    CDTMProxy& operator=(const CDTMProxy&) = delete;
    ~CDTMProxy();

    // The other DTM's object; 539 when the frame gives none.
    CComPtr<IUnknown> LoadDTM();
    void UnloadDTM();
    // Loads the other DTM's whole parameter document into the document: 540 "IDtmParameter" without
    // the interface, 526 for no or broken text.
    void GetBusInformation(CDTMParameterDocumentImpl& document);
    // 541 unless the other DTM answers success and VARIANT_TRUE.
    void SetParameterDocument(CDTMParameterDocumentImpl& document);
    // Reads the other DTM's document, replaces its bus information, writes it and reads it back:
    // 541 when the bus information read back differs from the one written.
    void SetBusInformation(const CBusInformation& busInformation);

    const std::wstring& GetSystemTag() const { return m_systemTag; }

private:
    // 540 "IDtmParameter" when the other DTM lacks it.
    CComPtr<IDtmParameter> GetDtmParameter();

    IContainerServices* m_containerServices;
    std::wstring m_systemTag;
    CComPtr<IUnknown> m_dtm;
};
