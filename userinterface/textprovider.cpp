#include "userinterface/textprovider.h"

#include "common/Conversions.h"
#include "platform/com/Bstr.h"

#include <map>

namespace {

const wchar_t* const kMissing = L"##";
const wchar_t* const kTextKeyPrefix = L"UI_TEXT_";

// Built once per module, before the first provider answers.
const std::map<int, std::wstring>& DefaultTexts() {
    static const std::map<int, std::wstring> texts = {
        {0, L"Connected"},
        {1, L"Disconnected"},
        {3, L"ValidModified"},
        {4, L"InvalidModified"},
        {5, L"AllDataLoaded"},
        {6, L"Default"},
        {7, L"Communication with device is in progress"},
        {8, L"Data set"},
        {9, L"Data set locked"},
        {10, L"Device"},
        {11, L"Device locked"},
        {13, L"Failure"},
        {14, L"Functional check"},
        {15, L"Off specification"},
        {16, L"Maintenance required"},
        {17, L"OK"},
        {18, L"Diagnosis deactivated"},
        {kTextUnknownValidationError, L"Unknown validation error"},
        {kTextValueOutOfRange, L"Numeric value must be within {min} and {max}"},
        {kTextStringLengthOutOfRange, L"String length must be within {min} and {max}"},
        {kTextNotAWholeNumber, L"Input is not a valid whole number"},
        {kTextNotAFloatingNumber, L"Input is not a valid floating number"},
        {kTextNotDivisibleByStep, L"Input value must be divisible by {step}"},
        {25, L"Data modified in device"},
        {26, L"Direct mode"},
        {27, L"This button is currently disabled!"},
        {28, L"Value is not available!"},
        {29, L"This value is read from device periodically!"},
        {30, L"This value is modified!"},
        {31, L"Collapse"},
        {32, L"Expand"},
    };
    return texts;
}

} // namespace

CTextProvider::CTextProvider() {
    DefaultTexts();
}

void CTextProvider::ReleaseSources() {
    m_primarySource.Release();
    m_dtmServices.Release();
}

bool CTextProvider::AskSource(const std::wstring& key, std::wstring& text) {
    CComBSTR answer;
    CComBSTR keyText(key);
    // The result code is not looked at: a failing call leaves the answer empty.
    if (m_primarySource)
        m_primarySource->GetText(keyText, &answer);
    else if (m_dtmServices)
        m_dtmServices->GetText(keyText, &answer);
    else
        return false;
    text = answer.str();
    return true;
}

bool CTextProvider::LookupText(const std::wstring& key, std::wstring& text) {
    const std::wstring missing = kMissing + key;
    if (!AskSource(key, text))
        text = missing;
    return text != missing;
}

std::wstring CTextProvider::GetText(const std::wstring& key) {
    std::wstring text;
    LookupText(key, text);
    return text;
}

std::wstring CTextProvider::GetTextById(int id) {
    std::wstring text;
    if (LookupText(kTextKeyPrefix + CConversions::to_string(static_cast<unsigned int>(id)), text))
        return text;
    return GetDefaultText(id);
}

std::wstring CTextProvider::GetTextOrKey(const std::wstring& key) {
    std::wstring text;
    if (!AskSource(key, text) || text.starts_with(kMissing))
        return key;
    return text;
}

std::wstring CTextProvider::GetDefaultText(int id) {
    const auto& texts = DefaultTexts();
    const auto found = texts.find(id);
    if (found != texts.end())
        return found->second;
    return kMissing + (kTextKeyPrefix + CConversions::to_string(id));
}
