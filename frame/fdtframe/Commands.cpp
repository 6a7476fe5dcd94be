#include "frame/fdtframe/Commands.h"

#include "frame/fdtframe/DebugLog.h"
#include "frame/fdtframe/UiCommand.h"
#include "frame/fdtframe/Workbench.h"
#include "frame/project/Project.h"
#include "frame/transmitter/SimulatedTransmitter.h"
#include "platform/base/HResult.h"
#include "platform/base/Text.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Module.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Sync.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <pthread.h>
#include <mutex>
#include <thread>
#include <unistd.h>

#ifndef FDTFRAME_VERSION
#define FDTFRAME_VERSION "0.0"
#endif

namespace fdtframe {
namespace {

using frameservices::DescribeHResult;

// The DTM's library and those of its user interfaces: beside the program, in lib/<name>/ of an
// installed tree, else in the build tree. The DTM's always (loading it names it when it is missing),
// the user interfaces' where they are.
std::vector<std::string> DefaultLibraries() {
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        folders.push_back(self.parent_path());
    std::map<std::string, std::string> built;
#ifdef FDTFRAME_BUILD_SERVERS
    // name=path;name=path...
    std::string list = FDTFRAME_BUILD_SERVERS;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        const std::string item = list.substr(start, end - start);
        if (const auto equals = item.find('='); equals != std::string::npos)
            built[item.substr(0, equals)] = item.substr(equals + 1);
        start = end + 1;
    }
#endif
    std::vector<std::string> libraries;
    for (const char* name : {"Tessaro", "Calderis", "Sorrelin", "Wendrake", "Lumivex"}) {
        std::vector<std::filesystem::path> candidates;
        for (const auto& folder : folders) {
            candidates.push_back(folder / (std::string(name) + ".so"));
            candidates.push_back(folder.parent_path() / "lib" / name / (std::string(name) + ".so"));
        }
        if (const auto it = built.find(name); it != built.end())
            candidates.emplace_back(it->second);
        const auto found = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const auto& file) { return std::filesystem::exists(file, ec); });
        if (found != candidates.end())
            libraries.push_back(found->string());
        else if (libraries.empty())
            libraries.push_back(candidates.empty() ? "Tessaro.so" : candidates.front().string());
    }
    return libraries;
}

std::optional<Failure> CallServer(const std::string& library, const char* entryPoint) {
    HMODULE module = LoadLibraryW(text::FromUtf8(library).c_str());
    if (!module)
        return Failure{kExitFailed, "cannot load \"" + library + "\""};
    using Entry = HRESULT (*)();
    const auto function = reinterpret_cast<Entry>(GetProcAddress(module, entryPoint));
    if (!function) {
        FreeLibrary(module);
        return Failure{kExitFailed, "\"" + library + "\" is not a COM server (no " + entryPoint + ")"};
    }
    const HRESULT hr = function();
    FreeLibrary(module);
    if (FAILED(hr))
        return Failure{kExitFailed,
                       std::string(entryPoint) + " of \"" + library + "\" failed: " + DescribeHResult(hr)};
    return std::nullopt;
}

