// CLayoutBuilder: the layouts of the UI layout file by ProgID, and the edit control of one
// parameter on a method page.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>

class CParameterBase;
class CUILayoutDescriptionWriter;
class CVirtualMemory;

class ILayoutBuilder {
public:
    virtual ~ILayoutBuilder() = default;
    // Loads (and validates) the layout file; any failure leaves as CBaseException.
    virtual void Initialize(const std::wstring& path) = 0;
    // The file's UILayoutDescription for the ProgID, else the one without progId, translated;
    // "<UILayoutDescription />" when there is none.
    virtual std::wstring GetLayoutDescription(const std::wstring& progId) = 0;
    virtual void SetVirtualMemory(CVirtualMemory* store) = 0;
};

// Lives on the frame's apartment thread; a builder made only for BuildParameterControl lives on
// the thread of the method page it writes.
class CLayoutBuilder : public ILayoutBuilder {
public:
    CLayoutBuilder() = default;

    void Initialize(const std::wstring& path) override;
    std::wstring GetLayoutDescription(const std::wstring& progId) override;
    void SetVirtualMemory(CVirtualMemory* store) override { m_pStore = store; }

    // Adds the edit control of a value parameter to the writer's current view; nothing for other
    // kinds or for types without an edit control. An empty label takes the parameter's label text.
    void BuildParameterControl(const std::wstring& label, CParameterBase* parameter,
                               CUILayoutDescriptionWriter& writer, ULONG controlId);

private:
    CComPtr<IXMLDOMDocument2> m_document;
    std::wstring m_translatedLayout;
    std::wstring m_selectedLayout;
    CVirtualMemory* m_pStore = nullptr;
};
