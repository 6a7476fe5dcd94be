// The bases of the built-ins: dialog built-ins with their MethodPage, the expansion of messages
// with embedded variables, and the built-ins without a page.
#pragma once

#include "DeviceModel/Methods/BuiltInLibraryBase.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>

class CUILayoutDescriptionWriter;

// One dialog: built with its request page, run once by Execute, then destroyed. Built and run on
// the thread that runs the method; SetResponse comes from another thread under the library lock.
class CBuiltInUIBase {
public:
    enum Button : LONG { BUTTON_CANCEL = 0, BUTTON_OK = 1, BUTTON_YES = 2, BUTTON_NO = 3, BUTTON_OTHER = 4 };

    // Loads the empty MethodPage.
    explicit CBuiltInUIBase(const std::wstring& title);
    CBuiltInUIBase(const CBuiltInUIBase&) = delete;
    CBuiltInUIBase& operator=(const CBuiltInUIBase&) = delete;
    virtual ~CBuiltInUIBase();

    // False: Execute does not wait, ProcessResponse does what the built-in waits for.
    virtual bool NeedsResponse() { return true; }
    // Applies the answer; called on the method's thread once the answer is there.
    virtual void ProcessResponse() {}

    // Posts the page and waits for the answer or a cancel. Throws cancel_exception on a cancel, or
    // the error of ProcessResponse.
    void Execute(CBuiltInLibraryBase& library);
    // Under the library lock: the text becomes the response document and sets the button. A text
    // that is not XML throws and changes nothing.
    void SetResponse(const std::wstring& response);

    LONG GetButton() const { return m_button; }
    LONG GetResult() const { return m_result; }
    // The request page as posted.
    std::wstring GetPageXml() const;

    // The button of a response's "clicked" text, compared exactly.
    static LONG ButtonOf(const std::wstring& clicked);

protected:
    // View 1 and the caption with the title's text, trimmed.
    void StartPage(CUILayoutDescriptionWriter& writer) const;
    // An "ok" or "cancel" button of the page's group.
    static void AddButton(CUILayoutDescriptionWriter& writer, ULONG controlId, bool ok);
    // The message page: a static text of 400 by 100, OK (and Cancel), the text as ControlData label.
    void BuildMessagePage(const std::wstring& text, bool withCancel);
    // Attributes of the page's ControlData and Response elements.
    void SetControlData(const std::wstring& name, const std::wstring& value);
    void SetDefaultResponse(const std::wstring& clicked);
    // The Value child of the default response; no attributes when the tag is empty.
    void SetDefaultResponseValue(const std::wstring& tag, const std::wstring& value, bool withAttributes);
    // The text that the query selects in the response document; an attribute that is not there
    // throws CBaseException 558.
    std::wstring ReadResponse(const std::wstring& query) const;

    LONG m_button = BUTTON_OTHER;
    CComPtr<IXMLDOMDocument2> m_page;
    CComPtr<IXMLDOMDocument2> m_response;
    std::wstring m_title;
    LONG m_result = 3;
};

// The context of a message that embeds device variables by index ("%{0}") and local variables by
// name ("%{x}"). Not owned: the environment and the run's local variables.
class CBuiltInEmbedVarBase {
public:
    CBuiltInEmbedVarBase(CHARTMethodEnvironment* environment, ILocalVariableAccess* locals,
                         const VariableIds* ids);
    virtual ~CBuiltInEmbedVarBase() = default;

    // The message with its references replaced by the current values; throws
    // invalid_message_exception for a reference that cannot be shown.
    std::wstring ExpandMessage(const std::wstring& message) const;
    // The expanded message without one leading line feed.
    std::wstring DisplayMessage(const std::wstring& message) const;

protected:
    std::wstring DeviceVariableText(ULONG index) const;
    std::wstring LocalVariableText(const std::wstring& name) const;

    CHARTMethodEnvironment* m_pEnvironment;
    ILocalVariableAccess* m_pLocals;
    const VariableIds* m_pIds;
};

// A built-in without a page.
class CBuiltInBasicBase {
public:
    virtual ~CBuiltInBasicBase() = default;
    virtual void Execute() = 0;
};

// One more than the number of line feeds.
LONG LineCount(const std::wstring& text);
