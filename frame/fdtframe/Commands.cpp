#include "frame/fdtframe/Commands.h"

#include "frame/project/Project.h"
#include "frame/transmitter/SimulatedTransmitter.h"
#include "platform/base/HResult.h"
#include "platform/base/Text.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Module.h"
#include "platform/win32/Registry.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <unistd.h>

#ifndef FDTFRAME_VERSION
#define FDTFRAME_VERSION "0.0"
#endif

namespace fdtframe {
namespace {

// A failure worth its own exit code, with the text to show.
struct Failure {
    int code;
    std::string message;
};

constexpr GUID kDtmCategory = DTM_GUID("{036D1490-387B-11D4-86E1-00E0987270B9}");

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

std::string Describe(HRESULT hr) {
    std::string text = text::ToUtf8(HResultMessage(hr));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? Hex(hr) : text + " (" + Hex(hr) + ")";
}

// The DTM class of the ProgID: registered and of the FDT DTM category, else refused.
std::optional<Failure> FindDtmClass(const std::wstring& progId, CLSID& clsid) {
    const std::string name = text::ToUtf8(progId);
    if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid)))
        return Failure{kExitFailed, "cannot create the DTM \"" + name +
                                        "\": the class is not registered (fdtframe register installs it)"};
    const std::vector<CLSID> dtms = com::ClassesImplementingCategory(kDtmCategory);
    if (std::find(dtms.begin(), dtms.end(), clsid) == dtms.end())
        return Failure{kExitFailed, "cannot create the DTM \"" + name + "\": the class is not an FDT DTM"};
    return std::nullopt;
}

std::optional<Failure> CreateDtm(const std::wstring& progId, CComPtr<IUnknown>& dtm) {
    CLSID clsid{};
    if (auto failure = FindDtmClass(progId, clsid))
        return failure;
    const HRESULT hr = dtm.CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER);
    if (FAILED(hr))
        return Failure{kExitFailed,
                       "cannot create the DTM \"" + text::ToUtf8(progId) + "\": " + Describe(hr)};
    // The DTM's own interfaces are not served by this build of the frame yet.
    return Failure{kExitFailed, "the DTM \"" + text::ToUtf8(progId) +
                                    "\" was created, but this frame cannot drive it yet"};
}

std::optional<Failure> LoadExisting(const std::string& path, frameproject::CProject& project) {
    if (auto error = frameproject::LoadProject(path, project))
        return Failure{kExitFailed, error->message};
    return std::nullopt;
}

std::optional<Failure> Entry(const std::string& path, const std::string& tag, frameproject::CProject& project,
                             const frameproject::ProjectEntry*& entry) {
    if (auto failure = LoadExisting(path, project))
        return failure;
    entry = project.Find(text::FromUtf8(tag));
    if (!entry)
        return Failure{kExitFailed, "project \"" + path + "\" has no entry \"" + tag + "\""};
    return std::nullopt;
}

std::optional<Failure> OpenEntry(const Invocation& call) {
    frameproject::CProject project;
    const frameproject::ProjectEntry* entry = nullptr;
    if (auto failure = Entry(call.arguments[0], call.arguments[1], project, entry))
        return failure;
    CComPtr<IUnknown> dtm;
    return CreateDtm(entry->progId, dtm);
}

std::optional<Failure> New(const Invocation& call) {
    const std::string& path = call.arguments[0];
    frameproject::CProject project;
    if (auto error = frameproject::LoadProject(path, project, true))
        return Failure{kExitFailed, error->message};
    if (project.Find(text::FromUtf8(call.arguments[1])))
        return Failure{kExitFailed,
                       "project \"" + path + "\" already has an entry \"" + call.arguments[1] + "\""};
    CComPtr<IUnknown> dtm;
    return CreateDtm(kDtmProgId, dtm);
}

std::optional<Failure> List(const Invocation& call, Streams io) {
    frameproject::CProject project;
    if (auto failure = LoadExisting(call.arguments[0], project))
        return failure;
    for (const frameproject::ProjectEntry& entry : project.Entries()) {
        CComPtr<IUnknown> dtm;
        if (auto failure = CreateDtm(entry.progId, dtm))
            return Failure{failure->code,
                           "entry \"" + text::ToUtf8(entry.systemTag) + "\": " + failure->message};
    }
    (void)io;
    return std::nullopt;
}

