#include "platform/com/Variant.h"
#include "platform/win32/Error.h"
#include "platform/win32/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets the locale variables for one test and puts the old values back.
class LocaleEnvironment {
public:
    explicit LocaleEnvironment(const char* lang) {
        for (const char* var : kVars) {
            const char* v = std::getenv(var);
            m_saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(var);
        }
        if (lang)
            setenv("LANG", lang, 1);
    }
    ~LocaleEnvironment() {
        for (size_t i = 0; i < std::size(kVars); ++i) {
            if (m_saved[i])
                setenv(kVars[i], m_saved[i]->c_str(), 1);
            else
                unsetenv(kVars[i]);
        }
    }

private:
    static constexpr const char* kVars[] = {"LC_ALL", "LC_TIME", "LANG"};
    std::vector<std::optional<std::string>> m_saved;
};

std::wstring ShortDate(WORD y, WORD m, WORD d) {
    SYSTEMTIME st{};
    st.wYear = y;
    st.wMonth = m;
    st.wDay = d;
    wchar_t buf[64];
    int n = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, 64);
    return n > 0 ? std::wstring(buf, n - 1) : L"<failed>";
}

HRESULT TextToDate(const wchar_t* text, DATE* out) {
    CComVariant src(text);
    VARIANT dst;
    VariantInit(&dst);
    HRESULT hr = VariantChangeType(&dst, &src, 0, VT_DATE);
    if (SUCCEEDED(hr))
        *out = dst.date;
    VariantClear(&dst);
    return hr;
}

} // namespace

TEST(VariantDate, SystemTimeOfDatesAroundTheEpoch) {
    struct Case {
        double date;
        WORD y, m, d, h, mi, s, dow;
    } cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0, 6},        {1.5, 1899, 12, 31, 12, 0, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0, 5},      {38533.0, 2005, 6, 30, 0, 0, 0, 4},
        {-657434.0, 100, 1, 1, 0, 0, 0, 5},     {2958465.0, 9999, 12, 31, 0, 0, 0, 5},
        {36526.999999, 2000, 1, 2, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SYSTEMTIME st{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &st)) << c.date;
        EXPECT_EQ(st.wYear, c.y) << c.date;
        EXPECT_EQ(st.wMonth, c.m) << c.date;
        EXPECT_EQ(st.wDay, c.d) << c.date;
        EXPECT_EQ(st.wHour, c.h) << c.date;
        EXPECT_EQ(st.wMinute, c.mi) << c.date;
        EXPECT_EQ(st.wSecond, c.s) << c.date;
        EXPECT_EQ(st.wDayOfWeek, c.dow) << c.date;
        DOUBLE back = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&st, &back));
        EXPECT_NEAR(back, c.date, 1.0 / 86400) << c.date;
    }
    SYSTEMTIME st{};
    EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &st));
    EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &st));
}

TEST(VariantDate, TextToDateReadsIsoAndTheUserShortDate) {
    LocaleEnvironment german("de_DE.UTF-8");
    struct Case {
        const wchar_t* text;
        std::optional<double> date;
    } cases[] = {
        {L"2005-06-30", 38533.0},       {L" 2005-06-30 ", 38533.0},
        {L"2005-06-30 12:00", 38533.5}, {L"2005-06-30T06:00:00", 38533.25},
        {L"30.06.2005", 38533.0},       {L"1.7.05", 38534.0},
        {L"2005-02-30", std::nullopt},  {L"2005-6-30x", std::nullopt},
        {L"6/30/2005", std::nullopt},   {L"", std::nullopt},
        {L"38533", std::nullopt},       {L"0099-01-01", std::nullopt},
    };
    for (const auto& c : cases) {
        DATE d = -1;
        HRESULT hr = TextToDate(c.text, &d);
        if (c.date) {
            ASSERT_EQ(hr, S_OK) << c.text;
            EXPECT_DOUBLE_EQ(d, *c.date) << c.text;
        } else {
            EXPECT_EQ(hr, DISP_E_TYPEMISMATCH) << c.text;
        }
    }
}

TEST(VariantDate, ShortDateFollowsTheLocaleVariables) {
    struct Case {
        const char* lang;
        const wchar_t* text;
    } cases[] = {
        {"en_US.UTF-8", L"6/30/2005"},  {"de_DE.UTF-8", L"30.06.2005"}, {"en_GB", L"30/06/2005"},
        {"ja_JP.UTF-8", L"2005/06/30"}, {"de_AT@euro", L"30.06.2005"},  {"C", L"6/30/2005"},
        {nullptr, L"6/30/2005"},
    };
    for (const auto& c : cases) {
        LocaleEnvironment env(c.lang);
        EXPECT_EQ(ShortDate(2005, 6, 30), c.text) << (c.lang ? c.lang : "(none)");
    }
    LocaleEnvironment env("en_US");
    setenv("LC_TIME", "fr_FR", 1);
    EXPECT_EQ(ShortDate(2005, 6, 30), L"30/06/2005");
    setenv("LC_ALL", "de_DE", 1);
    EXPECT_EQ(ShortDate(2005, 6, 30), L"30.06.2005");
}

TEST(VariantDate, DateFormatPicturesAndBuffers) {
    SYSTEMTIME st{};
    st.wYear = 2005;
    st.wMonth = 6;
    st.wDay = 3;
    wchar_t buf[64];
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &st, L"dddd d MMM yy 'day' ''", buf, 64), 0);
    EXPECT_STREQ(buf, L"Friday 3 Jun 05 day '");
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &st, L"yyyy-MM-dd", nullptr, 0), 11);
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &st, L"yyyy-MM-dd", buf, 10), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    st.wMonth = 13;
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, 64), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
