#include "common/StringObject.h"

#include "common/AutoLock.h"
#include "common/XMLLoader.h"
#include "common/XmlEscape.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

namespace {

// The text of the first "StringObject" element, or nothing when the text is no such document.
bool TextOfStringObject(const std::wstring& text, std::wstring& value) {
    CComPtr<IXMLDOMDocument2> document;
    try {
        document = GetXMLLoader().LoadFromString(text, false, GetNullNamespaceManager());
    } catch (...) {
        // Not XML (526) or no document to be had: the text stands for itself.
        return false;
    }
    CComPtr<IXMLDOMNode> node;
    CComBSTR query(L"//StringObject");
    if (!document || document->selectSingleNode(query, &node) != S_OK || !node)
        return false;
    CComBSTR content;
    if (FAILED(node->get_text(&content)))
        return false;
    value = content.str();
    return true;
}

} // namespace

void CStringObject::ReadFromXML(const std::wstring& text) {
    std::wstring value;
    if (!TextOfStringObject(text, value))
        value = text;
    CAutoLock lock(m_lock);
    m_value = std::move(value);
    m_modified = false;
}

std::wstring CStringObject::WriteToXML() {
    std::wstring value = GetValue();
    std::wstring inner;
    if (value.find(L"StringObject") != std::wstring::npos && TextOfStringObject(value, inner))
        return L"<StringObject>" + EscapeXmlText(value) + L"</StringObject>";
    return value;
}

bool CStringObject::IsDirty() {
    CAutoLock lock(m_lock);
    return m_modified;
}

void CStringObject::ClearDirty() {
    CAutoLock lock(m_lock);
    m_modified = false;
}

std::wstring CStringObject::GetValue() const {
    CAutoLock lock(m_lock);
    return m_value;
}

bool CStringObject::SetValue(const std::wstring& value) {
    CAutoLock lock(m_lock);
    if (value == m_value)
        return false;
    m_value = value;
    m_modified = true;
    return true;
}
