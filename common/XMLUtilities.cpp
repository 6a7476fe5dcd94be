#include "common/XMLUtilities.h"

#include "common/BaseException.h"
#include "common/XMLComHelpers.h"

namespace {

using xmlcom::Check;

CComPtr<IXMLDOMNode> SelectTarget(IXMLDOMNode* node, const std::wstring& query) {
    if (query.empty())
        return node;
    return xmlcom::SelectSingleNode(node, query);
}

CComPtr<IXMLDOMNode> ParentOf(IXMLDOMNode* node) {
    CComPtr<IXMLDOMNode> parent;
    Check(node->get_parentNode(&parent), node);
    return parent;
}

CComPtr<IXMLDOMNamedNodeMap> AttributesOf(IXMLDOMNode* node) {
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    Check(node->get_attributes(&attributes), node);
    return attributes;
}

// The owner document; a document is its own.
CComPtr<IXMLDOMDocument> OwnerDocumentOf(IXMLDOMNode* node) {
    CComPtr<IXMLDOMDocument> document;
    Check(node->get_ownerDocument(&document), node);
    if (!document)
        node->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(&document));
    return document;
}

CComPtr<IXMLDOMAttribute> CreateAttribute(IXMLDOMDocument* document, const std::wstring& name,
                                          const VARIANT& value) {
    CComPtr<IXMLDOMAttribute> attribute;
    CComBSTR attributeName(name);
    Check(document->createAttribute(attributeName, &attribute), document);
    if (!attribute)
        xmlcom::ThrowPointer();
    Check(attribute->put_value(value), attribute.p);
    return attribute;
}

void AddAttribute(IXMLDOMNode* target, IXMLDOMAttribute* attribute) {
    CComPtr<IXMLDOMNamedNodeMap> attributes = AttributesOf(target);
    if (!attributes)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMNode> added;
    Check(attributes->setNamedItem(attribute, &added), attributes.p);
}

CComPtr<IXMLDOMNode> AppendChild(IXMLDOMNode* parent, IXMLDOMNode* child) {
    CComPtr<IXMLDOMNode> appended;
    Check(parent->appendChild(child, &appended), parent);
    return appended;
}

void InsertBefore(IXMLDOMNode* parent, IXMLDOMNode* child, IXMLDOMNode* before) {
    CComVariant reference(static_cast<IUnknown*>(before));
    CComPtr<IXMLDOMNode> inserted;
    Check(parent->insertBefore(child, reference, &inserted), parent);
}

// Inserts the child before the first child of parent whose full or local name is (named) or is
// not (!named) one of names; appends it when there is none.
void InsertBeforeFirst(IXMLDOMNode* parent, IXMLDOMNode* child, const std::vector<std::wstring>& names,
                       bool named) {
    if (!parent)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMNode> current;
    Check(parent->get_firstChild(&current), parent);
    while (current) {
        const std::wstring fullName = xmlcom::NodeName(current);
        const std::wstring localName = xmlcom::BaseName(current);
        bool listed = false;
        for (const std::wstring& name : names)
            listed = listed || fullName == name || localName == name;
        if (listed == named) {
            InsertBefore(parent, child, current);
            return;
        }
        CComPtr<IXMLDOMNode> next;
        Check(current->get_nextSibling(&next), current.p);
        current = next;
    }
    AppendChild(parent, child);
}

} // namespace

std::wstring CXMLUtilities::GetNodeValue(IXMLDOMNode* node, const std::wstring& query, bool mandatory) {
    if (!node)
        throw CBaseException(DTM_LOCATION(L"CXMLUtilities::GetNodeValue"), ERR_INVALID_ARGUMENT, L"");
    CComPtr<IXMLDOMNode> selected = xmlcom::SelectSingleNode(node, query);
    if (!selected) {
        if (mandatory)
            throw CBaseException(DTM_LOCATION(L"CXMLUtilities::GetNodeValue"), ERR_INVALID_XPATH, query);
        return L"";
    }
    return xmlcom::NodeValueText(selected);
}

