// CUILayoutDescriptionWriter: writes single-view layouts (method dialog pages, edit controls, the
// edit-action page) and the choice, bit and validator children of other writers' elements.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>

// Lives for the building of one page, on the thread of its document. Controls go to the view
// created last, in call order; the size, label-line, group and add-to-current operations act on
// the control created last. DOM failures leave as _com_error; a control before any view is the
// E_POINTER COM error and appends nothing.
class CUILayoutDescriptionWriter {
public:
    // Uses the first UILayoutDescription anywhere in the document (the one inside a MethodPage),
    // else appends a new one to the document.
    explicit CUILayoutDescriptionWriter(IXMLDOMDocument* document);
    CUILayoutDescriptionWriter(const CUILayoutDescriptionWriter&) = delete;
    CUILayoutDescriptionWriter& operator=(const CUILayoutDescriptionWriter&) = delete;
    virtual ~CUILayoutDescriptionWriter() = default;

    void EnsureRoot();
    void EnsureApplicationArea();

    // Layout kind 1 is "DummyLayout", any other "SingleColumnLayout".
    CComPtr<IXMLDOMElement> AddGenericView(ULONG viewId, int layoutKind, bool autoSizeLabels,
                                           ULONG helpContextId);
    CComPtr<IXMLDOMElement> AddStaticTextControl(ULONG controlId, const std::wstring& tag,
                                                 const std::wstring& label);
    CComPtr<IXMLDOMElement> AddCaptionControl(ULONG controlId, const std::wstring& label);
    CComPtr<IXMLDOMElement> AddTextControl(ULONG controlId, const std::wstring& tag,
                                           const std::wstring& label, int stringLength);
    CComPtr<IXMLDOMElement> AddPackedAsciiControl(ULONG controlId, const std::wstring& tag,
                                                  const std::wstring& label, int stringLength);
    CComPtr<IXMLDOMElement> AddNumericControl(ULONG controlId, const std::wstring& tag,
                                              const std::wstring& label);
    CComPtr<IXMLDOMElement> AddDatePickerControl(ULONG controlId, const std::wstring& tag,
                                                 const std::wstring& label);
    CComPtr<IXMLDOMElement> AddComboBoxControl(ULONG controlId, const std::wstring& tag,
                                               const std::wstring& label);
    CComPtr<IXMLDOMElement> AddBitEnumeratedControl(ULONG controlId, const std::wstring& tag,
                                                    const std::wstring& label);
    CComPtr<IXMLDOMElement> AddButtonControl(ULONG controlId, const std::wstring& tag,
                                             const std::wstring& label, ULONG actionId);

    void SetCurrentView(IXMLDOMElement* view) { m_currentView = view; }
    void SetCurrentControl(IXMLDOMElement* control) { m_currentControl = control; }
    // Each size only when greater than 0; nothing without a current control.
    void SetOverwriteSize(int width, int height);
    void SetOverwriteLabelLines(int lineCount);
    // False without a current control.
    bool SetGroupType(int groupType);
    // False unless the current control is a combo box, respectively a bit-enumeration control.
    bool AddChoiceToCurrent(const std::wstring& caption, const std::wstring& tag);
    bool AddBitEnumeratorToCurrent(const std::wstring& label, ULONG value, const std::wstring& tooltip);

    // These reuse the element's ChoiceCollection, BitEnumeratorList or Validator child when it
    // has one; they use no state of a writer.
    static void AddChoice(IXMLDOMElement* element, const std::wstring& caption, const std::wstring& tag);
    static void AddBitEnumerator(IXMLDOMElement* element, const std::wstring& label, ULONG value,
                                 const std::wstring& tooltip, const std::wstring& status);
    // Kind 1 is "numericRange_double", any other "numericRange".
    static void AddNumericRangeValidator(IXMLDOMElement* element, int kind, const std::wstring& minimum,
                                         const std::wstring& maximum);

    // The same children on an element of either kind (descxml::CDomElement, CTextElement), so that
    // text written without a DOM reads as the DOM writes it.
    template <class Element>
    static void WriteChoice(Element& element, const std::wstring& caption, const std::wstring& tag) {
        auto&& choice = element.Child(L"ChoiceCollection").Append(L"Choice");
        choice.Set(L"caption", caption);
        choice.Set(L"tag", tag);
    }
    template <class Element>
    static void WriteBitEnumerator(Element& element, const std::wstring& label, ULONG value,
                                   const std::wstring& tooltip, const std::wstring& status) {
        auto&& bit = element.Child(L"BitEnumeratorList").Append(L"BitEnumerator");
        bit.Set(L"label", label);
        bit.Set(L"value", std::to_wstring(value));
        bit.Set(L"tooltip", tooltip);
        bit.Set(L"status", status);
    }
    template <class Element>
    static void WriteNumericRangeValidator(Element& element, int kind, const std::wstring& minimum,
                                           const std::wstring& maximum) {
        auto&& validator = element.Child(L"Validator");
        validator.Set(L"type", kind == 1 ? L"numericRange_double" : L"numericRange");
        validator.Set(L"min", minimum);
        validator.Set(L"max", maximum);
    }

private:
    // A new, unplaced control with controlId and label; E_POINTER without a current view.
    CComPtr<IXMLDOMElement> NewControl(const wchar_t* elementName, ULONG controlId,
                                       const std::wstring& label);
    // Appends the control to the current view and makes it current.
    CComPtr<IXMLDOMElement> Place(IXMLDOMElement* control);
    CComPtr<IXMLDOMElement> AddTaggedControl(const wchar_t* elementName, ULONG controlId,
                                             const std::wstring& tag, const std::wstring& label,
                                             const wchar_t* childName);
    CComPtr<IXMLDOMElement> AddStringControl(const wchar_t* elementName, ULONG controlId,
                                             const std::wstring& tag, const std::wstring& label,
                                             int stringLength);

    CComPtr<IXMLDOMDocument> m_document;
    CComPtr<IXMLDOMElement> m_currentView;
    CComPtr<IXMLDOMElement> m_currentControl;
    CComPtr<IXMLDOMElement> m_applicationArea;
    CComPtr<IXMLDOMElement> m_root;
};
