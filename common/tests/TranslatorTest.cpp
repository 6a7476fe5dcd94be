#include "common/Translator.h"

#include "common/BaseException.h"
#include "common/tests/XMLTestSupport.h"

#include <gtest/gtest.h>

using namespace xmltest;

TEST(Translator, BraceKeysAnywhereInTheDocumentBecomeLanguageTexts) {
    CFakeLanguageTexts texts;
    texts.AddText(L"LABEL", L"Pressure");
    texts.AddText(L"", L"(empty key)");
    texts.AddText(L" LABEL ", L"spaced");
    CComPtr<IXMLDOMDocument2> document =
        Parse(L"<r xmlns:p='urn:p' a='{LABEL}' b='{}' c='{' d='x{LABEL}' e='{LABEL}x' f='{ LABEL }'>"
              L"<c p:g='{MISSING}' h='{label}'>{LABEL}</c></r>");
    CTranslator().TranslateAttributeValues(Select(document, L"/r/c/text()"));
    EXPECT_EQ(Xml(document), L"<r xmlns:p=\"urn:p\" a=\"Pressure\" b=\"(empty key)\" c=\"{\" d=\"x{LABEL}\" "
                             L"e=\"{LABEL}x\" f=\"spaced\">"
                             L"<c p:g=\"##MISSING\" h=\"##label\">{LABEL}</c></r>\r\n");
}

TEST(Translator, MissingNodeIs551) {
    try {
        CTranslator().TranslateAttributeValues(nullptr);
        FAIL();
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_ARGUMENT);
        EXPECT_EQ(e.GetMessage(), L"");
    }
}
