#include "frame/fdtframe/CommandLine.h"

#include <algorithm>
#include <charconv>

namespace fdtframe {
namespace {

struct FlagSpec {
    const char* name;
    const char* value; // null: a switch
    bool repeatable;
};

struct CommandSpec {
    const char* name;
    std::vector<const char*> arguments; // required, in order
    const char* rest;                   // any number more (null: none)
    std::vector<FlagSpec> flags;
    const char* summary;
};

const std::vector<CommandSpec>& Commands() {
    static const std::vector<CommandSpec> commands = {
        {"new",
         {"<project>", "<tag>"},
         nullptr,
         {{"--device-type", "<name>", false}, {"--slave-address", "<n>", false}},
         "create a configured entry (the project too if missing) and save it"},
        {"info", {"<project>", "<tag>"}, nullptr, {}, "show the DTM's information and functions"},
        {"show",
         {"<project>", "<tag>"},
         nullptr,
         {{"--online", nullptr, false}, {"--menu", "<id>", false}},
         "show the menus, or one menu's parameters, from the data set or the device"},
        {"set",
         {"<project>", "<tag>", "<parameter>", "<value>"},
         nullptr,
         {{"--online", nullptr, false}},
         "change a parameter by id or label: saved, or written to the device"},
        {"method",
         {"<project>", "<tag>", "<name>"},
         nullptr,
         {{"--answer", "<text>", true}},
         "run a method, answering its pages"},
        {"online", {"<project>", "<tag>"}, nullptr, {}, "connect, check the identity, upload, release"},
        {"ui",
         {"<project>", "<tag>"},
         nullptr,
         {{"--function", "<id>", false}, {"--online", nullptr, false}},
         "show a function's user interface in an X window (default 2; --online: connected, default 3)"},
        {"export", {"<project>", "<tag>"}, nullptr, {}, "print the parameter document"},
        {"snapshot",
         {"<project>", "<tag>", "<out.png>"},
         nullptr,
         {{"--function", "<id>", false},
          {"--online", nullptr, false},
          {"--menu", "<id>", false},
          {"--wait-for", "<text>", false},
          {"--tree", "<file>", false}},
         "render a function's user interface into a PNG file, without a display"},
        {"delete", {"<project>", "<tag>"}, nullptr, {}, "remove an entry and save"},
        {"list", {"<project>"}, nullptr, {}, "list the entries: tag, device type, data-set state, modified"},
        {"run", {"<script>"}, nullptr, {}, "run the commands of a script, one a line (-: standard input)"},
        {"shell", {"<project>"}, nullptr, {}, "read commands from the terminal"},
        {"demo",
         {},
         nullptr,
         {{"--snapshots", "<dir>", false}},
         "walk through a session against the simulator in a temporary folder (--snapshots: and picture "
         "the user interfaces into the folder)"},
        {"simulate", {}, nullptr, {{"--port", "<n>", false}}, "serve the simulated transmitter over HART-IP"},
        {"register",
         {},
         "[<library>...]",
         {},
         "register DTM libraries (default: the DTM and its user interfaces beside the program)"},
        {"unregister", {}, "[<library>...]", {}, "unregister DTM libraries (default: as register)"},
    };
    return commands;
}

const CommandSpec* FindCommand(const std::string& name) {
    for (const CommandSpec& c : Commands())
        if (name == c.name)
            return &c;
    return nullptr;
}

std::optional<long> Integer(const std::string& text, long low, long high) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// A frame option; a usage error text when its value is wrong, none when it is not a frame option.
std::optional<std::string> FrameOption(const std::string& name, const std::optional<std::string>& value,
                                       Options& options, bool& known) {
    known = true;
    auto need = [&]() -> std::optional<std::string> {
        if (!value || value->empty())
            return name + " needs a value (" + name + "=...)";
        return std::nullopt;
    };
    if (name == "--trace" || name == "--quiet" || name == "--keep-going" || name == "--console") {
        if (value)
            return name + " takes no value";
        (name == "--trace"     ? options.trace
         : name == "--quiet"   ? options.quiet
         : name == "--console" ? options.console
                               : options.keepGoing) = true;
        return std::nullopt;
    }
    if (name != "--fdt" && name != "--user-level" && name != "--schemas" && name != "--answer" &&
        name != "--simulate" && name != "--hartip" && name != "--timeout" && name != "--log-level") {
        known = false;
        return std::nullopt;
    }
    if (auto missing = need())
        return missing;
    const std::string& v = *value;
    if (name == "--fdt") {
        if (v != "1.2" && v != "1.2.1")
            return "--fdt is 1.2 or 1.2.1, not \"" + v + "\"";
        options.fdtVersion = v;
    } else if (name == "--user-level") {
        static const char* const levels[] = {"observer", "operator", "maintenance", "planningEngineer"};
        if (std::none_of(std::begin(levels), std::end(levels), [&](const char* l) { return v == l; }))
            return "--user-level is observer, operator, maintenance or planningEngineer, not \"" + v + "\"";
        options.userLevel = v;
    } else if (name == "--schemas") {
        options.schemas = v;
    } else if (name == "--answer") {
        options.answer = v;
    } else if (name == "--simulate") {
        options.simulate = v;
    } else if (name == "--hartip") {
        const auto colon = v.rfind(':');
        if (colon == std::string::npos || colon == 0 || !Integer(v.substr(colon + 1), 1, 65535))
            return "--hartip is <host:port>, not \"" + v + "\"";
        options.hartip = v;
    } else if (name == "--timeout") {
        double seconds = 0;
        const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), seconds);
        if (error != std::errc() || end != v.data() + v.size() || !(seconds > 0) || seconds > 86400)
            return "--timeout is a number of seconds above 0, not \"" + v + "\"";
        options.timeoutSeconds = seconds;
    } else if (name == "--log-level") {
        const auto level = Integer(v, 1, 5);
        if (!level)
            return "--log-level is 1 to 5, not \"" + v + "\"";
        options.logLevel = static_cast<int>(*level);
    }
    return std::nullopt;
}