CComVariant CXMLUtilities::GetNodeValueVariant(IXMLDOMNode* node, const std::wstring& query, bool mandatory) {
    if (!node)
        throw CBaseException(DTM_LOCATION(L"CXMLUtilities::GetNodeValueVariant"), ERR_INVALID_ARGUMENT, L"");
    CComPtr<IXMLDOMNode> selected = xmlcom::SelectSingleNode(node, query);
    if (!selected) {
        if (mandatory)
            throw CBaseException(DTM_LOCATION(L"CXMLUtilities::GetNodeValueVariant"), ERR_INVALID_XPATH,
                                 query);
        return CComVariant(L"");
    }
    return xmlcom::NodeValue(selected);
}

std::wstring CXMLUtilities::GetAttributeValue(IXMLDOMNode* node, const std::wstring& query,
                                              const std::wstring& attributeName, bool mandatory) {
    if (!node)
        throw CBaseException(DTM_LOCATION(L"CXMLUtilities::GetAttributeValue"), ERR_INVALID_ARGUMENT, L"");
    CComPtr<IXMLDOMNode> target = SelectTarget(node, query);
    if (target && xmlcom::NodeType(target) != NODE_ELEMENT)
        target = nullptr;
    if (!target) {
        if (mandatory)
            throw CBaseException(DTM_LOCATION(L"CXMLUtilities::GetAttributeValue"), ERR_INVALID_XPATH, query);
        return L"";
    }
    CComPtr<IXMLDOMNamedNodeMap> attributes = AttributesOf(target);
    for (long i = 0; attributes; ++i) {
        long count = 0;
        Check(attributes->get_length(&count), attributes.p);
        if (i >= count)
            break;
        CComPtr<IXMLDOMNode> attribute;
        Check(attributes->get_item(i, &attribute), attributes.p);
        if (!attribute)
            continue;
        if (xmlcom::BaseName(attribute) == attributeName || xmlcom::NodeName(attribute) == attributeName)
            return xmlcom::NodeValueText(attribute);
    }
    if (mandatory)
        throw CBaseException(DTM_LOCATION(L"CXMLUtilities::GetAttributeValue"), ERR_MISSING_XML_ATTRIBUTE,
                             attributeName);
    return L"";
}

void CXMLUtilities::SetAttributeValue(IXMLDOMNode* node, const std::wstring& query,
                                      const std::wstring& attributeName, const std::wstring& value) {
    if (!node)
        throw CBaseException(DTM_LOCATION(L"CXMLUtilities::SetAttributeValue"), ERR_INVALID_ARGUMENT, L"");
    CComPtr<IXMLDOMDocument> document = OwnerDocumentOf(node);
    CComPtr<IXMLDOMNode> target = SelectTarget(node, query);
    if (!target)
        return;
    CComVariant text(value);
    if (CComPtr<IXMLDOMNode> present = xmlcom::SelectSingleNode(target, L"./@" + attributeName)) {
        Check(present->put_nodeValue(text), present.p);
        return;
    }
    if (!document)
        xmlcom::ThrowPointer();
    AddAttribute(target, CreateAttribute(document, attributeName, text));
}

void CXMLUtilities::SetNodeValue(IXMLDOMNode* node, const std::wstring& query, const std::wstring& value) {
    if (!node)
        return;
    if (CComPtr<IXMLDOMNode> selected = xmlcom::SelectSingleNode(node, query))
        Check(selected->put_nodeValue(CComVariant(value)), selected.p);
}

void CXMLUtilities::RemoveXMLAttribute(IXMLDOMNode* node, const std::wstring& name) {
    CComQIPtr<IXMLDOMElement> element(node);
    CComBSTR attributeName(name);
    if (!element || FAILED(element->removeAttribute(attributeName)))
        throw CBaseException(DTM_LOCATION(L"CXMLUtilities::RemoveXMLAttribute"), ERR_INVALID_ARGUMENT, L"");
}

void CXMLUtilities::RemoveXMLElement(IXMLDOMNode* node) {
    CComPtr<IXMLDOMNode> parent = node ? ParentOf(node) : nullptr;
    CComPtr<IXMLDOMNode> removed;
    if (!parent || FAILED(parent->removeChild(node, &removed)) || !removed)
        throw CBaseException(DTM_LOCATION(L"CXMLUtilities::RemoveXMLElement"), ERR_INVALID_ARGUMENT, L"");
}