// The library beside the program, else the build tree's.
std::string DefaultLibrary() {
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        folders.push_back(self.parent_path());
#ifdef FDTFRAME_SERVER_BUILD_DIR
    folders.emplace_back(FDTFRAME_SERVER_BUILD_DIR);
#endif
    for (const auto& folder : folders)
        for (const char* name : {"Tessaro.so", "libTessaro.so"})
            if (std::filesystem::exists(folder / name, ec))
                return (folder / name).string();
    return folders.empty() ? "Tessaro.so" : (folders.front() / "Tessaro.so").string();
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
                       std::string(entryPoint) + " of \"" + library + "\" failed: " + Describe(hr)};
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
        libraries.push_back(DefaultLibrary());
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

// name[@command][xcount], comma-separated: the faults the simulator starts with.
std::optional<std::vector<transmitter::Fault>> ParseFaults(const std::string& text) {
    using Kind = transmitter::Fault::Kind;
    static const std::pair<const char*, Kind> kinds[] = {
        {"busy", Kind::Busy},
        {"lost", Kind::Lost},
        {"late", Kind::Late},
        {"identity", Kind::IdentityByte},
        {"status", Kind::StatusBits},
        {"short", Kind::ShortReply},
        {"response", Kind::ResponseCode},
        {"communication", Kind::CommunicationStatus},
        {"nodevice", Kind::NoDevice},
        {"link", Kind::Link},
    };
    std::vector<transmitter::Fault> faults;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(start, end - start);
        start = end + 1;
        transmitter::Fault fault;
        fault.count = -1;
        if (const auto x = item.find('x'); x != std::string::npos && x + 1 < item.size() &&
                                           std::isdigit(static_cast<unsigned char>(item[x + 1]))) {
            fault.count = std::atoi(item.c_str() + x + 1);
            item.resize(x);
        }
        if (const auto at = item.find('@'); at != std::string::npos) {
            const int command = std::atoi(item.c_str() + at + 1);
            if (command < 0 || command > 255 || item.size() == at + 1)
                return std::nullopt;
            fault.command = static_cast<std::uint8_t>(command);
            item.resize(at);
        }
        const auto kind =
            std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return item == k.first; });
        if (kind == std::end(kinds))
            return std::nullopt;
        fault.kind = kind->second;
        if (fault.kind == Kind::IdentityByte)
            fault.value = 0xFF; // a foreign manufacturer
        if (fault.kind == Kind::Late)
            fault.delay = std::chrono::milliseconds(2000);
        faults.push_back(fault);
    }
    return faults;
}

std::optional<Failure> Simulate(const Invocation& call, Streams io) {
    const auto faults = ParseFaults(call.options.simulate);
    if (!faults)
        return Failure{kExitUsage, "--simulate: unknown fault in \"" + call.options.simulate + "\""};
    // The signals end the wait below; the server's threads must not take them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    transmitter::CSimulatedTransmitter device;
    for (const auto& fault : *faults)
        device.AddFault(fault);
    hartip::ServerSettings settings;
    settings.port =
        static_cast<std::uint16_t>(std::stoi(call.Flag("--port", std::to_string(hartip::kDefaultPort))));
    hartip::CHartIpServer server(device, settings);
    if (!server.Start())
        return Failure{kExitFailed, "cannot serve HART-IP on " + settings.bindAddress + ":" +
                                        std::to_string(settings.port)};
    io.out << "simulated transmitter on " << settings.bindAddress << ":" << server.Port() << " (Ctrl-C ends)"
           << std::endl;
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
    return std::nullopt;
}