// Machine values the DTM's user interface reads and a fresh registry store lacks.
void WriteMachineDefaults() {
    auto ensure = [](const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
        HKEY handle = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                            nullptr) != ERROR_SUCCESS)
            return;
        if (RegQueryValueExW(handle, name, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            RegSetValueExW(handle, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(handle);
    };
    static const wchar_t version[] = L"11.0";
    ensure(L"SOFTWARE\\Microsoft\\Internet Explorer", L"Version", REG_SZ, version, sizeof version);
    const DWORD quota = 10000;
    for (const wchar_t* name : {L"GDIProcessHandleQuota", L"USERProcessHandleQuota"})
        ensure(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows", name, REG_DWORD, &quota,
               sizeof quota);
}

std::optional<Failure> Register(const Invocation& call, bool add, Streams io) {
    std::vector<std::string> libraries = call.arguments;
    if (libraries.empty())
        libraries = DefaultLibraries();
    for (const std::string& library : libraries) {
        if (auto failure = CallServer(library, add ? "DllRegisterServer" : "DllUnregisterServer"))
            return failure;
        if (!call.options.quiet)
            io.out << (add ? "registered " : "unregistered ") << library << "\n";
    }
    if (add)
        WriteMachineDefaults();
    return std::nullopt;
}

std::optional<Failure> Simulate(const Invocation& call, Streams io, HANDLE interrupt) {
    const auto faults = ParseFaults(call.options.simulate);
    if (!faults)
        return Failure{kExitUsage, "--simulate: unknown fault in \"" + call.options.simulate + "\""};
    transmitter::CSimulatedTransmitter device;
    for (const auto& fault : *faults)
        device.AddFault(fault);
    hartip::ServerSettings settings;
    settings.port =
        static_cast<std::uint16_t>(std::stoi(call.Flag("--port", std::to_string(hartip::kDefaultPort))));
    // --trace: each request the device answers, to standard error.
    struct Traced : hartip::IFrameHandler {
        hartip::IFrameHandler& device;
        std::ostream& err;
        std::mutex mutex;
        Traced(hartip::IFrameHandler& d, std::ostream& e) : device(d), err(e) {}
        Reply Handle(const hartip::HartFrame& request) override {
            {
                std::lock_guard lock(mutex);
                err << "simulate: command " << int(request.command) << std::endl;
            }
            return device.Handle(request);
        }
    } traced(device, io.err);
    hartip::CHartIpServer server(call.options.trace ? static_cast<hartip::IFrameHandler&>(traced) : device,
                                 settings);
    if (!server.Start())
        return Failure{kExitFailed, "cannot serve HART-IP on " + settings.bindAddress + ":" +
                                        std::to_string(settings.port)};
    io.out << "simulated transmitter on " << settings.bindAddress << ":" << server.Port() << " (Ctrl-C ends)"
           << std::endl;
    if (interrupt)
        WaitForSingleObject(interrupt, INFINITE);
    server.Stop();
    return std::nullopt;
}

// The demo's walk as script lines; "{p}" is the project file, "{s}" the folder of the pictures
// (lines with it only with --snapshots).
const char* const kDemoLines[] = {
    "new {p} PT-101",
    "show {p} PT-101",
    "show {p} PT-101 --menu 1010019",
    "set {p} PT-101 111 \"DEMO PT-101\"",
    "snapshot {p} PT-101 --function 2 --menu 1010019 {s}/offline-ui.png",
    "save",
    "close",
    "open {p} PT-101",
    "online {p} PT-101",
    "show {p} PT-101 --online --menu 1005012",
    "set {p} PT-101 111 \"FRAME DEMO\" --online",
    "method {p} PT-101 zero_trim",
    "snapshot {p} PT-101 --function 3 --online --menu 1005012 {s}/online-ui.png",
    "snapshot {p} PT-101 --function 4 --online --wait-for 101.3 {s}/observe-ui.png",
    "snapshot {p} PT-101 --function 10 {s}/about-ui.png",
    "offline",
    "save",
    "close",
};

std::optional<Failure> Dispatch(const Invocation& call, Streams io, HANDLE interrupt, CWorkbench* bench);

// Lines of a script against one workbench: DTMs and connections stay open between them.
class CScript {
public:
    CScript(const Options& options, Streams io, HANDLE interrupt)
        : m_options(options), m_io(io), m_interrupt(interrupt), m_bench(options, io, interrupt) {}

    bool Interrupted() const { return m_interrupt && WaitForSingleObject(m_interrupt, 0) == WAIT_OBJECT_0; }

    std::optional<Failure> Line(const std::string& line) {
        auto words = SplitWords(line);
        if (!words)
            return Failure{kExitUsage, "unbalanced quotes"};
        if (words->empty() || words->front().starts_with("#"))
            return std::nullopt;
        const std::string& command = words->front();
        if (command == "echo") {
            for (std::size_t i = 1; i < words->size(); ++i)
                m_io.out << (i > 1 ? " " : "") << (*words)[i];
            m_io.out << "\n";
            return std::nullopt;
        }
        if (IsScriptCommand(command))
            return m_bench.ScriptWord(*words);
        if (command == "run" || command == "shell" || command == "demo" || command == "simulate" ||
            command == "ui")
            return Failure{kExitUsage, command + " cannot run inside a script"};
        // After open or select, a line may leave out the project and the tag.
        if (m_bench.HasSelection() && NeedsEntry(command) && Positional(*words) < Required(command))
            words->insert(words->begin() + 1, {m_bench.ProjectPath(), m_bench.Selected()});
        auto parsed = ParseCommandLine(*words);
        if (auto* usage = std::get_if<UsageError>(&parsed))
            return Failure{kExitUsage, usage->message};
        Invocation call = std::get<Invocation>(std::move(parsed));
        if (call.help) {
            m_io.out << CommandUsage(call.command);
            return std::nullopt;
        }
        call.options = m_options;
        return Dispatch(call, m_io, m_interrupt, &m_bench);
    }

    // Reads lines until the end, the first failure (unless keepGoing) or an interrupt.
    std::optional<Failure> Lines(std::istream& in, bool interactive) {
        std::optional<Failure> first;
        std::string line;
        // A prompt only for someone typing.
        const bool prompt = interactive && ::isatty(STDIN_FILENO);
        for (int number = 1; (prompt && (m_io.out << "> " << std::flush), std::getline(in, line)); ++number) {
            auto failure = Line(line);
            if (!failure && Interrupted())
                failure = Failure{kExitFailed, "interrupted"};
            if (!failure)
                continue;
            const std::string where =
                interactive ? "" : "line " + std::to_string(number) + " (" + line + "): ";
            if (Interrupted())
                return Failure{kExitFailed, where + failure->message};
            if (interactive || m_options.keepGoing) {
                m_io.err << "fdtframe: " << where << failure->message << "\n";
                if (!first)
                    first = Failure{failure->code, ""};
                continue;
            }
            return Failure{failure->code, where + failure->message};
        }
        if (prompt)
            m_io.out << "\n";
        return interactive ? std::nullopt : first;
    }

private:
    static bool NeedsEntry(const std::string& command) {
        return command != "new" && command != "list" && command != "register" && command != "unregister";
    }
    static std::size_t Required(const std::string& command) {
        return command == "set" ? 4 : command == "method" || command == "snapshot" ? 3 : 2;
    }
    // Words that are neither the command nor options (nor an option's value).
    static std::size_t Positional(const std::vector<std::string>& words) {
        std::size_t count = 0;
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (words[i].starts_with("--")) {
                if (words[i].find('=') == std::string::npos &&
                    (words[i] == "--menu" || words[i] == "--answer" || words[i] == "--device-type" ||
                     words[i] == "--slave-address" || words[i] == "--function" || words[i] == "--wait-for" ||
                     words[i] == "--tree"))
                    ++i;
                continue;
            }
            ++count;
        }
        return count;
    }

    Options m_options;
    Streams m_io;
    HANDLE m_interrupt;
    CWorkbench m_bench;
};

