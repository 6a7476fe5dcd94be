// The about page and the about user interface's texts as the DTM ships them beside its library:
// the page the branding names, with the logo the branding names, and a copyright text that takes
// the manufacturer.
#include "common/LanguageSupportImpl.h"
#include "common/Paths.h"
#include "platform/win32/Module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Beside(const char* file) {
    return fs::read_symlink("/proc/self/exe").parent_path() / file;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(ShippedAboutPage, BrandingNamesThePageAndThePageShowsTheBrandingLogo) {
    const std::string branding = Read(Beside("XML/DTMInfo.xml"));
    ASSERT_NE(std::string::npos, branding.find("<AboutFile path=\"HTML\\About.htm\"/>"));
    ASSERT_NE(std::string::npos, branding.find("<CompanyLogo path=\"Images\\OrbelleLogo.bmp\"/>"));
    const std::string page = Read(Beside("HTML/About.htm"));
    ASSERT_FALSE(page.empty()) << "the page is not beside the DTM";
    EXPECT_NE(std::string::npos, page.find("<h1>"));
    EXPECT_NE(std::string::npos, page.find("<img src=\"../Images/OrbelleLogo.bmp\""));
}

TEST(ShippedAboutPage, CopyrightTakesTheManufacturerForItsOneField) {
    CLanguageSupportImpl language;
    language.SetLanguageFromFile(JoinPath(GetModuleDirectory(nullptr), L".\\NLS\\Language.xml"), L"1033",
                                 false);
    ASSERT_TRUE(language.HasText(L"ABOUTUI_MESSAGE"));
    ASSERT_TRUE(language.HasText(L"ABOUTUI_COPYRIGHT"));
    const std::wstring copyright = language.GetText(L"ABOUTUI_COPYRIGHT");
    const size_t field = copyright.find(L"%s");
    ASSERT_NE(std::wstring::npos, field);
    std::wstring expected = copyright;
    expected.replace(field, 2, L"Orbelle");
    EXPECT_EQ(expected, FormatLanguageText(copyright, std::wstring(L"Orbelle")));
}