void CXMLUtilities::ReplaceXMLElement(IXMLDOMNode* oldNode, IXMLDOMNode* newNode) {
    CComPtr<IXMLDOMNode> parent = oldNode && newNode ? ParentOf(oldNode) : nullptr;
    CComPtr<IXMLDOMNode> replaced;
    if (!parent || FAILED(parent->replaceChild(newNode, oldNode, &replaced)) || !replaced)
        throw CBaseException(DTM_LOCATION(L"CXMLUtilities::ReplaceXMLElement"), ERR_INVALID_ARGUMENT, L"");
}

CComPtr<IXMLDOMElement> CXMLUtilities::CloneNode(IXMLDOMNode* source, const std::wstring& newName) {
    if (!source)
        throw CBaseException(DTM_LOCATION(L"CXMLUtilities::CloneNode"), ERR_INVALID_ARGUMENT, L"");
    const std::wstring name = newName.empty() ? xmlcom::NodeName(source) : newName;
    CComBSTR namespaceUri;
    Check(source->get_namespaceURI(&namespaceUri), source);
    CComPtr<IXMLDOMDocument> document;
    Check(source->get_ownerDocument(&document), source);
    if (!document)
        xmlcom::ThrowPointer();

    CComPtr<IXMLDOMNode> created;
    CComBSTR elementName(name);
    document->createNode(CComVariant(static_cast<int>(NODE_ELEMENT)), elementName, namespaceUri, &created);
    CComQIPtr<IXMLDOMElement> element(created.p);
    if (!element)
        throw CBaseException(DTM_LOCATION(L"CXMLUtilities::CloneNode"), ERR_UNKNOWN_ERROR,
                             L"Fail to create new XML node.");

    if (CComPtr<IXMLDOMNamedNodeMap> attributes = AttributesOf(source)) {
        long count = 0;
        Check(attributes->get_length(&count), attributes.p);
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> attribute;
            Check(attributes->get_item(i, &attribute), attributes.p);
            if (attribute)
                AddAttribute(element, CreateAttribute(document, xmlcom::NodeName(attribute),
                                                      xmlcom::NodeValue(attribute)));
        }
    }

    CComPtr<IXMLDOMNodeList> children;
    Check(source->get_childNodes(&children), source);
    if (!children)
        return element;
    Check(children->reset(), children.p);
    long length = 0;
    Check(children->get_length(&length), children.p);
    if (length <= 0)
        return element;
    for (;;) {
        CComPtr<IXMLDOMNode> child;
        Check(children->nextNode(&child), children.p);
        if (!child)
            break;
        if (xmlcom::NodeType(child) == NODE_ELEMENT) {
            AppendChild(element, CloneNode(child, L""));
        } else {
            // Text, comments and processing instructions cannot be recreated as elements; they are
            // carried over as they are.
            CComPtr<IXMLDOMNode> copy;
            Check(child->cloneNode(VARIANT_TRUE, &copy), child.p);
            AppendChild(element, copy);
        }
    }
    return element;
}

void CXMLUtilities::InsertNode(IXMLDOMNode* parent, IXMLDOMNode* node, bool clone, bool asFirstChild) {
    if (!parent)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMNode> inserted = node;
    if (clone && node) {
        inserted = nullptr;
        Check(node->cloneNode(VARIANT_TRUE, &inserted), node);
    }
    CComPtr<IXMLDOMNode> first;
    Check(parent->get_firstChild(&first), parent);
    if (!first || !asFirstChild)
        AppendChild(parent, inserted);
    else
        InsertBefore(parent, inserted, first);
}

void CXMLUtilities::InsertNodeAt(IXMLDOMNode* root, const std::wstring& query, IXMLDOMNode* node, bool clone,
                                 bool asFirstChild) {
    if (!root)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMNode> parent = xmlcom::SelectSingleNode(root, query);
    if (!parent)
        xmlcom::ThrowPointer();
    InsertNode(parent, node, clone, asFirstChild);
}

void CXMLUtilities::InsertChildInOrder(IXMLDOMNode* parent, IXMLDOMNode* child,
                                       const std::vector<std::wstring>& names) {
    InsertBeforeFirst(parent, child, names, true);
}

void CXMLUtilities::InsertChildAfterLeading(IXMLDOMNode* parent, IXMLDOMNode* child,
                                            const std::vector<std::wstring>& leadingNames) {
    InsertBeforeFirst(parent, child, leadingNames, false);
}
