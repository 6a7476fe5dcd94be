// English default texts of the error codes, used when the language texts have none.
#pragma once

#include "platform/base/Types.h"

#include <map>
#include <string>

// Code-to-text table. Any thread may read it; it is filled once, before any caller can reach it.
class CDefaultErrorTexts {
public:
    virtual ~CDefaultErrorTexts() = default;
    // A second text for the same code replaces the first.
    virtual void AddText(USHORT code, const std::wstring& text) = 0;
    // "_not_found_" for a code without a text.
    virtual std::wstring GetText(USHORT code) const = 0;
};

class CDefaultErrorTextsImpl : public CDefaultErrorTexts {
public:
    // Holds the texts of the codes 512 to 585.
    CDefaultErrorTextsImpl();

    void AddText(USHORT code, const std::wstring& text) override;
    std::wstring GetText(USHORT code) const override;

private:
    std::map<USHORT, std::wstring> m_texts;
};
