// The small operations the framework and the applications repeat: XML documents and the values
// of nodes picked by XPath, the module's folder, registry texts, decimal numbers and rounding.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/win32/Registry.h"
#include "platform/xml/XmlDom.h"

#include <functional>
#include <string>

// Stateless; any thread that has initialised COM, the documents on their creating thread. DOM
// failures leave as _com_error.
class CGlobalUtilities {
public:
    CGlobalUtilities() = delete;

    // A DOMDocument30 without validation or external resolution, so nothing is fetched; null when
    // the document cannot be created or the text is not a well-formed document.
    static CComPtr<IXMLDOMDocument2> LoadXmlDocument(const std::wstring& xml);
    static CComPtr<IXMLDOMDocument2> LoadXmlFile(const std::wstring& pathOrUrl);

    // The value of the first node the XPath selects below node, or the default when it selects
    // none. A node without a value (an element) fails; a null node fails with E_POINTER.
    static std::wstring GetNodeValue(IXMLDOMNode* node, const std::wstring& xpath,
                                     const std::wstring& defaultValue);
    // False when the XPath selects nothing; a null node fails with E_POINTER.
    static bool SetNodeValue(IXMLDOMNode* node, const std::wstring& xpath, const std::wstring& value);
    // Sets the attribute of the first element the XPath selects (an empty XPath: node itself),
    // adding it when missing. False for a null node or when nothing is selected.
    static bool SetAttribute(IXMLDOMNode* node, const std::wstring& xpath, const std::wstring& name,
                             const std::wstring& value);
    // Each node the XPath selects below context, in document order; a null context fails with
    // E_POINTER.
    static void ForEachNode(IXMLDOMNode* context, const std::wstring& xpath,
                            const std::function<void(IXMLDOMNode*)>& visit);
    // Replaces the children of target by deep copies of the children of source, in order.
    static void CopyChildNodes(IXMLDOMNode* target, IXMLDOMNode* source);

    // The folder of the module's file with its trailing separator; "" when it cannot be found.
    static std::wstring GetModuleDirectory(HMODULE module);
    // The text of the value, up to 255 characters; "" for every failure.
    static std::wstring ReadRegistryString(HKEY root, const std::wstring& subKey,
                                           const std::wstring& valueName);

    // The leading decimal number without any check: "12abc" is 12, "abc" 0; beyond 32 bits the
    // largest value, as the 32-bit C library gives it.
    static ULONG ToULong(const std::wstring& text);
    static std::wstring ToString(ULONG value);
    // Half away from zero at that many decimals (negative: tens, hundreds...): (0.125, 2) 0.13.
    static double Round(double value, int digits);
};