std::optional<std::string> CheckFlagValue(const std::string& name, const std::string& value) {
    if (name == "--slave-address" && !Integer(value, 0, 63))
        return "--slave-address is 0 to 63, not \"" + value + "\"";
    if (name == "--port" && !Integer(value, 0, 65535))
        return "--port is 0 to 65535, not \"" + value + "\"";
    return std::nullopt;
}

} // namespace

std::string Invocation::Flag(const std::string& flag, std::string fallback) const {
    const auto it = flags.find(flag);
    return it == flags.end() || it->second.empty() ? fallback : it->second.back();
}

std::variant<Invocation, UsageError> ParseCommandLine(const std::vector<std::string>& args) {
    Invocation result;
    const CommandSpec* command = nullptr;
    bool optionsEnded = false;
    auto error = [&](std::string message) { return UsageError{std::move(message), result.command}; };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 2 && arg.starts_with("--")) {
            const auto equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            std::optional<std::string> value;
            if (equals != std::string::npos)
                value = arg.substr(equals + 1);
            if (name == "--help" || name == "--version") {
                (name == "--help" ? result.help : result.version) = true;
                continue;
            }
            // A command's own option wins over the frame's of that name (method's --answer).
            const FlagSpec* flag = nullptr;
            if (command)
                for (const FlagSpec& f : command->flags)
                    if (name == f.name)
                        flag = &f;
            if (!flag) {
                bool known = false;
                if (auto message = FrameOption(name, value, result.options, known))
                    return error(*message);
                if (known)
                    continue;
                return error("unknown option " + name);
            }
            if (!flag->value) {
                if (value)
                    return error(name + " takes no value");
                value = "";
            } else if (!value) {
                if (i + 1 >= args.size())
                    return error(name + " needs " + flag->value);
                value = args[++i];
            }
            if (auto message = CheckFlagValue(name, *value))
                return error(*message);
            auto& values = result.flags[name];
            if (!values.empty() && !flag->repeatable)
                return error(name + " given twice");
            values.push_back(*value);
            continue;
        }
        if (!command) {
            command = FindCommand(arg);
            if (!command)
                return error("unknown command \"" + arg + "\"");
            result.command = arg;
            continue;
        }
        result.arguments.push_back(arg);
    }
    if (!command) {
        if (result.help || result.version)
            return result;
        return error("no command given");
    }
    if (result.help)
        return result;
    if (result.arguments.size() < command->arguments.size())
        return error("missing " + std::string(command->arguments[result.arguments.size()]));
    if (!command->rest && result.arguments.size() > command->arguments.size())
        return error("unexpected argument \"" + result.arguments[command->arguments.size()] + "\"");
    return result;
}

