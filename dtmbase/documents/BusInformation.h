// CBusInformation: where a device sits on its bus, the BusInformation element of an FDT parameter
// document kept as fields and converted to and from XML text.
#pragma once

#include "common/Persistence.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The kinds live beside the bus they serve; used on the thread of their owner, no lock. Parse,
// ReadFromXML and GetClonedNode let failures leave as CBaseException with their location added.
class CBusInformation : public IPersistence {
public:
    CBusInformation() = default;
    ~CBusInformation() override = default;

    // Parse, then the object counts as saved. A failed parse keeps the flag and the fields as far
    // as the parse filled them.
    void ReadFromXML(const std::wstring& text) override;
    std::wstring WriteToXML() override { return GetXML(); }
    bool IsDirty() override { return m_modified; }
    void ClearDirty() override { m_modified = false; }

    // Empties the fields, then takes them from the BusInformation element of any document text.
    virtual void Parse(const std::wstring& text) = 0;
    // Attribute values are escaped; without markup characters they stand as stored.
    virtual std::wstring GetXML() const = 0;
    // Compares the identifying fields as texts. Another kind, or any failure, is logged as an error
    // and answers false.
    virtual bool IsEqual(const CBusInformation& other) const = 0;
    // Same kind and fields; the copy counts as modified.
    virtual std::unique_ptr<CBusInformation> Clone() const = 0;
    // The BusInformation element in a document of its own, for insertion into another document.
    virtual CComPtr<IXMLDOMNode> GetClonedNode() const = 0;

protected:
    CBusInformation(const CBusInformation&) = default;
    CBusInformation& operator=(const CBusInformation&) = default;

    void SetModified() { m_modified = true; }

    // The text loaded without validation or query prefixes.
    static CComPtr<IXMLDOMDocument2> LoadText(const std::wstring& text);
    // "<BusInformation ...>\n<element a='v' ... [fdt:readAccess='r' ][fdt:writeAccess='w'
    // ]/>\n</BusInformation>"
    static std::wstring WriteElement(const std::wstring& element,
                                     const std::vector<std::pair<std::wstring, std::wstring>>& attributes,
                                     const std::wstring& readAccess, const std::wstring& writeAccess);
    // A deep copy of the text's BusInformation element.
    static CComPtr<IXMLDOMNode> ClonedNodeOf(const std::wstring& text);

private:
    bool m_modified = true;
};
