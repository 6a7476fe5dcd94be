#include "frame/fdtframe/Progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fdtframe {
namespace {

void Upload(CProgressLine& progress) {
    for (int percent : {0, 50, 50, 100})
        progress.Show(L"PT-1", L"Upload", percent, true);
    progress.Show(L"PT-1", L"Upload", 100, false);
}

TEST(Progress, ATerminalRewritesOneLineOtherOutputGetsALinePerChange) {
    std::ostringstream terminal, plain;
    {
        CProgressLine line(terminal, true);
        Upload(line);
    }
    EXPECT_EQ(terminal.str(), "\r\033[KPT-1: Upload 0%\r\033[KPT-1: Upload 50%\r\033[KPT-1: Upload 100%\n");
    {
        CProgressLine line(plain, false);
        Upload(line);
    }
    EXPECT_EQ(plain.str(), "PT-1: Upload 0%\nPT-1: Upload 50%\nPT-1: Upload 100%\n");
}

TEST(Progress, SettingsFollowTheOptions) {
    std::ostringstream out, err;
    CProgressLine line(out, true);
    Options options;
    options.fdtVersion = "1.2";
    options.answer = "yes";
    options.trace = true;
    auto settings = MakeFrameSettings(options, out, err, line);
    EXPECT_EQ(settings.fdtVersion, "1.2");
    EXPECT_EQ(settings.answer, std::optional<std::wstring>(L"yes"));
    settings.progress(L"PT-1", L"Upload", 10, true);
    settings.error(L"PT-1: busy"); // ends the progress line first
    settings.trace(L"x");
    EXPECT_EQ(out.str(), "\r\033[KPT-1: Upload 10%\n");
    EXPECT_EQ(err.str(), "PT-1: busy\ntrace: x\n");

    options.quiet = true;
    options.trace = false;
    std::ostringstream quiet;
    CProgressLine silent(quiet, false);
    settings = MakeFrameSettings(options, quiet, quiet, silent);
    settings.progress(L"PT-1", L"Upload", 10, true);
    EXPECT_EQ(quiet.str(), "");
    EXPECT_FALSE(settings.trace);
}

} // namespace
} // namespace fdtframe
