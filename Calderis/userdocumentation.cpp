#include "Calderis/userdocumentation.h"

#include "common/Conversions.h"
#include "common/XMLComHelpers.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComUtil.h"
#include "userinterface/globalutilities.h"

namespace {
constexpr const wchar_t* kTemplate =
    L"<UserDocumentation functionId='0'><DocumentationData/></UserDocumentation>";
} // namespace

void CUserDocumentation::SetDocumentation(LONG functionId, const std::wstring& text) {
    m_functionId = functionId;
    m_text = text;
    m_set = true;
}

std::wstring CUserDocumentation::GetXML() const {
    if (!m_set)
        return kTemplate;
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(kTemplate);
    if (!document)
        _com_issue_error(E_FAIL);
    CGlobalUtilities::SetNodeValue(document, L"//UserDocumentation/@functionId",
                                   CConversions::to_string(static_cast<long>(m_functionId)));
    CComPtr<IXMLDOMNode> data = xmlcom::SelectSingleNode(document, L"//UserDocumentation/DocumentationData");
    if (!data)
        _com_issue_error(E_FAIL);
    xmlcom::Check(data->put_text(CComBSTR(m_text.c_str())), data.p);
    CComBSTR xml;
    xmlcom::Check(document->get_xml(&xml), document.p);
    return com::BstrText(xml);
}
