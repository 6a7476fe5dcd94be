#include "DeviceModel/Descriptions/UILayoutDescriptionWriter.h"

#include "DeviceModel/Descriptions/DescriptionXml.h"
#include "common/XMLComHelpers.h"

#include <string>

using xmlcom::Check;

using descxml::Append;
using descxml::CreateElement;
using descxml::SelectElement;
using descxml::SetAttribute;

namespace {

void SetAttribute(IXMLDOMElement* element, const wchar_t* name, ULONG value) {
    SetAttribute(element, name, std::to_wstring(value));
}

bool IsElementNamed(IXMLDOMElement* element, const wchar_t* name) {
    return element && xmlcom::NodeName(element) == name;
}

} // namespace

CUILayoutDescriptionWriter::CUILayoutDescriptionWriter(IXMLDOMDocument* document) : m_document(document) {
    EnsureRoot();
}

void CUILayoutDescriptionWriter::EnsureRoot() {
    if (m_root)
        return;
    if (!m_document)
        xmlcom::ThrowPointer();
    m_root = SelectElement(m_document, L"//UILayoutDescription");
    if (m_root)
        return;
    CComPtr<IXMLDOMElement> root = CreateElement(m_document, L"UILayoutDescription");
    Append(m_document, root);
    m_root = root;
}

void CUILayoutDescriptionWriter::EnsureApplicationArea() {
    EnsureRoot();
    if (m_applicationArea)
        return;
    m_applicationArea = SelectElement(m_document, L"//ApplicationArea");
    if (m_applicationArea)
        return;
    CComPtr<IXMLDOMElement> area = CreateElement(m_document, L"ApplicationArea");
    Append(m_root, area);
    m_applicationArea = area;
}

CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::AddGenericView(ULONG viewId, int layoutKind,
                                                                   bool autoSizeLabels, ULONG helpContextId) {
    EnsureApplicationArea();
    CComPtr<IXMLDOMElement> view = CreateElement(m_document, L"GenericView");
    SetAttribute(view, L"layoutManager", layoutKind == 1 ? L"DummyLayout" : L"SingleColumnLayout");
    if (autoSizeLabels)
        SetAttribute(view, L"autoSizeLables", L"1");
    if (helpContextId != 0)
        SetAttribute(view, L"helpContextId", helpContextId);
    SetAttribute(view, L"viewId", viewId);
    Append(m_applicationArea, view);
    m_currentView = view;
    return view;
}

// The control is complete before it enters the view, so a failure appends nothing.
CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::NewControl(const wchar_t* elementName, ULONG controlId,
                                                               const std::wstring& label) {
    if (!m_currentView)
        xmlcom::ThrowPointer();
    CComPtr<IXMLDOMElement> control = CreateElement(m_document, elementName);
    SetAttribute(control, L"controlId", controlId);
    SetAttribute(control, L"label", label);
    return control;
}

CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::Place(IXMLDOMElement* control) {
    Append(m_currentView, control);
    m_currentControl = control;
    return m_currentControl;
}

CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::AddTaggedControl(const wchar_t* elementName,
                                                                     ULONG controlId, const std::wstring& tag,
                                                                     const std::wstring& label,
                                                                     const wchar_t* childName) {
    CComPtr<IXMLDOMElement> control = NewControl(elementName, controlId, label);
    SetAttribute(control, L"tag", tag);
    if (childName)
        Append(control, CreateElement(m_document, childName));
    return Place(control);
}

CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::AddStringControl(const wchar_t* elementName,
                                                                     ULONG controlId, const std::wstring& tag,
                                                                     const std::wstring& label,
                                                                     int stringLength) {
    CComPtr<IXMLDOMElement> control = NewControl(elementName, controlId, label);
    SetAttribute(control, L"tag", tag);
    if (stringLength > 0)
        SetAttribute(control, L"stringLength", static_cast<ULONG>(stringLength));
    return Place(control);
}

CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::AddStaticTextControl(ULONG controlId,
                                                                         const std::wstring& tag,
                                                                         const std::wstring& label) {
    CComPtr<IXMLDOMElement> control = NewControl(L"FdtStaticTextControl", controlId, label);
    if (!tag.empty())
        SetAttribute(control, L"tag", tag);
    return Place(control);
}

CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::AddCaptionControl(ULONG controlId,
                                                                      const std::wstring& label) {
    return Place(NewControl(L"FdtCaptionControl", controlId, label));
}

CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::AddTextControl(ULONG controlId, const std::wstring& tag,
                                                                   const std::wstring& label,
                                                                   int stringLength) {
    return AddStringControl(L"FdtTextControl", controlId, tag, label, stringLength);
}

CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::AddPackedAsciiControl(ULONG controlId,
                                                                          const std::wstring& tag,
                                                                          const std::wstring& label,
                                                                          int stringLength) {
    return AddStringControl(L"FdtPackedAsciiControl", controlId, tag, label, stringLength);
}

CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::AddNumericControl(ULONG controlId,
                                                                      const std::wstring& tag,
                                                                      const std::wstring& label) {
    return AddTaggedControl(L"FdtNumericControl", controlId, tag, label, nullptr);
}

CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::AddDatePickerControl(ULONG controlId,
                                                                         const std::wstring& tag,
                                                                         const std::wstring& label) {
    return AddTaggedControl(L"FdtDatePickerControl", controlId, tag, label, nullptr);
}

CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::AddComboBoxControl(ULONG controlId,
                                                                       const std::wstring& tag,
                                                                       const std::wstring& label) {
    return AddTaggedControl(L"FdtComboBoxControl", controlId, tag, label, L"ChoiceCollection");
}

CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::AddBitEnumeratedControl(ULONG controlId,
                                                                            const std::wstring& tag,
                                                                            const std::wstring& label) {
    return AddTaggedControl(L"FdtBitEnumeratedControl", controlId, tag, label, L"BitEnumeratorList");
}

CComPtr<IXMLDOMElement> CUILayoutDescriptionWriter::AddButtonControl(ULONG controlId, const std::wstring& tag,
                                                                     const std::wstring& label,
                                                                     ULONG actionId) {
    CComPtr<IXMLDOMElement> control = NewControl(L"FdtButtonControl", controlId, label);
    SetAttribute(control, L"tag", tag);
    SetAttribute(control, L"actionId", actionId);
    return Place(control);
}

void CUILayoutDescriptionWriter::SetOverwriteSize(int width, int height) {
    if (!m_currentControl)
        return;
    CComPtr<IXMLDOMElement> size = CreateElement(m_document, L"OverwriteSize");
    if (width > 0)
        SetAttribute(size, L"controlWidth", static_cast<ULONG>(width));
    if (height > 0)
        SetAttribute(size, L"controlHeight", static_cast<ULONG>(height));
    Append(m_currentControl, size);
}

void CUILayoutDescriptionWriter::SetOverwriteLabelLines(int lineCount) {
    if (!m_currentControl)
        return;
    CComPtr<IXMLDOMElement> lines = CreateElement(m_document, L"OverwriteLabelLines");
    if (lineCount != 0)
        SetAttribute(lines, L"labelLines", std::to_wstring(lineCount));
    Append(m_currentControl, lines);
}

bool CUILayoutDescriptionWriter::SetGroupType(int groupType) {
    if (!m_currentControl)
        return false;
    SetAttribute(m_currentControl, L"groupType", std::to_wstring(groupType));
    return true;
}

bool CUILayoutDescriptionWriter::AddChoiceToCurrent(const std::wstring& caption, const std::wstring& tag) {
    if (!IsElementNamed(m_currentControl, L"FdtComboBoxControl"))
        return false;
    AddChoice(m_currentControl, caption, tag);
    return true;
}

bool CUILayoutDescriptionWriter::AddBitEnumeratorToCurrent(const std::wstring& label, ULONG value,
                                                           const std::wstring& tooltip) {
    if (!IsElementNamed(m_currentControl, L"FdtBitEnumeratedControl"))
        return false;
    AddBitEnumerator(m_currentControl, label, value, tooltip, L"ok");
    return true;
}

void CUILayoutDescriptionWriter::AddChoice(IXMLDOMElement* element, const std::wstring& caption,
                                           const std::wstring& tag) {
    descxml::CDomElement target(element);
    WriteChoice(target, caption, tag);
}

void CUILayoutDescriptionWriter::AddBitEnumerator(IXMLDOMElement* element, const std::wstring& label,
                                                  ULONG value, const std::wstring& tooltip,
                                                  const std::wstring& status) {
    descxml::CDomElement target(element);
    WriteBitEnumerator(target, label, value, tooltip, status);
}

void CUILayoutDescriptionWriter::AddNumericRangeValidator(IXMLDOMElement* element, int kind,
                                                          const std::wstring& minimum,
                                                          const std::wstring& maximum) {
    descxml::CDomElement target(element);
    WriteNumericRangeValidator(target, kind, minimum, maximum);
}
