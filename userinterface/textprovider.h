// The texts a user control shows: the DTM's language texts by key, and the framework's own texts by
// number ("UI_TEXT_" and the id) with built-in English defaults.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/fdt/UserControlInterfaces.h"

#include <string>

// The framework's text numbers that code refers to by name.
enum UITextId : int {
    kTextUnknownValidationError = 19,
    kTextValueOutOfRange = 20,        // "{min}", "{max}"
    kTextStringLengthOutOfRange = 21, // "{min}", "{max}"
    kTextNotAWholeNumber = 22,
    kTextNotAFloatingNumber = 23,
    kTextNotDivisibleByStep = 24, // "{step}"
    kTextValueNotAvailable = 28,
    kTextValueRefreshed = 29,
    kTextValueModified = 30,
};

// How the framework reads texts. A key nobody can resolve comes back as "##" and the key.
class ITextResource {
public:
    virtual ~ITextResource() = default;
    virtual std::wstring GetText(const std::wstring& key) = 0;
    // The text of "UI_TEXT_" and the id, else the built-in default of the id.
    virtual std::wstring GetTextById(int id) = 0;
};

// One per user control, which shares it (std::shared_ptr) with the validator factory and the
// validators, so that a text resource stays valid as long as anyone holds it. The control sets at
// most one source during its initialisation: the framework interface when the DTM offers it, else
// IDTMBaseServices; it calls ReleaseSources when it goes away, after which the provider answers from
// its built-in texts without calling the DTM. Never raises. User-interface thread.
class CTextProvider : public ITextResource {
public:
    CTextProvider();

    void SetPrimaryTextSource(IFrameworkDtmServices* source) { m_primarySource = source; }
    void SetDtmServices(IDTMBaseServices* services) { m_dtmServices = services; }
    void ReleaseSources();

    // The DTM's answer as it is, found or not.
    std::wstring GetText(const std::wstring& key) override;
    std::wstring GetTextById(int id) override;
    // For names that may or may not be text keys: the DTM's text, but the key itself when the DTM
    // answers "##..." or there is no source.
    std::wstring GetTextOrKey(const std::wstring& key);

    // The built-in text of the id, else "##UI_TEXT_" and the id.
    static std::wstring GetDefaultText(int id);

private:
    // Asks the source that is set and answers whether there was one; text is the answer, empty when
    // the call failed to give one.
    bool AskSource(const std::wstring& key, std::wstring& text);
    // text: the answer, or "##" and the key without a source; found when it differs from that.
    bool LookupText(const std::wstring& key, std::wstring& text);

    CComPtr<IFrameworkDtmServices> m_primarySource;
    CComPtr<IDTMBaseServices> m_dtmServices;
};
