// Every text key the DTM's sources pass to the language support has a text in the language file
// the DTM ships (the checked-in texts with the generated ones merged in, as beside this test).
#include "common/LanguageSupportImpl.h"
#include "common/Paths.h"
#include "platform/base/Text.h"
#include "platform/win32/Module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = DTM_SOURCE_ROOT;

// The libraries of the DTM; the frame and the platform show no DTM texts.
const char* const kLibraries[] = {"common", "fdtenums", "DeviceModel", "dtmbase", "DTMSpecific", "Tessaro"};

// Upper-case literals of these sources that are names, not text keys.
const std::set<std::string> kNotKeys = {
    "ABOUT_VIEW_URL", // a named item of the branding data
    "LOG_LEVEL_ERROR",         "LOG_LEVEL_WARNING", "LOG_LEVEL_INFO", "LOG_LEVEL_TRACE",
    "LOG_LEVEL_LIBRARY_TRACE", "VARIANT_TRUE",      "VARIANT_FALSE",
};

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Source {
    std::string path;
    std::string text;
};

std::vector<Source> ProductSources() {
    std::vector<Source> sources;
    for (const char* library : kLibraries)
        for (const auto& entry : fs::recursive_directory_iterator(kRoot / library)) {
            const std::string relative = fs::relative(entry.path(), kRoot).generic_string();
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h") ||
                relative.find("/tests/") != std::string::npos ||
                relative.find("/generator/") != std::string::npos)
                continue;
            sources.push_back({relative, Read(entry.path())});
        }
    return sources;
}

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        found.push_back((*it)[1].str());
    return found;
}

std::vector<std::string> Range(int first, int last) {
    std::vector<std::string> numbers;
    for (int i = first; i <= last; ++i)
        numbers.push_back(std::to_string(i));
    return numbers;
}

// The error codes the framework declares, but 512, whose text is the exception's own.
std::vector<std::string> ErrorCodes() {
    std::vector<std::string> codes;
    for (const auto& code : Matches(Read(kRoot / "common/ErrorCode.h"), std::regex(R"(ERR_\w+ = (\d+))")))
        if (code != "512")
            codes.push_back(code);
    return codes;
}

// The literal prefixes the code completes at run time, with every completion it forms. The unit
// lists and status pictures of the updaters are formed by running them (LanguageTextTest).
std::map<std::string, std::vector<std::string>> Families() {
    return {
        {"ERROR_TEXT_", ErrorCodes()}, {"DIGIT_", Range(0, 15)}, {"cutoff_mode_method_", Range(14, 17)},
        {"pressureUnits_", {}},        {"disp_unit_", {}},       {"status_image_ImagePath_", {}},
    };
}

// Method bodies form keys from the method's name and a suffix ("name + L"_4""), also in the helpers
// they call: each definition's suffixes and calls, then every body's keys through its helpers.
class CMethodKeys {
public:
    void Add(const std::string& text) {
        static const std::regex definition(R"(\n[A-Za-z][^\n;]*?(\w+)::(\w+)\()");
        std::vector<std::pair<std::string, size_t>> starts;
        for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it)
            starts.push_back({(*it)[1].str() + "::" + (*it)[2].str(), static_cast<size_t>(it->position())});
        for (size_t i = 0; i < starts.size(); ++i) {
            const size_t stop = i + 1 < starts.size() ? starts[i + 1].second : text.size();
            const std::string body = text.substr(starts[i].second, stop - starts[i].second);
            Definition& d = m_definitions[starts[i].first];
            for (const auto& suffix : Matches(body, std::regex(R"(\bname \+ L"(_\w+)\")")))
                d.suffixes.insert(suffix);
            for (const auto& call : Matches(body, std::regex(R"(\b(\w+)\()")))
                d.calls.insert(call);
        }
    }

    std::set<std::string> Keys() const {
        std::set<std::string> keys;
        static const std::regex body(R"(CMethod_(\w+)::ExecuteBody)");
        for (const auto& [name, definition] : m_definitions) {
            std::smatch m;
            if (!std::regex_match(name, m, body))
                continue;
            std::set<std::string> suffixes, seen;
            Reach(name, suffixes, seen);
            for (const auto& suffix : suffixes)
                keys.insert(m[1].str() + suffix);
        }
        return keys;
    }

    size_t SuffixCount() const {
        size_t count = 0;
        for (const auto& [name, definition] : m_definitions)
            count += definition.suffixes.size();
        return count;
    }

private:
    struct Definition {
        std::set<std::string> suffixes;
        std::set<std::string> calls;
    };

    void Reach(const std::string& name, std::set<std::string>& suffixes, std::set<std::string>& seen) const {
        if (!seen.insert(name).second)
            return;
        const auto it = m_definitions.find(name);
        if (it == m_definitions.end())
            return;
        suffixes.insert(it->second.suffixes.begin(), it->second.suffixes.end());
        for (const auto& call : it->second.calls)
            Reach("CDeviceMethod::" + call, suffixes, seen);
    }

    std::map<std::string, Definition> m_definitions;
};

