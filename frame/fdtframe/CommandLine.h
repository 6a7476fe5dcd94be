// fdtframe's command line: the commands with their arguments, the frame options, and the usage
// texts. Parsing only; nothing here touches a DTM.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fdtframe {

struct Options {
    std::string fdtVersion = "1.2.1";
    std::string userLevel = "planningEngineer";
    std::string schemas;
    std::optional<std::string> answer;
    std::string simulate;
    std::string hartip; // host:port, empty: the built-in simulator
    double timeoutSeconds = 30;
    bool trace = false;
    bool quiet = false;
    bool keepGoing = false;
    bool console = false;        // every user interface is the console control
    std::optional<int> logLevel; // the DTM reads its own from its settings file
};

struct Invocation {
    Options options;
    std::string command; // empty with help or version
    std::vector<std::string> arguments;
    std::map<std::string, std::vector<std::string>> flags; // command options; switches hold ""
    bool help = false;
    bool version = false;

    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
    std::string Flag(const std::string& flag, std::string fallback = {}) const;
};

struct UsageError {
    std::string message;
    std::string command; // the command whose usage applies, empty: the program's
};

// args without the program name.
std::variant<Invocation, UsageError> ParseCommandLine(const std::vector<std::string>& args);
// A script line: a command and its arguments as words; double quotes group, backslash escapes.
std::optional<std::vector<std::string>> SplitWords(const std::string& line);

std::string ProgramUsage();
std::string CommandUsage(const std::string& command);
bool IsCommand(const std::string& name);
// Commands that only a script knows (open, select, ...).
bool IsScriptCommand(const std::string& name);

} // namespace fdtframe
