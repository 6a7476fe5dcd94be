#include "common/LanguageSupportImpl.h"

#include "TempFolder.h"
#include "TestServices.h"
#include "common/BaseException.h"
#include "common/Paths.h"
#include "platform/base/Text.h"
#include "platform/win32/Module.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const wchar_t kTexts[] = LR"(<?xml version="1.0"?>
<Texts>
  <languages>
    <language lcid="1033" code="en"/>
    <language lcid="1031" code="de"/>
    <language lcid="1036" code="fr"/>
  </languages>
  <Text key="HELLO"><locale code="en">Hello</locale><locale code="de">Hallo</locale></Text>
  <Text key="ONLY_EN"><locale code="en">English only</locale></Text>
  <Text key="hello"><locale code="en">lower case</locale></Text>
  <Group><locale code="en">no key</locale></Group>
  <Section key="DUP"><locale code="en">first</locale></Section>
  <Section key="DUP"><locale code="en">second</locale></Section>
  <Text key="FORMAT"><locale code="en">%d of %s</locale></Text>
</Texts>)";

// The innermost (last) line of an exception's trail.
std::wstring Innermost(const CBaseException& e) {
    const std::wstring& trail = e.GetLocation();
    return trail.substr(trail.rfind(L'\n') + 1);
}

std::wstring Outermost(const CBaseException& e) {
    const std::wstring& trail = e.GetLocation();
    return trail.substr(0, trail.find(L'\n'));
}

template <class F> CBaseException Caught(F&& f) {
    try {
        f();
    } catch (const CBaseException& e) {
        return e;
    }
    return CBaseException();
}

