// CDTMInformationDocument: the DTM information document (DTMInformationSchema) that the DTM hands
// the frame, loaded from a template and filled in place.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>

class CDeviceType;
class IDTMStatus;

// Callers own the object and destroy it through the interface. One thread at a time.
class CDTMInformationDocument {
public:
    virtual ~CDTMInformationDocument() = default;
    // Under FDT 1.2 only major and minor are written.
    virtual void SetFdtVersion(ULONG major, ULONG minor, ULONG release, ULONG build) = 0;
    // Under FDT 1.2 release and build read as 0.
    virtual void GetFdtVersion(ULONG& major, ULONG& minor, ULONG& release, ULONG& build) = 0;
    virtual void SetVersionInformation(const std::wstring& name, const std::wstring& vendor,
                                       const std::wstring& version, const std::wstring& date) = 0;
    // The newest path comes first, behind the leading version elements of "DtmInfo".
    virtual void AddSchemaPath(const std::wstring& busCategory, const std::wstring& path) = 0;
    // Appends a copy of the device type's element; null does nothing.
    virtual void AddDeviceType(CDeviceType* deviceType) = 0;
    // 528 before a load.
    virtual std::wstring GetXML() = 0;
    // Each load replaces the document (none is left after a failure) and translates "{KEY}" values.
    virtual void LoadTemplate(const std::wstring& xml) = 0;
    virtual void LoadTemplateFromFile(const std::wstring& path) = 0;
    // The document itself, null before a load.
    virtual CComPtr<IXMLDOMDocument2> GetDocument() = 0;
    // Every "fdt:DtmDeviceType" of the document, wherever it stands.
    virtual LONG GetDeviceTypeCount() = 0;
    // Attaches the device type to the index-th element under "DtmDeviceTypes" (from 0), not a copy.
    virtual bool GetDeviceType(LONG index, CDeviceType& deviceType) = 0;
    // A device type of the document with the same dtmDevTypeID and name.
    virtual bool ContainsDeviceType(CDeviceType& deviceType) = 0;
};

// Every operation but GetXML, GetDocument and ContainsDeviceType turns a failure into a
// CBaseException whose trail starts with "CDTMInformationDocumentImpl::" and the operation.
class CDTMInformationDocumentImpl : public CDTMInformationDocument {
public:
    CDTMInformationDocumentImpl() = default;
    CDTMInformationDocumentImpl(const CDTMInformationDocumentImpl&) = delete;
    CDTMInformationDocumentImpl& operator=(const CDTMInformationDocumentImpl&) = delete;
    ~CDTMInformationDocumentImpl() override;

    // Not owned; asked for the FDT version and handed to the attached device types.
    void SetContext(IDTMStatus* context) { m_context = context; }

    void SetFdtVersion(ULONG major, ULONG minor, ULONG release, ULONG build) override;
    void GetFdtVersion(ULONG& major, ULONG& minor, ULONG& release, ULONG& build) override;
    void SetVersionInformation(const std::wstring& name, const std::wstring& vendor,
                               const std::wstring& version, const std::wstring& date) override;
    void AddSchemaPath(const std::wstring& busCategory, const std::wstring& path) override;
    void AddDeviceType(CDeviceType* deviceType) override;
    std::wstring GetXML() override;
    void LoadTemplate(const std::wstring& xml) override;
    void LoadTemplateFromFile(const std::wstring& path) override;
    CComPtr<IXMLDOMDocument2> GetDocument() override { return m_document; }
    LONG GetDeviceTypeCount() override;
    bool GetDeviceType(LONG index, CDeviceType& deviceType) override;
    bool ContainsDeviceType(CDeviceType& deviceType) override;

    void Translate();

private:
    // The document as a node; E_POINTER before a load.
    IXMLDOMNode* Root() const;
    bool IsFdt121() const;

    CComPtr<IXMLDOMDocument2> m_document;
    IDTMStatus* m_context = nullptr;
};
