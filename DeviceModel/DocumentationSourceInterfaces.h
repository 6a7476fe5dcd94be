// What the documentation service reads of the device type and the DTM's function list, and the
// builder it writes its documents with.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <memory>
#include <string>

// The version information of the DTM's device type. Any thread; a failure (a device type without
// element or name) passes to the caller.
class IDeviceTypeVersion {
public:
    virtual ~IDeviceTypeVersion() = default;
    virtual std::wstring GetVerInfo_Name() = 0;
    virtual std::wstring GetVerInfo_Vendor() = 0;
    virtual std::wstring GetVerInfo_Version() = 0;
    virtual std::wstring GetVerInfo_Date(LONG flag) = 0;
};

// The DTM's functions: which exist and may be printed, their function calls and user interfaces.
class IFunctionCatalog {
public:
    virtual ~IFunctionCatalog() = default;
    // Throws CBaseException 530 unless the function exists and is printable (printable set) or
    // enabled (printable clear).
    virtual void CheckFunctionAvailable(LONG functionId, bool printable) = 0;
    // The FDTFunctionCall document text of the function; with check, CheckFunctionAvailable first.
    virtual std::wstring GetFunctionCall(LONG functionId, bool check) = 0;
    // The ProgID of the function's user interface; throws 530 when it has none.
    virtual std::wstring FindActiveXProgId(const std::wstring& functionCall) = 0;
};

// Builds one FDT documentation document: a title, the DTM's version information and nested lists
// of documented variables. One builder serves one caller on one thread. A list opened by
// PushVariableList takes every following variable and list until the matching PopVariableList;
// AddUnit, AddRange and SetStatusFlag act on the variable added last, until the next push or pop.
// An operation without its document, list or variable fails with CBaseException 528; loader and
// DOM failures pass on.
class IDocumentationBuilder {
public:
    virtual ~IDocumentationBuilder() = default;
    // A new document replaces an earlier one; the root list becomes the current list.
    virtual void CreateDocument(const std::wstring& title, const std::wstring& name,
                                const std::wstring& vendor, const std::wstring& version,
                                const std::wstring& date, const std::wstring& rootListName) = 0;
    virtual CComPtr<IXMLDOMDocument2> GetDocument() const = 0;
    // The new list stands after the nested lists already there and before the variables.
    virtual void PushVariableList(const std::wstring& name) = 0;
    // Back to the enclosing list; the root list stays current.
    virtual void PopVariableList() = 0;
    // Status flag 0 writes none, 1 to 4 their names, anything else an empty flag.
    virtual void AddDocumentVariable(const std::wstring& name, const std::wstring& display,
                                     int statusFlag) = 0;
    virtual void SetStatusFlag(int statusFlag) = 0;
    // Nothing for an empty text; the unit is the variable's first child.
    virtual void AddUnit(const std::wstring& unit) = 0;
    // Nothing when both bounds are empty; a new range stands right after the unit.
    virtual void AddRange(const std::wstring& lower, const std::wstring& upper) = 0;
    // "" before CreateDocument.
    virtual std::wstring GetXML() const = 0;
};

// Makes a new builder for each documentation request; stateless, any thread.
class IDocumentationBuilderFactory {
public:
    virtual ~IDocumentationBuilderFactory() = default;
    virtual std::unique_ptr<IDocumentationBuilder> CreateDocumentationBuilder() = 0;
};