// Binary language file: uint32 language, then records of (int32 n, n UTF-16 units, 0, int32 m, m units, 0).
class CBinaryLanguageFile {
public:
    explicit CBinaryLanguageFile(uint32_t language) { Int32(static_cast<int32_t>(language)); }
    CBinaryLanguageFile& Record(const std::wstring& key, const std::wstring& text) {
        Int32(static_cast<int32_t>(text::ToUtf16(key).size()));
        Units(key);
        Int32(static_cast<int32_t>(text::ToUtf16(text).size()));
        Units(text);
        return *this;
    }
    CBinaryLanguageFile& Int32(int32_t value) {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    // The units and their terminating zero unit.
    CBinaryLanguageFile& Units(const std::wstring& s) {
        m_bytes += text::ToUtf16LeBytes(s);
        m_bytes.append(2, '\0');
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace

TEST(LanguageSupport, LoadsTheTextsOfOneLanguage) {
    CLanguageSupportImpl texts;
    texts.SetLanguageFromString(kTexts, L"1033", false);
    EXPECT_EQ(L"1033", texts.GetLanguage());
    EXPECT_EQ(L"Hello", texts.GetText(L"HELLO"));
    EXPECT_EQ(L"lower case", texts.GetText(L"hello")) << "keys are case-sensitive";
    EXPECT_EQ(L"second", texts.GetText(L"DUP")) << "a later key replaces an earlier one";
    EXPECT_FALSE(texts.HasText(L"")) << "a locale without a key attribute is skipped";
    EXPECT_FALSE(texts.HasText(L"Hello"));
    EXPECT_EQ(L"##MISSING", texts.GetText(L"MISSING"));

    texts.SetMissingTextPrefix(L"");
    EXPECT_EQ(L"MISSING", texts.GetText(L"MISSING"));
    texts.SetMissingTextPrefix(L"!");
    EXPECT_EQ(L"!MISSING", texts.GetText(L"MISSING"));
}

TEST(LanguageSupport, KeepMergesAndOtherwiseReplaces) {
    CLanguageSupportImpl texts;
    texts.SetLanguageFromString(kTexts, L"1033", false);
    texts.SetLanguageFromString(kTexts, L"1031", true);
    EXPECT_EQ(L"1031", texts.GetLanguage());
    EXPECT_EQ(L"Hallo", texts.GetText(L"HELLO"));
    EXPECT_EQ(L"English only", texts.GetText(L"ONLY_EN"));

    texts.SetLanguageFromString(kTexts, L"1031", false);
    EXPECT_EQ(L"Hallo", texts.GetText(L"HELLO"));
    EXPECT_FALSE(texts.HasText(L"ONLY_EN"));

    // A language without locale elements loads nothing but is recorded; it clears unless kept.
    texts.SetLanguageFromString(kTexts, L"1036", true);
    EXPECT_EQ(L"1036", texts.GetLanguage());
    EXPECT_EQ(L"Hallo", texts.GetText(L"HELLO"));
    texts.SetLanguageFromString(kTexts, L"1036", false);
    EXPECT_FALSE(texts.HasText(L"HELLO"));
}

TEST(LanguageSupport, AddTextAndClear) {
    CLanguageSupportImpl texts;
    texts.AddText(L"K", L"one");
    texts.AddText(L"K", L"two");
    EXPECT_EQ(L"two", texts.GetText(L"K"));
    texts.SetLanguageFromString(kTexts, L"1033", true);
    EXPECT_EQ(L"two", texts.GetText(L"K"));
    texts.Clear();
    EXPECT_FALSE(texts.HasText(L"K"));
    EXPECT_FALSE(texts.HasText(L"HELLO"));
    EXPECT_EQ(L"", texts.GetLanguage());
}

TEST(LanguageSupport, FailedLoadsLeaveTheTableAsItWas) {
    CLanguageSupportImpl texts;
    texts.SetLanguageFromString(kTexts, L"1033", false);

    const CBaseException unknown = Caught([&] { texts.SetLanguageFromString(kTexts, L"1040", false); });
    EXPECT_EQ(ERR_LANGUAGE_NOT_SUPPORTED, unknown.GetErrorCode());
    EXPECT_EQ(L"1040", unknown.GetMessage());
    EXPECT_EQ(0u, Outermost(unknown).find(L"CLanguageSupportImpl::SetLanguageFromString ("));
    EXPECT_EQ(0u, Innermost(unknown).find(L"CLanguageSupportImpl::SetLanguageFromString ("));
    EXPECT_NE(Outermost(unknown), Innermost(unknown));

    const CBaseException unparsable =
        Caught([&] { texts.SetLanguageFromString(L"<Texts>", L"1031", false); });
    EXPECT_EQ(ERR_INVALID_XML_FORMAT, unparsable.GetErrorCode());
    EXPECT_EQ(0u, unparsable.GetMessage().find(L"Error #: "));

    // A language id is a value, never part of the query: this one would match "1033" if it were.
    const CBaseException quoted =
        Caught([&] { texts.SetLanguageFromString(kTexts, L"0' or @lcid='1033", false); });
    EXPECT_EQ(ERR_LANGUAGE_NOT_SUPPORTED, quoted.GetErrorCode());
    EXPECT_EQ(ERR_LANGUAGE_NOT_SUPPORTED,
              Caught([&] { texts.SetLanguageFromString(kTexts, L"0\"'", false); }).GetErrorCode());

    EXPECT_EQ(L"1033", texts.GetLanguage());
    EXPECT_EQ(L"Hello", texts.GetText(L"HELLO"));
    EXPECT_EQ(L"English only", texts.GetText(L"ONLY_EN"));
}

TEST(LanguageSupport, FileIsReadOncePerFileAndLanguage) {
    CTempFolder folder;
    const std::wstring path = folder.WidePath("Language.xml");
    CTempFolder::Write(folder.File("Language.xml"), text::ToUtf8(kTexts));
    CLanguageSupportImpl texts;
    texts.SetLanguageFromFile(path, L"1033", false);
    EXPECT_EQ(L"Hello", texts.GetText(L"HELLO"));

    // Changed on disk: the same file and language are not read again, another language is.
    std::wstring changed = kTexts;
    changed.replace(changed.find(L"Hello"), 5, L"Howdy");
    changed.replace(changed.find(L"Hallo"), 5, L"Servus");
    CTempFolder::Write(folder.File("Language.xml"), text::ToUtf8(changed));
    texts.SetLanguageFromFile(path, L"1033", false);
    EXPECT_EQ(L"Hello", texts.GetText(L"HELLO"));
    texts.SetLanguageFromFile(path, L"1031", false);
    EXPECT_EQ(L"Servus", texts.GetText(L"HELLO"));

    const CBaseException unknown = Caught([&] { texts.SetLanguageFromFile(path, L"1040", false); });
    EXPECT_EQ(ERR_LANGUAGE_NOT_SUPPORTED, unknown.GetErrorCode());
    EXPECT_EQ(0u, Outermost(unknown).find(L"CLanguageSupportImpl::SetLanguageFromFile ("));
    EXPECT_EQ(0u, Innermost(unknown).find(L"CLanguageSupportImpl::SetLanguage ("));

    const CBaseException missing =
        Caught([&] { texts.SetLanguageFromFile(folder.WidePath("missing.xml"), L"1033", false); });
    EXPECT_EQ(ERR_INVALID_XML_FORMAT, missing.GetErrorCode());
    EXPECT_EQ(0u, Outermost(missing).find(L"CLanguageSupportImpl::SetLanguageFromFile ("));
    EXPECT_EQ(L"1031", texts.GetLanguage());
    EXPECT_EQ(L"Servus", texts.GetText(L"HELLO"));
}

TEST(LanguageSupport, BinaryFileRecords) {
    CTempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        const wchar_t* language; // null: no language set (cleared table)
        std::vector<std::pair<std::wstring, std::wstring>> texts;
    };
    const std::string good =
        CBinaryLanguageFile(1031).Record(L"A", L"Eins").Record(L"B\u00e4", L"Zwei").Bytes();
    CBinaryLanguageFile cut(1031);
    cut.Int32(3).Units(std::wstring(L"K\0Z", 3)).Int32(4).Units(std::wstring(L"T\0XY", 4));
    CBinaryLanguageFile negative(1031);
    negative.Record(L"A", L"Eins").Int32(-1).Units(L"B").Int32(1).Units(L"x");
    CBinaryLanguageFile negativeText(1031);
    negativeText.Record(L"A", L"Eins").Int32(1).Units(L"B").Int32(-3).Units(L"x");
    CBinaryLanguageFile overlong(1031);
    overlong.Record(L"A", L"Eins").Int32(1000).Units(L"B");
    const Case cases[] = {
        {"two records", good, L"1031", {{L"A", L"Eins"}, {L"B\u00e4", L"Zwei"}}},
        {"units cut at the first zero", cut.Bytes(), L"1031", {{L"K", L"T"}}},
        {"ends inside the second record", good.substr(0, good.size() - 5), L"1031", {{L"A", L"Eins"}}},
        {"ends inside a length field", good.substr(0, 4 + 22 + 2), L"1031", {{L"A", L"Eins"}}},
        {"negative key length", negative.Bytes(), L"1031", {{L"A", L"Eins"}}},
        {"negative text length", negativeText.Bytes(), L"1031", {{L"A", L"Eins"}}},
        {"key longer than the file", overlong.Bytes(), L"1031", {{L"A", L"Eins"}}},
        {"language only", good.substr(0, 4), nullptr, {}},
        {"empty", "", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempFolder::Write(folder.File("texts.bin"), c.bytes);
        CLanguageSupportImpl texts;
        texts.SetLanguageFromString(kTexts, L"1033", false);
        texts.SetLanguageFromBinaryFile(folder.WidePath("texts.bin"), false);
        EXPECT_EQ(c.language ? c.language : L"", texts.GetLanguage());
        EXPECT_FALSE(texts.HasText(L"HELLO"));
        for (const auto& [key, text] : c.texts)
            EXPECT_EQ(text, texts.GetText(key));
        EXPECT_EQ(c.texts.size() > 1, texts.HasText(L"B\u00e4"));
    }
}

TEST(LanguageSupport, BinaryFileKeepAndReadOnce) {
    CTempFolder folder;
    const std::wstring path = folder.WidePath("texts.bin");
    CTempFolder::Write(folder.File("texts.bin"),
                       CBinaryLanguageFile(1031).Record(L"HELLO", L"Hallo").Bytes());
    CLanguageSupportImpl texts;
    texts.SetLanguageFromString(kTexts, L"1033", false);
    texts.SetLanguageFromBinaryFile(path, true);
    EXPECT_EQ(L"1031", texts.GetLanguage());
    EXPECT_EQ(L"Hallo", texts.GetText(L"HELLO"));
    EXPECT_EQ(L"English only", texts.GetText(L"ONLY_EN"));

    // The same path is not read again, even when it changed.
    CTempFolder::Write(folder.File("texts.bin"),
                       CBinaryLanguageFile(1036).Record(L"HELLO", L"Bonjour").Bytes());
    texts.SetLanguageFromBinaryFile(path, false);
    EXPECT_EQ(L"Hallo", texts.GetText(L"HELLO"));

    // A four-byte file with keep: nothing read, nothing cleared, the file recorded.
    CTempFolder::Write(folder.File("four.bin"), CBinaryLanguageFile(1036).Bytes());
    texts.SetLanguageFromBinaryFile(folder.WidePath("four.bin"), true);
    EXPECT_EQ(L"1031", texts.GetLanguage());
    EXPECT_EQ(L"Hallo", texts.GetText(L"HELLO"));
}

TEST(LanguageSupport, BinaryFileFailuresLeaveTheTableAsItWas) {
    CTempFolder folder;
    CLanguageSupportImpl texts;
    texts.SetLanguageFromString(kTexts, L"1033", false);

    const CBaseException missing =
        Caught([&] { texts.SetLanguageFromBinaryFile(folder.WidePath("missing.bin"), false); });
    EXPECT_EQ(2, missing.GetErrorCode()) << "the system's error number, not a framework code";
    EXPECT_EQ(L"", missing.GetMessage());
    EXPECT_EQ(0u, Outermost(missing).find(L"CLanguageSupportImpl::SetLanguageFromBinaryFile ("));
    EXPECT_EQ(0u, Innermost(missing).find(L"CLanguageSupportImpl::SetLanguage ("));

    // 4 GB and more is refused before anything is read (a sparse file costs no disk space).
    const auto huge = folder.File("huge.bin");
    CTempFolder::Write(huge, "");
    ASSERT_EQ(0, truncate(huge.c_str(), 0x100000000LL));
    EXPECT_EQ(ERR_OUT_OF_MEMORY, Caught([&] {
                                     texts.SetLanguageFromBinaryFile(folder.WidePath("huge.bin"), false);
                                 }).GetErrorCode());

    EXPECT_EQ(L"1033", texts.GetLanguage());
    EXPECT_EQ(L"Hello", texts.GetText(L"HELLO"));
}

TEST(LanguageSupport, ReadersSeeWholeTablesWhileAnotherThreadLoads) {
    CLanguageSupportImpl texts;
    texts.SetLanguageFromString(kTexts, L"1033", false);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!done) {
                const std::wstring text = texts.GetText(L"HELLO");
                if (text != L"Hello" && text != L"Hallo")
                    ++torn;
            }
        });
    }
    for (int i = 0; i < 200; ++i)
        texts.SetLanguageFromString(kTexts, i % 2 ? L"1033" : L"1031", false);
    done = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(0, torn.load());
}

