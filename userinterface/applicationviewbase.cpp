#include "userinterface/applicationviewbase.h"

namespace view_detail {

int ViewStateOf(int worstControlState) {
    switch (worstControlState) {
    case 1: // modified
        return 3;
    case 2: // refreshing
        return 2;
    case 3: // not available
        return 1;
    case 4: // invalid
        return 4;
    default:
        return 0;
    }
}

std::map<std::wstring, CComPtr<IXMLDOMNode>> ControlDataByTag(IXMLDOMDocument2* document) {
    std::map<std::wstring, CComPtr<IXMLDOMNode>> byTag;
    CComPtr<IXMLDOMNodeList> nodes;
    if (FAILED(document->selectNodes(CComBSTR(L"//ControlData[@tag]"), &nodes)) || !nodes)
        return byTag;
    for (CComPtr<IXMLDOMNode> node; nodes->nextNode(&node) == S_OK && node; node.Release()) {
        CComPtr<IXMLDOMNode> tag;
        if (FAILED(node->selectSingleNode(CComBSTR(L"@tag"), &tag)) || !tag)
            continue;
        CComVariant value;
        if (FAILED(tag->get_nodeValue(&value)) || value.vt != VT_BSTR)
            continue;
        std::wstring text = value.bstrVal ? value.bstrVal : L"";
        // A quoted query could not hold such a tag: it selects nothing.
        if (text.find(L'\'') != std::wstring::npos)
            continue;
        byTag.try_emplace(std::move(text), node);
    }
    return byTag;
}

std::wstring ControlListOf(ULONG viewId, const std::vector<std::wstring>& tags) {
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(L"<ListOfControls/>");
    if (!document)
        return {};
    CComPtr<IXMLDOMElement> root;
    xmlcom::Check(document->get_documentElement(&root), document.p);
    xmlcom::Check(root->setAttribute(CComBSTR(L"id"), CComVariant(std::to_wstring(viewId).c_str())), root.p);
    for (const std::wstring& tag : tags) {
        CComPtr<IXMLDOMElement> control;
        xmlcom::Check(document->createElement(CComBSTR(L"Control"), &control), document.p);
        xmlcom::Check(control->setAttribute(CComBSTR(L"tag"), CComVariant(tag.c_str())), control.p);
        CComPtr<IXMLDOMNode> appended;
        xmlcom::Check(root->appendChild(control, &appended), root.p);
    }
    // The element alone: the document would add a line break.
    CComBSTR xml;
    xmlcom::Check(root->get_xml(&xml), root.p);
    return xml.str();
}

DWORD ToolTipStyle() {
    const std::wstring version = CGlobalUtilities::ReadRegistryString(
        HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Internet Explorer", L"Version");
    ULONG major = 0;
    if (!version.empty()) {
        try {
            major = CConversions::to_ulong(version.substr(0, version.find(L'.')));
        } catch (const std::exception&) {
            major = 0; // an unreadable version: plain tips
        }
    }
    return major >= 5 ? TTS_BALLOON : 0;
}

void RequestHelp(IUIController* controller, ULONG viewId, LPARAM helpInfo) {
    const auto* info = reinterpret_cast<const HELPINFO*>(helpInfo);
    if (controller)
        controller->OnHelpRequest(static_cast<int>(viewId), info ? static_cast<int>(info->dwContextId) : 0);
}

} // namespace view_detail