std::optional<std::vector<std::string>> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::string ProgramUsage() {
    std::string text = "usage: fdtframe [options] <command> [arguments]\n\ncommands:\n";
    for (const CommandSpec& c : Commands()) {
        std::string name = c.name;
        text += "  " + name + std::string(name.size() < 12 ? 12 - name.size() : 1, ' ') + c.summary + "\n";
    }
    text += "\noptions:\n"
            "  --fdt=<1.2|1.2.1>     FDT version the frame speaks (default 1.2.1)\n"
            "  --user-level=<level>  observer, operator, maintenance, planningEngineer (default)\n"
            "  --schemas=<folder>    folder of the FDT schema folders\n"
            "  --answer=<button>     answer to every dialog the DTM shows\n"
            "  --simulate=<faults>   faults of the simulated transmitter\n"
            "  --hartip=<host:port>  a HART-IP server in place of the simulator\n"
            "  --timeout=<s>         wait for a DTM's event at most this long (default 30)\n"
            "  --trace               FDT calls and events with their threads, to standard error\n"
            "  --quiet               no progress\n"
            "  --log-level=<1-5>     the DTM's log level: set in its XML/DTMSettings.xml, not passed\n"
            "  --keep-going          a script goes on after a failing line\n"
            "  --console             every user interface is the console control, none in a window\n"
            "  --help, --version\n\n"
            "fdtframe <command> --help shows a command's arguments.\n";
    return text;
}

std::string CommandUsage(const std::string& name) {
    const CommandSpec* c = FindCommand(name);
    if (!c)
        return ProgramUsage();
    std::string text = "usage: fdtframe [options] " + name;
    for (const char* a : c->arguments)
        text += std::string(" ") + a;
    if (c->rest)
        text += std::string(" ") + c->rest;
    for (const FlagSpec& f : c->flags)
        text += std::string(" [") + f.name + (f.value ? std::string(" ") + f.value : "") + "]" +
                (f.repeatable ? "..." : "");
    text += "\n  " + std::string(c->summary) + "\n";
    if (name == "run" || name == "shell")
        text += "\nlines: a command of fdtframe (after open or select without <project> <tag>), or\n"
                "  open <project> [<tag>]  open a project, and an entry's DTM\n"
                "  select <tag>            open an entry's DTM and work on it\n"
                "  offline [<tag>]         release the DTM's communication\n"
                "  answer <text>...        answers for the next dialogs and method pages\n"
                "  save [<tag>]            save the DTM's data set (all open ones) into the project\n"
                "  close [<tag>]           release the DTM (all, and the project) and its user interface\n"
                "  snapshot --function <id> <out.png>  open the function's user interface (it stays\n"
                "                          open from line to line) and render it\n"
                "  click <text or id>      click the control of the user interface\n"
                "  type <text>             type into its focused control\n"
                "  key <name>              Return, Tab, Shift+Tab, Escape, F1, Up, Ctrl+<letter> ...\n"
                "  select <item>           select its tree item (with no user interface open: an entry)\n"
                "  wait <text>             wait until a window of it shows the text\n"
                "  echo <words>, # comment\n";
    return text;
}

bool IsCommand(const std::string& name) {
    return FindCommand(name) != nullptr;
}

bool IsScriptCommand(const std::string& name) {
    static const char* const names[] = {"open", "select", "offline", "answer", "save", "close",
                                        "echo", "click",  "type",    "key",    "wait"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

} // namespace fdtframe