// A walk through the frame's work, in a folder and registry store of its own (set up by Run).
std::optional<Failure> Demo(const Invocation& call, Streams io, HANDLE interrupt) {
    const std::string folder = std::getenv("DTM_APPDATA_DIR");
    auto step = [&](const std::string& text) {
        if (!call.options.quiet)
            io.out << "demo: " << text << std::endl;
    };
    step("working in " + folder);
    for (const std::string& library : DefaultLibraries()) {
        step("register " + library);
        if (auto failure = CallServer(library, "DllRegisterServer"))
            return Failure{failure->code, "demo: " + failure->message};
    }
    WriteMachineDefaults();
    const std::string project = folder + "/demo.fdtproject";
    std::string pictures;
    if (call.Has("--snapshots")) {
        std::error_code ec;
        pictures = std::filesystem::absolute(call.Flag("--snapshots", "."), ec).string();
        if (!std::filesystem::is_directory(pictures, ec))
            return Failure{kExitFailed, "demo: --snapshots: no folder \"" + call.Flag("--snapshots") + "\""};
    }
    CScript script(call.options, io, interrupt);
    for (std::string line : kDemoLines) {
        if (const auto at = line.find("{p}"); at != std::string::npos)
            line.replace(at, 3, "\"" + project + "\"");
        const auto at = line.find("{s}");
        if (at != std::string::npos && pictures.empty())
            continue;
        if (at != std::string::npos)
            line.replace(at, 3, "\"" + pictures + "\"");
        step(line);
        auto failure = script.Line(line);
        // A picture the DTM or the servers cannot give yet does not end the walk.
        if (failure && at != std::string::npos) {
            io.err << "fdtframe: demo: no picture: " << failure->message << "\n";
            continue;
        }
        if (failure)
            return Failure{failure->code, "demo: " + line + ": " + failure->message};
        if (script.Interrupted())
            return Failure{kExitFailed, "demo: interrupted"};
    }
    step("done");
    return std::nullopt;
}