// A walk through the frame's work, in a folder and registry store of its own (set up by Run).
std::optional<Failure> Demo(const Invocation& call, Streams io) {
    const std::string folder = std::getenv("DTM_APPDATA_DIR");
    auto step = [&](const std::string& text) {
        if (!call.options.quiet)
            io.out << "demo: " << text << std::endl;
    };
    step("working in " + folder);
    transmitter::CSimulatedTransmitter device;
    hartip::ServerSettings settings;
    settings.port = 0;
    hartip::CHartIpServer server(device, settings);
    if (!server.Start())
        return Failure{kExitFailed, "demo: cannot start the simulated transmitter"};
    step("simulated transmitter on " + settings.bindAddress + ":" + std::to_string(server.Port()));
    const std::string library = DefaultLibrary();
    step("register " + library);
    if (auto failure = CallServer(library, "DllRegisterServer"))
        return Failure{failure->code, "demo: " + failure->message};
    WriteMachineDefaults();
    Invocation create = call;
    create.command = "new";
    create.arguments = {folder + "/demo.fdtproject", "PT-101"};
    step("new " + create.arguments[0] + " " + create.arguments[1]);
    if (auto failure = New(create))
        return Failure{failure->code, "demo: " + failure->message};
    return std::nullopt;
}

std::optional<Failure> RunScript(const Invocation& call, Streams io, bool interactive);

std::optional<Failure> Dispatch(const Invocation& call, Streams io) {
    const std::string& c = call.command;
    if (c == "register" || c == "unregister")
        return Register(call, c == "register", io);
    if (c == "simulate")
        return Simulate(call, io);
    if (c == "new")
        return New(call);
    if (c == "list")
        return List(call, io);
    if (c == "run" || c == "shell")
        return RunScript(call, io, c == "shell");
    if (c == "demo")
        return Demo(call, io);
    return OpenEntry(call);
}

// One line of a script: a command of the command line or one of the script's own.
std::optional<Failure> RunLine(const Options& options, const std::string& line, Streams io) {
    const auto words = SplitWords(line);
    if (!words)
        return Failure{kExitUsage, "unbalanced quotes"};
    if (words->empty() || words->front().starts_with("#"))
        return std::nullopt;
    const std::string& command = words->front();
    if (command == "echo") {
        for (std::size_t i = 1; i < words->size(); ++i)
            io.out << (i > 1 ? " " : "") << (*words)[i];
        io.out << "\n";
        return std::nullopt;
    }
    if (IsScriptCommand(command))
        return Failure{kExitFailed, command + ": no DTM is open"};
    if (command == "run" || command == "shell" || command == "demo" || command == "simulate")
        return Failure{kExitUsage, command + " cannot run inside a script"};
    auto parsed = ParseCommandLine(*words);
    if (auto* usage = std::get_if<UsageError>(&parsed))
        return Failure{kExitUsage, usage->message};
    Invocation call = std::get<Invocation>(std::move(parsed));
    call.options = options;
    return Dispatch(call, io);
}

std::optional<Failure> RunScript(const Invocation& call, Streams io, bool interactive) {
    std::ifstream file;
    std::istream* in = &io.in;
    if (!interactive && call.arguments[0] != "-") {
        file.open(call.arguments[0]);
        if (!file)
            return Failure{kExitFailed, "cannot read script \"" + call.arguments[0] + "\""};
        in = &file;
    }
    std::optional<Failure> first;
    std::string line;
    // A prompt only for someone typing.
    const bool prompt = interactive && ::isatty(STDIN_FILENO);
    for (int number = 1; (prompt && (io.out << "> " << std::flush), std::getline(*in, line)); ++number) {
        if (auto failure = RunLine(call.options, line, io)) {
            const std::string where =
                interactive ? "" : "line " + std::to_string(number) + " (" + line + "): ";
            if (interactive || call.options.keepGoing) {
                io.err << "fdtframe: " << where << failure->message << "\n";
                if (!first)
                    first = Failure{failure->code, ""};
                continue;
            }
            return Failure{failure->code, where + failure->message};
        }
    }
    if (prompt)
        io.out << "\n";
    return interactive ? std::nullopt : first;
}

} // namespace

int Run(const Invocation& call, Streams io) {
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
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        io.err << "fdtframe: cannot start the frame thread\n";
        return kExitFailed;
    }
    const auto failure = Dispatch(call, io);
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
    return Run(std::get<Invocation>(parsed), io);
}

} // namespace fdtframe
