// Every text key the DTM's sources pass to the language support has a text in the language file
// the DTM ships (the checked-in texts with the generated ones merged in, as beside this test).
#include "common/LanguageSupportImpl.h"
#include "common/Paths.h"
#include "platform/base/Text.h"
#include "platform/win32/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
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

bool IsWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsUpperKey(const std::string& text) {
    // A capital letter, then capitals and digits in groups joined by single underscores.
    if (text.empty() || !std::isupper(static_cast<unsigned char>(text[0])) ||
        text.find('_') == std::string::npos || text.back() == '_' || text.find("__") != std::string::npos)
        return false;
    for (char c : text)
        if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
              c == '_'))
            return false;
    return true;
}

bool IsWord(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsWordCharacter);
}

// A wide string literal of a source: its text, and the source around it.
struct Literal {
    std::string text;
    std::string before; // the source up to the L"
    std::string after;  // the source after the closing quote, spaces skipped
};

std::vector<Literal> WideLiterals(const std::string& source) {
    std::vector<Literal> literals;
    for (size_t at = source.find("L\""); at != std::string::npos; at = source.find("L\"", at + 1)) {
        if (at > 0 && IsWordCharacter(source[at - 1]))
            continue;
        size_t close = at + 2;
        while (close < source.size() && source[close] != '"' && source[close] != '\n')
            close += source[close] == '\\' ? 2 : 1;
        if (close >= source.size() || source[close] != '"')
            continue;
        size_t next = close + 1;
        while (next < source.size() && source[next] == ' ')
            ++next;
        literals.push_back({source.substr(at + 2, close - at - 2),
                            source.substr(at > 80 ? at - 80 : 0, at > 80 ? 80 : at), source.substr(next, 1)});
        at = close;
    }
    return literals;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The call whose first argument the literal is ("Text(L"..."" gives "Text").
std::string CalledWith(const std::string& before) {
    if (before.empty() || before.back() != '(')
        return std::string();
    size_t start = before.size() - 1;
    while (start > 0 && IsWordCharacter(before[start - 1]))
        --start;
    return before.substr(start, before.size() - 1 - start);
}

// The identifiers of the source that are followed by '('.
std::set<std::string> Calls(const std::string& source) {
    std::set<std::string> calls;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] != '(' || i == 0 || !IsWordCharacter(source[i - 1]))
            continue;
        size_t start = i;
        while (start > 0 && IsWordCharacter(source[start - 1]))
            --start;
        calls.insert(source.substr(start, i - start));
    }
    return calls;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Range(int first, int last) {
    std::vector<std::string> numbers;
    for (int i = first; i <= last; ++i)
        numbers.push_back(std::to_string(i));
    return numbers;
}

// The error codes the framework declares ("ERR_X = 513,"), but 512, whose text is the exception's own.
std::vector<std::string> ErrorCodes() {
    std::vector<std::string> codes;
    for (const auto& line : Lines(Read(kRoot / "common/ErrorCode.h"))) {
        const size_t name = line.find("ERR_"), equals = line.find(" = ");
        if (name == std::string::npos || equals == std::string::npos)
            continue;
        const std::string code = line.substr(equals + 3, line.find(',', equals) - equals - 3);
        if (!code.empty() &&
            std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            code != "512")
            codes.push_back(code);
    }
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
        // A definition starts on a line at the left margin that names "Class::Function(".
        std::string current;
        for (const auto& line : Lines(text)) {
            if (!line.empty() && std::isalpha(static_cast<unsigned char>(line[0])) &&
                line.find(';') == std::string::npos)
                if (const std::string name = QualifiedName(line); !name.empty())
                    current = name;
            if (current.empty())
                continue;
            Definition& d = m_definitions[current];
            for (const Literal& literal : WideLiterals(line))
                if (EndsWith(literal.before, "name + ") && IsWord(literal.text))
                    d.suffixes.insert(literal.text);
            const auto calls = Calls(line);
            d.calls.insert(calls.begin(), calls.end());
        }
    }

    std::set<std::string> Keys() const {
        std::set<std::string> keys;
        const std::string prefix = "CMethod_", body = "::ExecuteBody";
        for (const auto& [name, definition] : m_definitions) {
            if (name.rfind(prefix, 0) != 0 || !EndsWith(name, body))
                continue;
            std::set<std::string> suffixes, seen;
            Reach(name, suffixes, seen);
            for (const auto& suffix : suffixes)
                keys.insert(name.substr(prefix.size(), name.size() - prefix.size() - body.size()) + suffix);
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

    static std::string QualifiedName(const std::string& line) {
        for (size_t colons = line.find("::"); colons != std::string::npos;
             colons = line.find("::", colons + 2)) {
            size_t start = colons, end = colons + 2;
            while (start > 0 && IsWordCharacter(line[start - 1]))
                --start;
            while (end < line.size() && IsWordCharacter(line[end]))
                ++end;
            if (start < colons && end > colons + 2 && end < line.size() && line[end] == '(')
                return line.substr(start, end - start);
        }
        return std::string();
    }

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
    std::map<std::string, std::string> keys; // key -> where the sources use it
    CMethodKeys methodKeys;
    for (const Source& source : sources) {
        const bool deviceLayer = source.path.rfind("DTMSpecific/", 0) == 0;
        for (const Literal& literal : WideLiterals(source.text)) {
            if (literal.after == "+" && IsWord(literal.text) && EndsWith(literal.text, "_")) {
                const auto family = families.find(literal.text);
                if (family == families.end()) {
                    ADD_FAILURE() << source.path << ": the key prefix " << literal.text
                                  << " is completed at run time; list its completions in Families()";
                    continue;
                }
                for (const auto& completion : family->second)
                    keys.emplace(literal.text + completion, source.path);
            } else if (IsUpperKey(literal.text) && !kNotKeys.count(literal.text)) {
                keys.emplace(literal.text, source.path);
            } else if (deviceLayer && IsWord(literal.text) &&
                       (literal.after == "," || literal.after == ")")) {
                // The texts of the method bodies: Text(L"..."), Dictionary(L"..."), SendOrStop(n, L"...").
                const std::string call = CalledWith(literal.before);
                const std::string stop = "SendOrStop(";
                const size_t stopAt = literal.before.rfind(stop);
                const bool stopText =
                    stopAt != std::string::npos && EndsWith(literal.before, ", ") &&
                    IsWord(literal.before.substr(stopAt + stop.size(),
                                                 literal.before.size() - 2 - stopAt - stop.size()));
                if (call == "Text" || call == "Dictionary" || stopText)
                    keys.emplace(literal.text, source.path);
            }
        }
        if (deviceLayer)
            methodKeys.Add(source.text);
    }
    for (const auto& key : methodKeys.Keys())
        keys.emplace(key, "a device method body");
    // The brace keys of the shipped XML files are translated when they are read.
    for (const auto& entry : fs::directory_iterator(kRoot / "Tessaro/XML")) {
        const std::string xml = Read(entry.path());
        for (size_t at = xml.find("=\"{"); at != std::string::npos; at = xml.find("=\"{", at + 1)) {
            const size_t close = xml.find("}\"", at);
            if (close != std::string::npos && IsWord(xml.substr(at + 3, close - at - 3)))
                keys.emplace(xml.substr(at + 3, close - at - 3), entry.path().filename().string());
        }
    }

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
