#include "dtmbase/documents/BusInformation.h"

#include "common/ExceptionGuards.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XmlEscape.h"

void CBusInformation::ReadFromXML(const std::wstring& text) {
    try {
        Parse(text);
        m_modified = false;
    }
    DTM_CATCH_AND_CONVERT(L"CBusInformation::ReadFromXML")
}

CComPtr<IXMLDOMDocument2> CBusInformation::LoadText(const std::wstring& text) {
    return GetXMLLoader().LoadFromString(text, false, GetNullNamespaceManager());
}

std::wstring
CBusInformation::WriteElement(const std::wstring& element,
                              const std::vector<std::pair<std::wstring, std::wstring>>& attributes,
                              const std::wstring& readAccess, const std::wstring& writeAccess) {
    std::wstring xml = L"<BusInformation xmlns='x-schema:DTMParameterSchema.xml' "
                       L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >\n<" +
                       element + L" ";
    auto add = [&xml](const std::wstring& name, const std::wstring& value) {
        xml += name + L"='" + EscapeXmlText(value) + L"' ";
    };
    for (const auto& [name, value] : attributes)
        add(name, value);
    if (!readAccess.empty())
        add(L"fdt:readAccess", readAccess);
    if (!writeAccess.empty())
        add(L"fdt:writeAccess", writeAccess);
    return xml + L"/>\n</BusInformation>";
}

CComPtr<IXMLDOMNode> CBusInformation::ClonedNodeOf(const std::wstring& text) {
    CComPtr<IXMLDOMDocument2> document = LoadText(text);
    CComPtr<IXMLDOMNode> element = xmlcom::SelectSingleNode(document, L"//BusInformation");
    if (!element)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMNode> copy;
    xmlcom::Check(element->cloneNode(VARIANT_TRUE, &copy), element.p);
    return copy;
}
