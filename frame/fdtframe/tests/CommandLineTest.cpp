#include "frame/fdtframe/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fdtframe {
namespace {

std::vector<std::string> Words(const std::string& line) {
    return *SplitWords(line);
}

TEST(CommandLine, ParsesCommandsArgumentsAndOptions) {
    auto parsed = ParseCommandLine(Words("--fdt=1.2 new plant.fdtproject PT-1 --device-type \"PT 300\" "
                                         "--slave-address=5 --timeout=2.5 --trace"));
    ASSERT_TRUE(std::holds_alternative<Invocation>(parsed)) << std::get<UsageError>(parsed).message;
    const Invocation& call = std::get<Invocation>(parsed);
    EXPECT_EQ(call.command, "new");
    EXPECT_EQ(call.arguments, (std::vector<std::string>{"plant.fdtproject", "PT-1"}));
    EXPECT_EQ(call.Flag("--device-type"), "PT 300");
    EXPECT_EQ(call.Flag("--slave-address"), "5");
    EXPECT_EQ(call.options.fdtVersion, "1.2");
    EXPECT_DOUBLE_EQ(call.options.timeoutSeconds, 2.5);
    EXPECT_TRUE(call.options.trace);
    EXPECT_EQ(call.options.userLevel, "planningEngineer");

    parsed = ParseCommandLine(Words("method p t zero --answer yes --answer=ok"));
    ASSERT_TRUE(std::holds_alternative<Invocation>(parsed));
    EXPECT_EQ(std::get<Invocation>(parsed).flags.at("--answer"), (std::vector<std::string>{"yes", "ok"}));

    parsed = ParseCommandLine(Words("register a.so b.so"));
    ASSERT_TRUE(std::holds_alternative<Invocation>(parsed));
    EXPECT_EQ(std::get<Invocation>(parsed).arguments.size(), 2u);
}

TEST(CommandLine, HelpAndVersionNeedNoArguments) {
    for (const char* line : {"--help", "--version", "show --help", "--help set"}) {
        SCOPED_TRACE(line);
        auto parsed = ParseCommandLine(Words(line));
        ASSERT_TRUE(std::holds_alternative<Invocation>(parsed));
    }
    EXPECT_EQ(std::get<Invocation>(ParseCommandLine(Words("show --help"))).command, "show");
}

TEST(CommandLine, UsageErrorsNameWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "no command given"},
        {"frobnicate", "unknown command \"frobnicate\""},
        {"show plant.fdtproject", "missing <tag>"},
        {"set p t param", "missing <value>"},
        {"list p extra", "unexpected argument \"extra\""},
        {"list p --online", "unknown option --online"},
        {"new p t --slave-address 64", "--slave-address is 0 to 63"},
        {"new p t --slave-address", "--slave-address needs <n>"},
        {"new p t --device-type a --device-type b", "--device-type given twice"},
        {"show p t --online=yes", "--online takes no value"},
        {"--fdt=2.0 list p", "--fdt is 1.2 or 1.2.1"},
        {"--user-level=root list p", "--user-level is observer"},
        {"--timeout=0 list p", "--timeout is a number"},
        {"--timeout=abc list p", "--timeout is a number"},
        {"--log-level=6 list p", "--log-level is 1 to 5"},
        {"--hartip=localhost list p", "--hartip is <host:port>"},
        {"--hartip=:5094 list p", "--hartip is <host:port>"},
        {"--hartip=h:70000 list p", "--hartip is <host:port>"},
        {"--schemas list p", "--schemas needs a value"},
        {"simulate --port=-1", "--port is 0 to 65535"},
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        auto parsed = ParseCommandLine(Words(line));
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
        EXPECT_NE(std::get<UsageError>(parsed).message.find(expected), std::string::npos)
            << std::get<UsageError>(parsed).message;
    }
}

TEST(CommandLine, ProgramUsageListsEveryCommandOnItsOwnLine) {
    const std::string usage = ProgramUsage();
    for (const char* command : {"new", "info", "show", "set", "method", "online", "export", "delete", "list",
                                "run", "shell", "demo", "simulate", "register", "unregister"}) {
        SCOPED_TRACE(command);
        EXPECT_NE(usage.find("\n  " + std::string(command) + " "), std::string::npos);
        EXPECT_NE(CommandUsage(command).find(std::string("fdtframe [options] ") + command),
                  std::string::npos);
    }
    EXPECT_NE(CommandUsage("show").find("[--online] [--menu <id>]"), std::string::npos);
    EXPECT_NE(CommandUsage("method").find("[--answer <text>]..."), std::string::npos);
}

TEST(CommandLine, SplitWordsGroupsQuotesAndEscapes) {
    EXPECT_EQ(Words("  set p t \"Upper range\" 10\\ 0 \"\"  "),
              (std::vector<std::string>{"set", "p", "t", "Upper range", "10 0", ""}));
    EXPECT_FALSE(SplitWords("echo \"open").has_value());
}

} // namespace
} // namespace fdtframe