std::optional<Failure> RunScript(const Invocation& call, Streams io, HANDLE interrupt, bool interactive) {
    std::ifstream file;
    std::istream* in = &io.in;
    if (!interactive && call.arguments[0] != "-") {
        file.open(call.arguments[0]);
        if (!file)
            return Failure{kExitFailed, "cannot read script \"" + call.arguments[0] + "\""};
        in = &file;
    }
    CScript script(call.options, io, interrupt);
    if (interactive)
        if (auto failure = script.Line("open \"" + call.arguments[0] + "\""))
            return failure;
    return script.Lines(*in, interactive);
}

std::optional<Failure> Dispatch(const Invocation& call, Streams io, HANDLE interrupt, CWorkbench* bench) {
    const std::string& c = call.command;
    if (c == "register" || c == "unregister")
        return Register(call, c == "register", io);
    if (c == "simulate")
        return Simulate(call, io, interrupt);
    if (c == "run" || c == "shell")
        return RunScript(call, io, interrupt, c == "shell");
    if (c == "demo")
        return Demo(call, io, interrupt);
    if (c == "ui")
        return RunUi(call, io, interrupt);
    if (bench)
        return bench->Command(call);
    CWorkbench single(call.options, io, interrupt);
    return single.Command(call);
}

} // namespace

int Run(const Invocation& call, Streams io, HANDLE interrupt) {
    if (call.version) {
        io.out << "fdtframe " << FDTFRAME_VERSION << "\n";
        return kExitOk;
    }
    if (call.help) {
        io.out << (call.command.empty() ? ProgramUsage() : CommandUsage(call.command));
        return kExitOk;
    }
    // The demo's registry store and data live in a folder of their own, gone at the end.
    std::string demoFolder;
    if (call.command == "demo") {
        std::string pattern = (std::filesystem::temp_directory_path() / "fdtframe-demo-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            io.err << "fdtframe: demo: cannot create a temporary folder\n";
            return kExitFailed;
        }
        demoFolder = pattern;
        ::setenv("DTM_APPDATA_DIR", demoFolder.c_str(), 1);
        ::setenv("DTM_REGISTRY_DIR", (demoFolder + "/registry").c_str(), 1);
    }
    struct Cleanup {
        std::string folder;
        ~Cleanup() {
            std::error_code ec;
            if (!folder.empty())
                std::filesystem::remove_all(folder, ec);
        }
    } cleanup{demoFolder};
    const CDebugLog debugLog(call.options.trace);
    if (call.options.logLevel)
        io.err << "fdtframe: --log-level: no FDT call hands a DTM its log level; the DTM takes it from "
                  "\"LogLevel\" in XML/DTMSettings.xml beside its library\n";
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        io.err << "fdtframe: cannot start the frame thread\n";
        return kExitFailed;
    }
    const auto failure = Dispatch(call, io, interrupt, nullptr);
    CoFreeUnusedLibraries();
    CoUninitialize();
    if (!failure)
        return kExitOk;
    if (!failure->message.empty())
        io.err << "fdtframe: " << failure->message << "\n";
    return failure->code;
}

int Main(const std::vector<std::string>& args, Streams io) {
    auto parsed = ParseCommandLine(args);
    if (auto* usage = std::get_if<UsageError>(&parsed)) {
        io.err << "fdtframe: " << usage->message << "\n"
               << (usage->command.empty() ? ProgramUsage() : CommandUsage(usage->command));
        return kExitUsage;
    }
    // Ctrl-C and SIGTERM end the waits; the threads the frame starts inherit the blocked set, so
    // only the watcher takes them. A second one ends the process at once.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    HANDLE interrupt = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread([signals, interrupt] {
        for (int count = 0;; ++count) {
            int signal = 0;
            if (sigwait(&signals, &signal) != 0)
                continue;
            if (count > 0)
                std::_Exit(kExitFailed);
            SetEvent(interrupt);
        }
    }).detach();
    return Run(std::get<Invocation>(parsed), io, interrupt);
}

} // namespace fdtframe