TEST(SourceTextKeys, EveryKeyTheSourcesPassHasAShippedText) {
    const std::vector<Source> sources = ProductSources();
    ASSERT_GT(sources.size(), 100u) << kRoot;
    const auto families = Families();
    const std::regex upperKey(R"re(L"([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)")re");
    const std::regex prefix(R"re(L"([A-Za-z]\w*_)"\s*\+)re");
    const std::regex methodText(R"re(\b(?:Text|Dictionary)\(L"(\w+)"\s*[,)])re");
    const std::regex stopText(R"re(\bSendOrStop\(\w+, L"(\w+)"\s*\))re");

    std::map<std::string, std::string> keys; // key -> where the sources use it
    CMethodKeys methodKeys;
    for (const Source& source : sources) {
        for (const auto& key : Matches(source.text, upperKey))
            if (!kNotKeys.count(key))
                keys.emplace(key, source.path);
        for (const auto& key : Matches(source.text, prefix)) {
            const auto family = families.find(key);
            if (family == families.end()) {
                ADD_FAILURE() << source.path << ": the key prefix " << key
                              << " is completed at run time; list its completions in Families()";
                continue;
            }
            for (const auto& completion : family->second)
                keys.emplace(key + completion, source.path);
        }
        if (source.path.rfind("DTMSpecific/", 0) == 0) {
            for (const auto* pattern : {&methodText, &stopText})
                for (const auto& key : Matches(source.text, *pattern))
                    keys.emplace(key, source.path);
            methodKeys.Add(source.text);
        }
    }
    for (const auto& key : methodKeys.Keys())
        keys.emplace(key, "a device method body");
    // The brace keys of the shipped XML files are translated when they are read.
    for (const auto& entry : fs::directory_iterator(kRoot / "Tessaro/XML"))
        for (const auto& key : Matches(Read(entry.path()), std::regex(R"re(="\{(\w+)\}")re")))
            keys.emplace(key, entry.path().filename().string());

    // The scan itself finds what it is meant to: literal, completed and method-name keys.
    EXPECT_TRUE(keys.count("UISERVICE_NONEXISTENT_PARAM") && keys.count("ERROR_TEXT_585") &&
                keys.count("cutoff_mode_method_17") && keys.count("set_lrv_actual_method_8"));
    EXPECT_TRUE(keys.count("reset_correct_method_7") && keys.count("reset_correct_method_1"));
    EXPECT_GE(methodKeys.SuffixCount(), 10u);

    CLanguageSupportImpl language;
    language.SetLanguageFromFile(JoinPath(GetModuleDirectory(nullptr), L".\\NLS\\Language.xml"), L"1033",
                                 false);
    for (const auto& [key, where] : keys) {
        EXPECT_TRUE(language.HasText(text::FromUtf8(key))) << key << " (" << where << ")";
        const std::wstring text = language.GetText(text::FromUtf8(key));
        EXPECT_EQ(text.find(L"##"), std::wstring::npos) << key;
    }
}

// The texts the code formats take the arguments the code passes.
TEST(SourceTextKeys, FormattedTextsFitTheirArguments) {
    CLanguageSupportImpl language;
    language.SetLanguageFromFile(JoinPath(GetModuleDirectory(nullptr), L".\\NLS\\Language.xml"), L"1033",
                                 false);
    auto text = [&](const wchar_t* key) { return language.GetText(key); };
    EXPECT_EQ(text::FormatSafe(text(L"EDMERROR_ENGINEERING_VALUE_OUT_OF_RANGE"), 0.0, 16777215.0),
              L"The value is out of range: enter a value from 0 to 16777215.");
    EXPECT_NO_THROW(text::FormatSafe(text(L"EDMERROR_ENGINEERING_VALUE_STRING_LENGTH_EXCEEDED"), 32LL));
    for (const wchar_t* key :
         {L"PARAMETER_ID_DUPLICATE", L"PARAMETER_ID_NOT_FOUND", L"COMMUNICATION_SERVICE_PARAM_NOT_EXIST"})
        EXPECT_NO_THROW(text::FormatSafe(text(key), 5LL)) << text::ToUtf8(key);
    for (const wchar_t* key : {L"COMMUNICATION_SERVICE_ERROR_READING_PARAM", L"ERROR_WRITING_PARAM",
                               L"DOWNLOAD_SERVICE_ERROR_WRITING_PARAM"})
        EXPECT_NO_THROW(text::FormatSafe(text(key), std::wstring(L"Tag"))) << text::ToUtf8(key);
    EXPECT_EQ(text::FormatSafe(text(L"UPLOAD_SERVICE_ERROR_READING_PARAM"), std::wstring(L"Tag"), 111LL),
              L"Reading Tag (parameter 111) from the device failed.");
    EXPECT_NO_THROW(text::FormatSafe(text(L"COMMUNICATION_HART_RETRIES_EXCEEDED"), 1LL, 2LL));
    EXPECT_EQ(text::FormatSafe(text(L"HART_COMMUNICATION_SERVICE_RESPONSE_CODE_MESSAGE"), 35LL, 1LL, 3LL,
                               std::wstring(L"Passed parameter too large")),
              L"HART command 35 (transaction 1) answered with response code 3: Passed parameter too large");
    // A text the code appends to keeps its trailing space.
    EXPECT_EQ(text(L"EXPORT_SERVICE_UNKNOWN_PARAM"), L"Unknown parameter ");
}

} // namespace
