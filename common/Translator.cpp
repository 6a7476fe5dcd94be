#include "common/Translator.h"

#include "common/BaseException.h"
#include "common/Services.h"
#include "common/XMLComHelpers.h"

using xmlcom::Check;

void CTranslator::TranslateAttributeValues(IXMLDOMNode* node) {
    if (!node)
        throw CBaseException(DTM_LOCATION(L"CTranslator::TranslateAttributeValues"), ERR_INVALID_ARGUMENT,
                             L"");
    CComPtr<IXMLDOMNodeList> attributes;
    CComBSTR query(L"//@*");
    Check(node->selectNodes(query, &attributes), node);
    long count = 0;
    if (attributes)
        Check(attributes->get_length(&count), attributes.p);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> attribute;
        Check(attributes->get_item(i, &attribute), attributes.p);
        if (!attribute)
            continue;
        const std::wstring value = xmlcom::NodeValueText(attribute);
        if (value.size() < 2 || value.front() != L'{' || value.back() != L'}')
            continue;
        const std::wstring text = GetLanguageSupport().GetText(value.substr(1, value.size() - 2));
        Check(attribute->put_nodeValue(CComVariant(text)), attribute.p);
    }
}
