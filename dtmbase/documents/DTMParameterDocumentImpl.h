// CDTMParameterDocumentImpl: one FDT parameter document (DTMParameterSchema): the DTM's own, the
// frame's or another DTM's, with the layout of its generated items.
#pragma once

#include "DeviceModel/ExportServiceInterfaces.h"
#include "platform/base/Types.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>

class CBusInformation;
class CDTMParameterDocumentImpl;
class IDTMBase;

// What the DTM object offers its own parameter document beyond IDTMBase.
class IParameterDocumentContext {
public:
    virtual ~IParameterDocumentContext() = default;
    // Status, device type and channel administration of the DTM; never null.
    virtual IDTMBase* GetDTMBase() = 0;
    virtual std::wstring Callback_GetTag() = 0;
    // Writes the DTM's own bus information and lets the export service add its variables.
    virtual void Callback_FillParameterDocument(CDTMParameterDocumentImpl& document) = 0;
    // True while the data set has unsaved changes.
    virtual bool IsDataSetDirty() = 0;
};

// The document's interface; the export service sees it through IDTMParameterDocument.
class CDTMParameterDocument : public IDTMParameterDocument {
public:
    ~CDTMParameterDocument() override = default;
    virtual std::wstring GetParameters() = 0;
    virtual void SetDataSetState(LONG state) = 0;
    virtual LONG GetDataSetState() = 0;
    virtual std::wstring GetTag() = 0;
    virtual void SetTag(const std::wstring& tag) = 0;
    virtual std::wstring GetXML() = 0;
    virtual void SetBusInformation(const CBusInformation& busInformation) = 0;
    virtual void GetBusInformation(CBusInformation& busInformation) = 0;
    virtual void LoadTemplate(const std::wstring& xml) = 0;
    virtual void LoadTemplateFromFile(const std::wstring& path) = 0;
    virtual bool HasExportedVariables() = 0;
    virtual void SetModifiedInDevice(bool modified) = 0;
    virtual bool GetModifiedInDevice() = 0;
};

// Used by one thread at a time: the DTM's own instance on the frame's apartment thread, the
// short-lived ones on the thread of the operation that makes them. Every load drops the previous
// document first, so a failed load leaves none. Operations without a document fail with 528 where
// they need one; loads fail with 526. The generated items and the loads let failures leave as
// CBaseException with their location added; the single reads and writes pass them unchanged.
class CDTMParameterDocumentImpl : public CDTMParameterDocument {
public:
    CDTMParameterDocumentImpl() = default;
    CDTMParameterDocumentImpl(const CDTMParameterDocumentImpl&) = delete;
    CDTMParameterDocumentImpl& operator=(const CDTMParameterDocumentImpl&) = delete;
    ~CDTMParameterDocumentImpl() override = default;

    // The context may be null (documents of the frame and of other DTMs); an empty text loads the
    // built-in template.
    void Initialize(IParameterDocumentContext* context, const std::wstring& xml);

    // Refreshes every generated item from the DTM (nothing without context), then the text.
    std::wstring GetParameters() override;
    void SetDataSetState(LONG state) override;
    LONG GetDataSetState() override;
    // "" when the attribute is missing.
    std::wstring GetTag() override;
    // Changes nothing when the attribute is missing.
    void SetTag(const std::wstring& tag) override;
    // "" without document.
    std::wstring GetXML() override;
    // Replaces the document's BusInformation; it stands after a leading fdt:ChannelReferences.
    void SetBusInformation(const CBusInformation& busInformation) override;
    // The object parses the whole document.
    void GetBusInformation(CBusInformation& busInformation) override;
    // Without validation; attribute values written "{KEY}" are translated.
    void LoadTemplate(const std::wstring& xml) override;
    void LoadTemplateFromFile(const std::wstring& path) override;
    CComPtr<IXMLDOMDocument> GetDocument() override;
    bool HasExportedVariables() override;
    void SetModifiedInDevice(bool modified) override;
    // "0", "1", "true", "false" or empty; anything else fails "Input format is not valid".
    bool GetModifiedInDevice() override;

private:
    void FillTemplate();
    void FillTag();
    void FillStorageState();
    void FillDataSetState();
    void FillDeviceType();
    void FillChannels();
    void FillChannelInformation(IUnknown* channel, IXMLDOMElement* reference);
    void FillModifiedInDevice();
    void Translate();
    void RequireDocument(const wchar_t* operation) const;
    CComPtr<IXMLDOMElement> NewElement(const std::wstring& name) const;

    CComPtr<IXMLDOMDocument2> m_document;
    IParameterDocumentContext* m_context = nullptr;
};
