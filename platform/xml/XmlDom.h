// The XML DOM interfaces (documents, nodes, node lists, named node maps, parse errors, schema
// collections) with their documented identifiers, and the built-in classes that implement them.
//
// Counts and indexes are `long`, as the interfaces declare them. Methods return HRESULTs and never
// throw. Where a lookup finds nothing (selectSingleNode, getNamedItem, getAttribute, firstChild of a
// leaf ...) the result is S_FALSE with a null (or VT_NULL) out value.
//
// Threading: a document and its nodes belong to the thread that created the document; they are
// not locked. Schema collections and the query cache may be used from any thread.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

enum tagDOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};
using DOMNodeType = tagDOMNodeType;

struct IXMLDOMNode;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMDocument;
struct IXMLDOMElement;
struct IXMLDOMAttribute;
struct IXMLDOMText;
struct IXMLDOMComment;
struct IXMLDOMCDATASection;
struct IXMLDOMProcessingInstruction;
struct IXMLDOMDocumentFragment;
struct IXMLDOMEntityReference;
struct IXMLDOMDocumentType;
struct IXMLDOMImplementation;
struct IXMLDOMParseError;
struct IXMLDOMSchemaCollection;

struct IXMLDOMImplementation : IDispatch {
    virtual HRESULT hasFeature(BSTR feature, BSTR version, VARIANT_BOOL* hasFeature) = 0;
};
DTM_INTERFACE_IID(IXMLDOMImplementation, "{2933BF8F-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMNode : IDispatch {
    virtual HRESULT get_nodeName(BSTR* name) = 0;
    virtual HRESULT get_nodeValue(VARIANT* value) = 0;
    virtual HRESULT put_nodeValue(VARIANT value) = 0;
    virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
    virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
    virtual HRESULT get_childNodes(IXMLDOMNodeList** childList) = 0;
    virtual HRESULT get_firstChild(IXMLDOMNode** firstChild) = 0;
    virtual HRESULT get_lastChild(IXMLDOMNode** lastChild) = 0;
    virtual HRESULT get_previousSibling(IXMLDOMNode** previousSibling) = 0;
    virtual HRESULT get_nextSibling(IXMLDOMNode** nextSibling) = 0;
    virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributeMap) = 0;
    virtual HRESULT insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild) = 0;
    virtual HRESULT replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild) = 0;
    virtual HRESULT removeChild(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) = 0;
    virtual HRESULT appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) = 0;
    virtual HRESULT hasChildNodes(VARIANT_BOOL* hasChild) = 0;
    virtual HRESULT get_ownerDocument(IXMLDOMDocument** document) = 0;
    virtual HRESULT cloneNode(VARIANT_BOOL deep, IXMLDOMNode** cloneRoot) = 0;
    virtual HRESULT get_nodeTypeString(BSTR* nodeType) = 0;
    virtual HRESULT get_text(BSTR* text) = 0;
    virtual HRESULT put_text(BSTR text) = 0;
    virtual HRESULT get_specified(VARIANT_BOOL* isSpecified) = 0;
    virtual HRESULT get_definition(IXMLDOMNode** definitionNode) = 0;
    virtual HRESULT get_nodeTypedValue(VARIANT* typedValue) = 0;
    virtual HRESULT put_nodeTypedValue(VARIANT typedValue) = 0;
    virtual HRESULT get_dataType(VARIANT* dataTypeName) = 0;
    virtual HRESULT put_dataType(BSTR dataTypeName) = 0;
    virtual HRESULT get_xml(BSTR* xmlString) = 0;
    virtual HRESULT transformNode(IXMLDOMNode* stylesheet, BSTR* xmlString) = 0;
    virtual HRESULT selectNodes(BSTR queryString, IXMLDOMNodeList** resultList) = 0;
    virtual HRESULT selectSingleNode(BSTR queryString, IXMLDOMNode** resultNode) = 0;
    virtual HRESULT get_parsed(VARIANT_BOOL* isParsed) = 0;
    virtual HRESULT get_namespaceURI(BSTR* namespaceURI) = 0;
    virtual HRESULT get_prefix(BSTR* prefixString) = 0;
    virtual HRESULT get_baseName(BSTR* nameString) = 0;
    virtual HRESULT transformNodeToObject(IXMLDOMNode* stylesheet, VARIANT outputObject) = 0;
};
DTM_INTERFACE_IID(IXMLDOMNode, "{2933BF80-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMNodeList : IDispatch {
    virtual HRESULT get_item(long index, IXMLDOMNode** listItem) = 0;
    virtual HRESULT get_length(long* listLength) = 0;
    virtual HRESULT nextNode(IXMLDOMNode** nextItem) = 0;
    virtual HRESULT reset() = 0;
    virtual HRESULT get__newEnum(IUnknown** ppUnk) = 0;
};
DTM_INTERFACE_IID(IXMLDOMNodeList, "{2933BF82-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMNamedNodeMap : IDispatch {
    virtual HRESULT getNamedItem(BSTR name, IXMLDOMNode** namedItem) = 0;
    virtual HRESULT setNamedItem(IXMLDOMNode* newItem, IXMLDOMNode** nameItem) = 0;
    virtual HRESULT removeNamedItem(BSTR name, IXMLDOMNode** namedItem) = 0;
    virtual HRESULT get_item(long index, IXMLDOMNode** listItem) = 0;
    virtual HRESULT get_length(long* listLength) = 0;
    virtual HRESULT getQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** qualifiedItem) = 0;
    virtual HRESULT removeQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** qualifiedItem) = 0;
    virtual HRESULT nextNode(IXMLDOMNode** nextItem) = 0;
    virtual HRESULT reset() = 0;
    virtual HRESULT get__newEnum(IUnknown** ppUnk) = 0;
};
DTM_INTERFACE_IID(IXMLDOMNamedNodeMap, "{2933BF83-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMCharacterData : IXMLDOMNode {
    virtual HRESULT get_data(BSTR* data) = 0;
    virtual HRESULT put_data(BSTR data) = 0;
    virtual HRESULT get_length(long* dataLength) = 0;
    virtual HRESULT substringData(long offset, long count, BSTR* data) = 0;
    virtual HRESULT appendData(BSTR data) = 0;
    virtual HRESULT insertData(long offset, BSTR data) = 0;
    virtual HRESULT deleteData(long offset, long count) = 0;
    virtual HRESULT replaceData(long offset, long count, BSTR data) = 0;
};
DTM_INTERFACE_IID(IXMLDOMCharacterData, "{2933BF84-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMAttribute : IXMLDOMNode {
    virtual HRESULT get_name(BSTR* attributeName) = 0;
    virtual HRESULT get_value(VARIANT* attributeValue) = 0;
    virtual HRESULT put_value(VARIANT attributeValue) = 0;
};
DTM_INTERFACE_IID(IXMLDOMAttribute, "{2933BF85-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMElement : IXMLDOMNode {
    virtual HRESULT get_tagName(BSTR* tagName) = 0;
    virtual HRESULT getAttribute(BSTR name, VARIANT* value) = 0;
    virtual HRESULT setAttribute(BSTR name, VARIANT value) = 0;
    virtual HRESULT removeAttribute(BSTR name) = 0;
    virtual HRESULT getAttributeNode(BSTR name, IXMLDOMAttribute** attributeNode) = 0;
    virtual HRESULT setAttributeNode(IXMLDOMAttribute* DOMAttribute, IXMLDOMAttribute** attributeNode) = 0;
    virtual HRESULT removeAttributeNode(IXMLDOMAttribute* DOMAttribute, IXMLDOMAttribute** attributeNode) = 0;
    virtual HRESULT getElementsByTagName(BSTR tagName, IXMLDOMNodeList** resultList) = 0;
    virtual HRESULT normalize() = 0;
};
DTM_INTERFACE_IID(IXMLDOMElement, "{2933BF86-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMText : IXMLDOMCharacterData {
    virtual HRESULT splitText(long offset, IXMLDOMText** rightHandTextNode) = 0;
};
DTM_INTERFACE_IID(IXMLDOMText, "{2933BF87-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMComment : IXMLDOMCharacterData {};
DTM_INTERFACE_IID(IXMLDOMComment, "{2933BF88-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMProcessingInstruction : IXMLDOMNode {
    virtual HRESULT get_target(BSTR* name) = 0;
    virtual HRESULT get_data(BSTR* value) = 0;
    virtual HRESULT put_data(BSTR value) = 0;
};
DTM_INTERFACE_IID(IXMLDOMProcessingInstruction, "{2933BF89-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMCDATASection : IXMLDOMText {};
DTM_INTERFACE_IID(IXMLDOMCDATASection, "{2933BF8A-7B36-11D2-B20E-00C04F983E60}");

// Declared for the shape of the document interface; this DOM drops document types, fragments and
// entity references are not created.
struct IXMLDOMDocumentType : IXMLDOMNode {
    virtual HRESULT get_name(BSTR* rootName) = 0;
    virtual HRESULT get_entities(IXMLDOMNamedNodeMap** entityMap) = 0;
    virtual HRESULT get_notations(IXMLDOMNamedNodeMap** notationMap) = 0;
};
DTM_INTERFACE_IID(IXMLDOMDocumentType, "{2933BF8B-7B36-11D2-B20E-00C04F983E60}");
struct IXMLDOMEntityReference : IXMLDOMNode {};
DTM_INTERFACE_IID(IXMLDOMEntityReference, "{2933BF8E-7B36-11D2-B20E-00C04F983E60}");
struct IXMLDOMDocumentFragment : IXMLDOMNode {};
DTM_INTERFACE_IID(IXMLDOMDocumentFragment, "{3EFAA413-272F-11D2-836F-0000F87A7782}");

struct IXMLDOMParseError : IDispatch {
    virtual HRESULT get_errorCode(long* errorCode) = 0;
    virtual HRESULT get_url(BSTR* urlString) = 0;
    virtual HRESULT get_reason(BSTR* reasonString) = 0;
    virtual HRESULT get_srcText(BSTR* sourceString) = 0;
    virtual HRESULT get_line(long* lineNumber) = 0;
    virtual HRESULT get_linepos(long* linePosition) = 0;
    virtual HRESULT get_filepos(long* filePosition) = 0;
};
DTM_INTERFACE_IID(IXMLDOMParseError, "{3EFAA426-272F-11D2-836F-0000F87A7782}");

struct IXMLDOMDocument : IXMLDOMNode {
    virtual HRESULT get_doctype(IXMLDOMDocumentType** documentType) = 0;
    virtual HRESULT get_implementation(IXMLDOMImplementation** impl) = 0;
    virtual HRESULT get_documentElement(IXMLDOMElement** DOMElement) = 0;
    virtual HRESULT putref_documentElement(IXMLDOMElement* DOMElement) = 0;
    virtual HRESULT createElement(BSTR tagName, IXMLDOMElement** element) = 0;
    virtual HRESULT createDocumentFragment(IXMLDOMDocumentFragment** docFrag) = 0;
    virtual HRESULT createTextNode(BSTR data, IXMLDOMText** text) = 0;
    virtual HRESULT createComment(BSTR data, IXMLDOMComment** comment) = 0;
    virtual HRESULT createCDATASection(BSTR data, IXMLDOMCDATASection** cdata) = 0;
    virtual HRESULT createProcessingInstruction(BSTR target, BSTR data,
                                                IXMLDOMProcessingInstruction** pi) = 0;
    virtual HRESULT createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
    virtual HRESULT createEntityReference(BSTR name, IXMLDOMEntityReference** entityRef) = 0;
    virtual HRESULT getElementsByTagName(BSTR tagName, IXMLDOMNodeList** resultList) = 0;
    virtual HRESULT createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) = 0;
    virtual HRESULT nodeFromID(BSTR idString, IXMLDOMNode** node) = 0;
    virtual HRESULT load(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) = 0;
    virtual HRESULT get_readyState(long* value) = 0;
    virtual HRESULT get_parseError(IXMLDOMParseError** errorObj) = 0;
    virtual HRESULT get_url(BSTR* urlString) = 0;
    virtual HRESULT get_async(VARIANT_BOOL* isAsync) = 0;
    virtual HRESULT put_async(VARIANT_BOOL isAsync) = 0;
    virtual HRESULT abort() = 0;
    virtual HRESULT loadXML(BSTR bstrXML, VARIANT_BOOL* isSuccessful) = 0;
    virtual HRESULT save(VARIANT destination) = 0;
    virtual HRESULT get_validateOnParse(VARIANT_BOOL* isValidating) = 0;
    virtual HRESULT put_validateOnParse(VARIANT_BOOL isValidating) = 0;
    virtual HRESULT get_resolveExternals(VARIANT_BOOL* isResolving) = 0;
    virtual HRESULT put_resolveExternals(VARIANT_BOOL isResolving) = 0;
    virtual HRESULT get_preserveWhiteSpace(VARIANT_BOOL* isPreserving) = 0;
    virtual HRESULT put_preserveWhiteSpace(VARIANT_BOOL isPreserving) = 0;
    virtual HRESULT put_onreadystatechange(VARIANT readystatechangeSink) = 0;
    virtual HRESULT put_ondataavailable(VARIANT ondataavailableSink) = 0;
    virtual HRESULT put_ontransformnode(VARIANT ontransformnodeSink) = 0;
};
DTM_INTERFACE_IID(IXMLDOMDocument, "{2933BF81-7B36-11D2-B20E-00C04F983E60}");

struct IXMLDOMSchemaCollection : IDispatch {
    virtual HRESULT add(BSTR namespaceURI, VARIANT var) = 0;
    virtual HRESULT get(BSTR namespaceURI, IXMLDOMNode** schemaNode) = 0;
    virtual HRESULT remove(BSTR namespaceURI) = 0;
    virtual HRESULT get_length(long* length) = 0;
    virtual HRESULT get_namespaceURI(long index, BSTR* length) = 0;
    virtual HRESULT addCollection(IXMLDOMSchemaCollection* otherCollection) = 0;
    virtual HRESULT get__newEnum(IUnknown** ppUnk) = 0;
};
DTM_INTERFACE_IID(IXMLDOMSchemaCollection, "{373984C8-B845-449B-91E7-45AC83036ADE}");

struct IXMLDOMDocument2 : IXMLDOMDocument {
    virtual HRESULT get_namespaces(IXMLDOMSchemaCollection** namespaceCollection) = 0;
    virtual HRESULT get_schemas(VARIANT* otherCollection) = 0;
    virtual HRESULT putref_schemas(VARIANT otherCollection) = 0;
    virtual HRESULT validate(IXMLDOMParseError** errorObj) = 0;
    virtual HRESULT setProperty(BSTR name, VARIANT value) = 0;
    virtual HRESULT getProperty(BSTR name, VARIANT* value) = 0;
};
DTM_INTERFACE_IID(IXMLDOMDocument2, "{2933BF95-7B36-11D2-B20E-00C04F983E60}");

// The built-in classes. Both are registered with activation when the library loads.
inline constexpr CLSID CLSID_DOMDocument30 = DTM_GUID("{F5078F32-C551-11D3-89B9-0000F81FE221}");
inline constexpr CLSID CLSID_XMLSchemaCache30 = DTM_GUID("{F5078F34-C551-11D3-89B9-0000F81FE221}");

namespace xml {
// Direct creation without activation (what the classes' factories call).
HRESULT CreateDocument(IXMLDOMDocument2** document);
HRESULT CreateSchemaCache(IXMLDOMSchemaCollection** cache);

// Error codes of the parse error object, one per kind of failure; stable across releases.
namespace errors {
inline constexpr long kNone = 0;
inline constexpr long kObjectNotFound = static_cast<long>(0x800C0006); // file cannot be read
inline constexpr long kUndefinedEntity = static_cast<long>(0xC00CE002);
inline constexpr long kExternalEntityInAttribute = static_cast<long>(0xC00CE00A);
inline constexpr long kValidation = static_cast<long>(0xC00CE014);
inline constexpr long kUndeclaredPrefix = static_cast<long>(0xC00CE01D);
inline constexpr long kMissingSchema = static_cast<long>(0xC00CE01E);
inline constexpr long kBadNameChar = static_cast<long>(0xC00CE501);
inline constexpr long kBadAttribute = static_cast<long>(0xC00CE502);
inline constexpr long kBadChar = static_cast<long>(0xC00CE508);
inline constexpr long kBadReference = static_cast<long>(0xC00CE50D);
inline constexpr long kEntityLimit = static_cast<long>(0xC00CE510);
inline constexpr long kBadComment = static_cast<long>(0xC00CE552);
inline constexpr long kBadCData = static_cast<long>(0xC00CE553);
inline constexpr long kBadProcessingInstruction = static_cast<long>(0xC00CE554);
inline constexpr long kBadDocType = static_cast<long>(0xC00CE555);
inline constexpr long kMultipleRoots = static_cast<long>(0xC00CE556);
inline constexpr long kBadText = static_cast<long>(0xC00CE557);
inline constexpr long kMissingRoot = static_cast<long>(0xC00CE558);
inline constexpr long kBadEncoding = static_cast<long>(0xC00CE55E);
inline constexpr long kUnclosedTags = static_cast<long>(0xC00CE55F);
inline constexpr long kEndTagMismatch = static_cast<long>(0xC00CE56D);
inline constexpr long kDuplicateAttribute = static_cast<long>(0xC00CE578);
inline constexpr long kTooDeep = static_cast<long>(0xC00CE5FE);
inline constexpr long kSyntax = static_cast<long>(0xC00CE5FF);
} // namespace errors

// What outside input may ask of the recursion-free walks and the recursive parsers: documents nest
// elements at most this deep (deeper ones fail to load with kTooDeep), queries nest expressions
// and predicates at most this deep (E_FAIL), XDR schemas nest groups at most this deep.
namespace limits {
inline constexpr int kElementDepth = 10000;
inline constexpr int kQueryDepth = 100;
inline constexpr int kSchemaGroupDepth = 100;
} // namespace limits
} // namespace xml
