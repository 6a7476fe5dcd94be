// CDeviceType: one "fdt:DtmDeviceType" element of the FDT data types, read and written in place.
#pragma once

#include "DeviceModel/DocumentationSourceInterfaces.h"
#include "common/Persistence.h"
#include "platform/base/Types.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <functional>
#include <string>
#include <vector>

class IDTMStatus;

// The description keeps no copies: every read and write goes to the element, which Attach and
// CopyTo share with their source (only GetNode copies). Takes no lock; callers serialise their use.
//
// Without an element every operation but the constructors, IsDirty, ClearDirty, Attach, CopyTo and
// IsEqual fails with CBaseException 528. Failures after that check pass on as raised, except: the
// lookups and the Set... operations marked "logged" write one error entry (empty category) and
// answer their default; LoadFromXML and SetVersionInfo convert whatever they catch into a
// CBaseException that names them.
class CDeviceType : public IPersistence, public IDeviceTypeVersion {
public:
    CDeviceType() = default;
    // Loads the text and then counts as modified; fails as LoadFromXML does.
    CDeviceType(const std::wstring& xml, IDTMStatus* context);
    CDeviceType(const CDeviceType&) = delete;
    CDeviceType& operator=(const CDeviceType&) = delete;
    ~CDeviceType() override;

    // The first "fdt:DtmDeviceType" anywhere in the text becomes the element, unmodified. A text
    // that does not parse, or holds no such element (526 with the text as message), keeps the
    // earlier element and flag.
    void ReadFromXML(const std::wstring& xml) override;
    void LoadFromXML(const std::wstring& xml) { ReadFromXML(xml); }
    // The element's text with the "fdt" declaration, also for an element attached inside a document.
    std::wstring WriteToXML() override;
    bool IsDirty() override { return m_modified; }
    void ClearDirty() override { m_modified = false; }

    virtual void Attach(IXMLDOMDocument2* document, IXMLDOMNode* element, IDTMStatus* context);
    // A deep copy that shares nothing with the description.
    virtual CComPtr<IXMLDOMNode> GetNode();
    // The stored text, or localized the user's short date; a text that is no date fails as a COM error.
    virtual std::wstring GetVerInfo_Date(bool localized);
    std::wstring GetVerInfo_Date(LONG flag) override { return GetVerInfo_Date(flag != 0); }
    std::wstring GetVerInfo_Version() override;
    // The one mandatory read: a missing name fails with 558.
    std::wstring GetVerInfo_Name() override;
    std::wstring GetVerInfo_Vendor() override;
    virtual std::wstring GetDeviceTypeInformation();
    virtual std::wstring GetSubDeviceType();
    virtual void SetSubDeviceType(const std::wstring& subDeviceType);
    // The numeric reads do not default: the conversion's standard exceptions pass on.
    virtual ULONG GetManufacturerId();
    virtual ULONG GetDeviceTypeId();
    virtual void SetDeviceTypeId(ULONG deviceTypeId);
    // The protocol list of the categories marked "supported"; 536 when there is none.
    virtual std::wstring ExtractSupportedProtocols();
    // The protocol list of the categories marked "required"; a category without entry is marked
    // "required" in the element itself (the modified flag stays). 536 when there is none, 526 when
    // the list does not validate.
    virtual std::wstring ExtractRequiredProtocols();
    // The target shares this element, document, context and modified flag.
    virtual void CopyTo(CDeviceType& target);
    // Same attributes at the same places, in any order; text content does not count.
    virtual bool IsEqual(CDeviceType& other);
    virtual std::wstring GetDeviceTypeInformationPath();
    virtual std::wstring GetDtmDevTypeID();
    virtual ULONG GetDtmDevTypeIDVersion();
    // Logged. The path of the icon of the graphic state (3: the icon without state).
    virtual std::wstring GetDeviceIcon(int graphicState);
    // Logged. The path of the first bitmap of exactly that graphic state.
    virtual std::wstring GetDeviceBitmap(int graphicState);
    // Logged. Language 0 takes any language. The outputs are written as far as the search got.
    virtual bool GetDtmDocument(int classification, ULONG languageId, int& kind, std::wstring& label,
                                std::wstring& location, std::wstring& parameters);
    // Logged.
    virtual std::wstring GetCurrentDataSetFormat();
    // Logged. Reads the file as Windows-1252; the path is written only under FDT 1.2.1.
    virtual void SetDeviceTypeInformationFromFile(const std::wstring& path);
    // Logged.
    virtual void SetDeviceTypeInformationFromString(const std::wstring& text);
    // Logged.
    virtual void SetDtmDevTypeID(const std::wstring& id);
    // Logged.
    virtual void SetDtmDevTypeIDVersion(INT version);

    // The builders keep the element's children in schema order; inside a container the newest
    // addition comes first (data-set formats "fdt:Supported": last).
    virtual void SetVersionInfo(const std::wstring& name, const std::wstring& vendor,
                                const std::wstring& version, const std::wstring& date);
    // State 3 reuses the icon without state.
    virtual void AddDeviceIcon(int graphicState, const std::wstring& path);
    virtual void AddDeviceBitmap(int graphicState, const std::wstring& path);
    // Kind 0 file, 1 URL, 2 program; any other kind fails as a COM error and adds nothing.
    virtual void AddDtmDocument(int classification, ULONG languageId, int kind, const std::wstring& label,
                                const std::wstring& location, const std::wstring& parameters);
    // Kind 0 supported, 1 required, 2 both; any other kind writes no entry.
    virtual void AddBusCategory(const std::wstring& busCategoryId, const std::wstring& busCategoryName,
                                int communicationKind);
    virtual void AddCurrentDataSetFormat(const std::wstring& dataSetId, const std::wstring& description);
    // Without a current format: one error entry, no change.
    virtual void AddSupportedDataSetFormat(const std::wstring& dataSetId, int levelOfSupport,
                                           const std::wstring& description);

    // Compares the bus category ids ignoring case.
    bool HasProtocol(const std::wstring& protocolId);
    // True once the object holds an element.
    bool HasDescription() const { return m_node != nullptr; }

private:
    void RequireNode(const wchar_t* operation) const;
    // After the element check, the value the query selects.
    std::wstring Read(const wchar_t* operation, const std::wstring& query, bool mandatory = false);
    void Write(const std::wstring& attribute, const std::wstring& value);
    // Write under a guard that logs a failure and leaves the element as it was.
    void WriteLogged(const wchar_t* location, const wchar_t* attribute,
                     const std::function<std::wstring()>& value);
    CComPtr<IXMLDOMElement> NewElement(const std::wstring& name);
    // The child named by query below the element; created and placed behind leadingNames when missing.
    CComPtr<IXMLDOMNode> Container(const std::wstring& query, const std::wstring& name,
                                   const std::vector<std::wstring>& leadingNames);
    LONG FdtVersion() const;

    CComPtr<IXMLDOMNode> m_node;
    CComPtr<IXMLDOMDocument2> m_document;
    bool m_modified = true;
    IDTMStatus* m_context = nullptr;
};
