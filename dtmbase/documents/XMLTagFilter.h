// Tag filters: adapt the DTM's outgoing parameter, information and functions documents to the
// FDT version of the frame. Each filter adapts for its own version and hands the text on to the
// filter of the next newer version; the chain ends in the dummy.
#pragma once

#include "platform/xml/XmlDom.h"

#include <string>

class IDTMStatus;

// No state between calls, no lock; called on the thread of the frame's request. No operation lets
// a failure out: each is logged at level 1 with the DTM's tag as category, and the text stays as
// it was. Every change is logged at the level its step gives, with the same category.
class CXMLTagFilterBase {
public:
    // Not owned; asked only for the DTM's tag.
    explicit CXMLTagFilterBase(IDTMStatus* status) : m_status(status) {}
    virtual ~CXMLTagFilterBase() = default;
    CXMLTagFilterBase(const CXMLTagFilterBase&) = delete;
    CXMLTagFilterBase& operator=(const CXMLTagFilterBase&) = delete;

    virtual void FilterParameterDocument(std::wstring& xml) = 0;
    virtual void FilterInformationDocument(std::wstring& xml) = 0;
    virtual void FilterFunctionsDocument(std::wstring& xml) = 0;

protected:
    // The entry is written also when the element had no such attribute.
    void RemoveXMLAttribute(IXMLDOMNode* element, const std::wstring& name, const std::wstring& context,
                            int level);
    void RemoveXMLElement(IXMLDOMNode* node, const std::wstring& context, int level);
    void ReplaceXMLElement(IXMLDOMNode* oldNode, IXMLDOMNode* newNode, const std::wstring& context,
                           int level);
    // Must be called inside a handler.
    void LogFailure(const wchar_t* sourceFile, int line);
    std::wstring Category();

private:
    void LogChange(int level, const wchar_t* location, const std::wstring& message);

    IDTMStatus* m_status;
};

// Changes nothing.
class CXMLTagFilterDummy : public CXMLTagFilterBase {
public:
    using CXMLTagFilterBase::CXMLTagFilterBase;
    void FilterParameterDocument(std::wstring&) override {}
    void FilterInformationDocument(std::wstring&) override {}
    void FilterFunctionsDocument(std::wstring&) override {}
};

// FDT 1.2.1 takes the documents whole.
class CXMLTagFilter_1_2_1 : public CXMLTagFilterBase {
public:
    explicit CXMLTagFilter_1_2_1(IDTMStatus* status) : CXMLTagFilterBase(status), m_next(status) {}
    void FilterParameterDocument(std::wstring& xml) override { m_next.FilterParameterDocument(xml); }
    void FilterInformationDocument(std::wstring& xml) override { m_next.FilterInformationDocument(xml); }
    void FilterFunctionsDocument(std::wstring& xml) override { m_next.FilterFunctionsDocument(xml); }

private:
    CXMLTagFilterDummy m_next;
};

// Removes or rewrites what an FDT 1.2 frame does not know. A text that does not load comes back
// unchanged and is not handed on.
class CXMLTagFilter_1_2 : public CXMLTagFilterBase {
public:
    explicit CXMLTagFilter_1_2(IDTMStatus* status) : CXMLTagFilterBase(status), m_next(status) {}
    void FilterParameterDocument(std::wstring& xml) override;
    void FilterInformationDocument(std::wstring& xml) override;
    void FilterFunctionsDocument(std::wstring& xml) override;
    // Edits one "fdt:DtmDeviceType" element in place; null does nothing.
    virtual void FilterDeviceType(IXMLDOMNode* deviceType);

private:
    // Loads the text, runs the steps on the document and, when all went through, hands the new
    // text to the next filter.
    template <class Steps, class Next> void Filter(std::wstring& xml, Steps steps, Next next);
    void ParameterSteps(IXMLDOMDocument2* document);
    void InformationSteps(IXMLDOMDocument2* document);
    void FunctionsSteps(IXMLDOMDocument2* document);
    // StandardFunctions into Functions, StandardFunction into Function.
    void TurnInto(IXMLDOMNode* element, const std::wstring& newName, bool renameFlags);
    // Every node of the query but the first.
    void KeepFirst(IXMLDOMNode* context, const std::wstring& query, const std::wstring& filterContext,
                   int level);

    CXMLTagFilter_1_2_1 m_next;
};
