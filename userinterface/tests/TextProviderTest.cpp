#include "userinterface/tests/TextSourceDouble.h"
#include "userinterface/textprovider.h"

#include <gtest/gtest.h>

using uitest::CDtmServicesDouble;
using uitest::CFrameworkServicesDouble;

TEST(TextProvider, WithoutASourceKeysAreMarkedAndNumbersHaveDefaults) {
    CTextProvider provider;
    EXPECT_EQ(L"##SOME_KEY", provider.GetText(L"SOME_KEY"));
    EXPECT_EQ(L"OK", provider.GetTextById(17));
    EXPECT_EQ(L"##UI_TEXT_2", provider.GetTextById(2));
    EXPECT_EQ(L"Expand", provider.GetTextById(32));
    EXPECT_EQ(L"##UI_TEXT_33", provider.GetTextById(33));
    EXPECT_EQ(L"SOME_KEY", provider.GetTextOrKey(L"SOME_KEY"));
    EXPECT_EQ(L"##UI_TEXT_-1", CTextProvider::GetDefaultText(-1));
}

TEST(TextProvider, TheDtmsAnswersAndWhenTheDefaultsStandIn) {
    CComPtr<CDtmServicesDouble> dtm = CDtmServicesDouble::Create();
    dtm->m_texts = {{L"UI_TEXT_0", L""},
                    {L"UI_TEXT_17", L"Gut"},
                    {L"UI_TEXT_23", std::nullopt},
                    {L"TITLE", L"Pressure transmitter"},
                    {L"HASH", L"#"},
                    {L"MARKED", L"##other"}};
    CTextProvider provider;
    provider.SetDtmServices(dtm);

    struct Case {
        int id;
        const wchar_t* text;
    } byId[] = {
        {17, L"Gut"},
        // The DTM does not know the key: the built-in text.
        {20, L"Numeric value must be within {min} and {max}"},
        // An empty answer is an answer.
        {0, L""},
        // A failing call that gives nothing is an empty answer too.
        {23, L""},
    };
    for (const Case& c : byId)
        EXPECT_EQ(c.text, provider.GetTextById(c.id)) << c.id;

    EXPECT_EQ(L"Pressure transmitter", provider.GetText(L"TITLE"));
    EXPECT_EQ(L"##NONE", provider.GetText(L"NONE"));
    EXPECT_EQ(L"Pressure transmitter", provider.GetTextOrKey(L"TITLE"));
    EXPECT_EQ(L"NONE", provider.GetTextOrKey(L"NONE"));
    EXPECT_EQ(L"MARKED", provider.GetTextOrKey(L"MARKED"));
    EXPECT_EQ(L"#", provider.GetTextOrKey(L"HASH"));
}

TEST(TextProvider, AsksTheFrameworkInterfaceBeforeTheServices) {
    CComPtr<CFrameworkServicesDouble> primary = CFrameworkServicesDouble::Create();
    CComPtr<CDtmServicesDouble> services = CDtmServicesDouble::Create();
    primary->m_texts = {{L"KEY", L"primary"}};
    services->m_texts = {{L"KEY", L"services"}, {L"UI_TEXT_17", L"services"}};
    CTextProvider provider;
    provider.SetDtmServices(services);
    provider.SetPrimaryTextSource(primary);

    EXPECT_EQ(L"primary", provider.GetText(L"KEY"));
    EXPECT_EQ(L"primary", provider.GetTextOrKey(L"KEY"));
    // The primary source's "not found" is final: the services are not asked instead.
    EXPECT_EQ(L"OK", provider.GetTextById(17));
    EXPECT_EQ(3, primary->m_asked);
    EXPECT_EQ(0, services->m_asked);
}

TEST(TextProvider, ReleasedSourcesAreNotAskedAgain) {
    CComPtr<CDtmServicesDouble> dtm = CDtmServicesDouble::Create();
    dtm->m_texts = {{L"UI_TEXT_17", L"Gut"}};
    const long before = dtm->RefCountForTest();
    CTextProvider provider;
    provider.SetDtmServices(dtm);
    EXPECT_EQ(L"Gut", provider.GetTextById(17));
    provider.ReleaseSources();
    EXPECT_EQ(before, dtm->RefCountForTest());
    EXPECT_EQ(L"OK", provider.GetTextById(17));
    EXPECT_EQ(1, dtm->m_asked);
}