TEST(LanguageText, FormatsAndShowsAMismatchingTextUnformatted) {
    CRecordingLogger logger;
    EXPECT_EQ(L"3 of five", FormatLanguageText(L"%d of %s", 3, L"five"));
    EXPECT_TRUE(logger.Entries().empty());

    struct Case {
        const wchar_t* format;
    } mismatches[] = {{L"%s of %d"}, {L"%d of %s %d"}, {L"%n"}, {L"Command %999999999d/%s"}};
    for (const Case& c : mismatches) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.format, FormatLanguageText(c.format, 3, L"five"));
    }
    const auto entries = logger.Entries();
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ(LOG_LEVEL_WARNING, entries[0].level);
    EXPECT_EQ(0u, entries[0].details.find(L"%s of %d"));
}

// The process-wide table behind GetText and the error descriptions.
class ProcessLanguageTexts : public ::testing::Test {
protected:
    void SetUp() override { services_for_test::ResetLanguageSupport(); }
    void TearDown() override { services_for_test::ResetLanguageSupport(); }
};

TEST_F(ProcessLanguageTexts, ErrorTextOverridesTheDefaultDescription) {
    const CBaseException openViews(L"", ERR_DTM_HAS_OPEN_VIEWS, L"");
    EXPECT_EQ(L"DTM has open view(s)", openViews.GetDescription());
    GetLanguageSupport().AddText(GetLanguageSupport().GetErrorTextKey(ERR_DTM_HAS_OPEN_VIEWS),
                                 L"Ansichten offen");
    EXPECT_EQ(L"Ansichten offen", openViews.GetDescription());
    EXPECT_EQ(L"Ansichten offen", GetText(L"ERROR_TEXT_537"));
    services_for_test::ResetLanguageSupport();
    EXPECT_EQ(L"DTM has open view(s)", openViews.GetDescription());
    EXPECT_EQ(L"##ERROR_TEXT_537", GetText(L"ERROR_TEXT_537"));
}

// The build copies the DTM's language file next to this test, as it does next to the DTM library.
TEST_F(ProcessLanguageTexts, ShippedLanguageFileCarriesTheEnglishErrorTexts) {
    const std::wstring file = JoinPath(GetModuleDirectory(nullptr), L".\\NLS\\Language.xml");
    ASSERT_TRUE(FileExists(file)) << text::ToUtf8(file);
    GetLanguageSupport().SetLanguageFromFile(file, L"1033", true);
    EXPECT_EQ(L"1033", GetLanguageSupport().GetLanguage());
    for (USHORT code = 513; code <= 585; ++code) {
        SCOPED_TRACE(code);
        const std::wstring key = GetLanguageSupport().GetErrorTextKey(code);
        EXPECT_TRUE(GetLanguageSupport().HasText(key));
        EXPECT_EQ(GetDefaultErrorTexts().GetText(code), GetText(key));
    }
}
