// fdtframe as a process: exit codes, where the texts go, and what it leaves on disk, in a registry
// store and application-data folder of its own.
#include "frame/hartip/HartIpMessage.h"
#include "frame/hartip/Socket.h"
#include "platform/ui/x11/tests/Xvfb.h"
#include "platform/base/Text.h"
#include "platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <pty.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string out, err;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("fdtframe-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "registry");
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs fdtframe in the test's folder; input goes to its standard input.
    // prefix: shell commands before the program's (limits).
    Result Run(const std::string& arguments, const std::string& input = {}, const std::string& prefix = {}) {
        std::ofstream(m_dir / "in") << input;
        const std::string command = prefix + "cd '" + m_dir.string() + "' && DTM_REGISTRY_DIR='" +
                                    (m_dir / "registry").string() + "' DTM_APPDATA_DIR='" +
                                    (m_dir / "data").string() + "' '" FDTFRAME_PROGRAM "' " + arguments +
                                    " <in >out 2>err";
        const int status = std::system(command.c_str());
        Result r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadAll(m_dir / "out");
        r.err = ReadAll(m_dir / "err");
        return r;
    }

    fs::path m_dir;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(Program, HelpVersionAndUsageErrors) {
    Result r = Run("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(Contains(r.out, "\n  simulate ")) << r.out;
    EXPECT_EQ(r.err, "");
    r = Run("set --help");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(Contains(r.out, "set <project> <tag> <parameter> <value> [--online]")) << r.out;
    r = Run("--version");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.starts_with("fdtframe ")) << r.out;

    const std::pair<const char*, const char*> usage[] = {
        {"frobnicate", "usage: fdtframe [options] <command>"},
        {"", "no command given"},
        {"show plant.fdtproject", "usage: fdtframe [options] show <project> <tag>"},
        {"--fdt=1.3 list p", "--fdt is 1.2 or 1.2.1"},
        {"--simulate=melted simulate --port=0", "--simulate: unknown fault"},
    };
    for (const auto& [arguments, expected] : usage) {
        SCOPED_TRACE(arguments);
        r = Run(arguments);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Contains(r.err, expected)) << r.err;
    }
}

TEST_F(Program, UiNeedsADisplayItCanOpenAndTouchesNothingWithout) {
    const std::pair<const char*, const char*> cases[] = {
        {"unset DISPLAY; ",
         "fdtframe: ui needs an X display (DISPLAY is not set); fdtframe snapshot renders the "
         "same user interface into a PNG file\n"},
        {"export DISPLAY=:4093; ", "fdtframe: ui: cannot open the X display \":4093\"\n"},
    };
    for (const auto& [prefix, expected] : cases) {
        SCOPED_TRACE(prefix);
        const Result r = Run("ui plant.fdtproject PT-1", {}, prefix);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, expected);
        EXPECT_FALSE(fs::exists(m_dir / "plant.fdtproject"));
    }
}

TEST_F(Program, WithoutARegisteredDtmCommandsFailClearlyAndCreateNothing) {
    Result r = Run("new plant.fdtproject PT-1");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "cannot create the DTM \"Tessaro.DTMCore\": the class is not registered"))
        << r.err;
    EXPECT_FALSE(fs::exists(m_dir / "plant.fdtproject"));

    r = Run("show plant.fdtproject PT-1");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "cannot open project \"plant.fdtproject\"")) << r.err;
}

// Writes the class of the DTM's ProgID into the test's registry store, as a server's registration
// would, with or without the FDT DTM category.
void RegisterClass(const fs::path& store, bool dtmCategory) {
    ::setenv("DTM_REGISTRY_DIR", store.c_str(), 1);
    win32::ReloadRegistryForTest();
    auto set = [](const std::wstring& key, const std::wstring& value) {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &handle, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    };
    const std::wstring clsid = L"{5B1E3A20-8C47-4E0F-9D21-6A7F0C3B2E91}";
    set(L"Tessaro.DTMCore\\CLSID", clsid);
    set(L"CLSID\\" + clsid + L"\\InprocServer32", (store / "gone.so").wstring());
    if (dtmCategory)
        set(L"CLSID\\" + clsid + L"\\Implemented Categories\\{036D1490-387B-11D4-86E1-00E0987270B9}", L"");
    ::unsetenv("DTM_REGISTRY_DIR");
    win32::ReloadRegistryForTest();
}

TEST_F(Program, OnlyClassesOfTheDtmCategoryAreCreated) {
    RegisterClass(m_dir / "registry", false);
    Result r = Run("new plant.fdtproject PT-1");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "cannot create the DTM \"Tessaro.DTMCore\": the class is not an FDT DTM"))
        << r.err;

    RegisterClass(m_dir / "registry", true);
    r = Run("new plant.fdtproject PT-1");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "cannot create the DTM \"Tessaro.DTMCore\": ")) << r.err;
    EXPECT_FALSE(Contains(r.err, "not an FDT DTM")) << r.err;
    EXPECT_FALSE(Contains(r.err, "not registered")) << r.err;
    EXPECT_FALSE(fs::exists(m_dir / "plant.fdtproject"));
}

TEST_F(Program, ADamagedProjectIsRefusedAndUntouched) {
    const std::string damaged = "fdtframe-project 1\nentry\ntag PT-1\nprogid Tessaro.DTMCore\nclsid {nope}\n";
    std::ofstream(m_dir / "plant.fdtproject", std::ios::binary) << damaged;
    for (const char* arguments :
         {"list plant.fdtproject", "new plant.fdtproject PT-2", "info plant.fdtproject PT-1"}) {
        SCOPED_TRACE(arguments);
        const Result r = Run(arguments);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(Contains(r.err, "entry 1 \"PT-1\": missing or malformed class id")) << r.err;
    }
    EXPECT_EQ(ReadAll(m_dir / "plant.fdtproject"), damaged);
}

TEST_F(Program, RegisterRefusesWhatIsNoServer) {
    Result r = Run("register '" + (m_dir / "missing.so").string() + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "cannot load")) << r.err;
    // A shared library without the server's entry points.
    r = Run("unregister '" FDTFRAME_PLATFORM_LIBRARY "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "is not a COM server (no DllUnregisterServer)")) << r.err;
}

TEST_F(Program, AScriptStopsAtItsFirstFailingLineUnlessToldToGoOn) {
    const std::string script =
        "# a comment\necho one \"two  three\"\n\nnew plant.fdtproject PT-1\necho after\n";
    Result r = Run("run -", script);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "one two  three\n");
    EXPECT_TRUE(Contains(r.err, "line 4 (new plant.fdtproject PT-1): cannot create the DTM")) << r.err;

    r = Run("--keep-going run -", script);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "one two  three\nafter\n");

    std::ofstream(m_dir / "bad.script") << "echo x\nshow p\n";
    r = Run("run bad.script");
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(Contains(r.err, "line 2 (show p): missing <tag>")) << r.err;
}

// fdtframe simulate in a process of its own; its port, and its standard error for the trace.
class SimulateProcess {
public:
    explicit SimulateProcess(const fs::path& folder, const std::string& options = {})
        : m_err(folder / "simulate.err") {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::dup2(pipeFds[1], 1);
            ::close(pipeFds[0]);
            const std::string command =
                "exec '" FDTFRAME_PROGRAM "' " + options + " simulate --port=0 2>'" + m_err.string() + "'";
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        std::string line;
        char c = 0;
        while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(pipeFds[0]);
        if (line.starts_with("simulated transmitter on 127.0.0.1:"))
            m_port = std::stoi(line.substr(line.rfind(':') + 1));
    }
    ~SimulateProcess() { Stop(); }
    // Its exit code after SIGTERM; -1 when it did not exit by itself.
    int Stop() {
        if (m_child <= 0)
            return -1;
        ::kill(m_child, SIGTERM);
        int status = 0;
        ::waitpid(m_child, &status, 0);
        m_child = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int Port() const { return m_port; }
    std::string Err() const { return ReadAll(m_err); }

private:
    fs::path m_err;
    pid_t m_child = -1;
    int m_port = 0;
};

TEST_F(Program, SimulateServesUntilTerminated) {
    SimulateProcess simulator(m_dir);
    ASSERT_NE(simulator.Port(), 0);
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(simulator.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(s);
    EXPECT_EQ(simulator.Stop(), 0);
}

// The DTM's own library, when this build has it.
std::string DtmLibrary() {
    for (const char* name : {"Tessaro.so", "libTessaro.so"}) {
        const fs::path path = fs::path(FDTFRAME_SERVER_BUILD_DIR) / name;
        if (fs::exists(path))
            return path.string();
    }
    return {};
}

class ProgramWithDtm : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        m_library = DtmLibrary();
        if (m_library.empty())
            GTEST_SKIP() << "the DTM's library is not built";
        Result r = Run("register '" + m_library + "'");
        ASSERT_EQ(r.code, 0) << r.err;
        // A DTM whose entry points are still being built.
        r = Run("new probe.fdtproject PROBE");
        if (r.code != 0 && Contains(r.err, "(0x80004001)"))
            GTEST_SKIP() << "the DTM cannot be driven yet: " << r.err;
        fs::remove(m_dir / "probe.fdtproject");
    }
    std::string m_library;
};

// Reads and writes the program's registry store from the test process.
class StoreAccess {
public:
    explicit StoreAccess(const fs::path& folder) {
        ::setenv("DTM_REGISTRY_DIR", folder.c_str(), 1);
        win32::ReloadRegistryForTest();
    }
    ~StoreAccess() {
        ::unsetenv("DTM_REGISTRY_DIR");
        win32::ReloadRegistryForTest();
    }
    std::optional<std::wstring> Text(HKEY root, const wchar_t* key, const wchar_t* name) {
        wchar_t value[256] = {};
        DWORD size = sizeof value;
        if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return std::wstring(value);
    }
    bool Has(HKEY root, const wchar_t* key, const wchar_t* name) {
        DWORD size = 0;
        return RegGetValueW(root, key, name, RRF_RT_ANY, nullptr, nullptr, &size) == ERROR_SUCCESS;
    }
};

TEST_F(Program, RegisterWithoutLibrariesTakesTheDtmAndItsUserInterfacesAndKeepsMachineValues) {
    if (DtmLibrary().empty())
        GTEST_SKIP() << "the DTM's library is not built";
    const wchar_t* const explorer = L"SOFTWARE\\Microsoft\\Internet Explorer";
    const wchar_t* const windows = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
    {
        StoreAccess store(m_dir / "registry");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, explorer, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        const wchar_t version[] = L"9.0";
        RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version), sizeof version);
        RegCloseKey(key);
    }
    Result r = Run("register");
    ASSERT_EQ(r.code, 0) << r.err;
    const char* const servers[] = {"Tessaro.so", "Calderis.so", "Sorrelin.so", "Wendrake.so", "Lumivex.so"};
    for (const char* server : servers)
        EXPECT_TRUE(Contains(r.out, std::string("/") + server + "\n")) << server << ": " << r.out;
    {
        StoreAccess store(m_dir / "registry");
        EXPECT_EQ(store.Text(HKEY_LOCAL_MACHINE, explorer, L"Version"), L"9.0");
        EXPECT_TRUE(store.Has(HKEY_LOCAL_MACHINE, windows, L"GDIProcessHandleQuota"));
        EXPECT_TRUE(store.Has(HKEY_LOCAL_MACHINE, windows, L"USERProcessHandleQuota"));
        for (const wchar_t* progId : {L"Tessaro.DTMCore", L"Calderis.KorvanePyrel1Ctrl",
                                      L"Sorrelin.KorvanePyrel1Ctrl", L"Lumivex.DTMInformationView"})
            EXPECT_TRUE(store.Has(HKEY_CLASSES_ROOT, (std::wstring(progId) + L"\\CLSID").c_str(), nullptr))
                << text::ToUtf8(progId);
    }
    r = Run("unregister");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* server : servers)
        EXPECT_TRUE(Contains(r.out, std::string("unregistered ")) && Contains(r.out, server)) << r.out;
    StoreAccess store(m_dir / "registry");
    EXPECT_FALSE(store.Has(HKEY_CLASSES_ROOT, L"Calderis.KorvanePyrel1Ctrl\\CLSID", nullptr));
}

TEST_F(ProgramWithDtm, NewInfoListExportAndDeleteThroughTheRealDtm) {
    Result r = Run("new plant.fdtproject PT-1 --slave-address 2");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(ReadAll(m_dir / "plant.fdtproject"), "\ntag PT-1\nprogid Tessaro.DTMCore\n"));

    r = Run("new plant.fdtproject PT-1");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "already has an entry \"PT-1\"")) << r.err;

    r = Run("info plant.fdtproject PT-1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "device types: \"KorvanePyrel1\"")) << r.out;
    EXPECT_TRUE(Contains(r.out, "functions:\n")) << r.out;

    r = Run("export plant.fdtproject PT-1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "slaveAddress=\"2\"")) << r.out;

    r = Run("list plant.fdtproject");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "\nPT-1  ")) << r.out;

    // Opened and saved unchanged: the same bytes.
    const std::string saved = ReadAll(m_dir / "plant.fdtproject");
    r = Run("run -", "open plant.fdtproject PT-1\nsave\nclose\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadAll(m_dir / "plant.fdtproject"), saved);

    r = Run("delete plant.fdtproject PT-1");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(Contains(ReadAll(m_dir / "plant.fdtproject"), "PT-1"));
}

TEST_F(ProgramWithDtm, UiNamesAFunctionTheDtmDoesNotOfferAndTheFunctionsItHas) {
    std::unique_ptr<xtest::CXvfb> server;
    XTEST_START_XVFB(server, "1024x768x24");
    Result r = Run("new plant.fdtproject PT-1");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string saved = ReadAll(m_dir / "plant.fdtproject");
    const std::pair<const char*, const char*> cases[] = {
        {"--function 77", "the DTM has no function \"77\"; its functions: "},
        {"--function x", "the DTM has no function \"x\"; its functions: "},
        // The online functions are disabled while the DTM is not connected.
        {"--function 3", "the DTM lists function \"3\" as disabled (without --online); its functions: "},
    };
    for (const auto& [arguments, expected] : cases) {
        SCOPED_TRACE(arguments);
        r = Run(std::string("ui plant.fdtproject PT-1 ") + arguments, {},
                "export DISPLAY=" + server->Display() + "; ");
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(Contains(r.err, expected)) << r.err;
        EXPECT_TRUE(Contains(r.err, "(disabled)")) << r.err;
        EXPECT_EQ(ReadAll(m_dir / "plant.fdtproject"), saved);
    }
}

// The DTM's debugger output (its information document) goes to the log file; standard error gets
// it only with --trace.
TEST_F(ProgramWithDtm, TheDebuggerOutputGoesToTheLogFile) {
    const fs::path log = m_dir / "data" / "fdtframe" / "fdtframe.log";
    Result r = Run("new plant.fdtproject PT-1");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Run("info plant.fdtproject PT-1");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(Contains(r.err, "DtmDeviceTypes")) << r.err;
    EXPECT_FALSE(Contains(r.out, "DtmDeviceTypes")) << r.out;
    EXPECT_TRUE(Contains(ReadAll(log), "DtmDeviceTypes")) << ReadAll(log);

    r = Run("--trace info plant.fdtproject PT-1");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "trace: debug output: <FDT")) << r.err;
}

// Runs fdtframe in the folder and kills it (SIGKILL) as soon as its standard error has a line with
// `step`; it runs to its end when none comes.
void KillAt(const fs::path& folder, const std::string& step, const std::vector<std::string>& arguments) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::chdir(folder.c_str());
        ::setenv("DTM_REGISTRY_DIR", (folder / "registry").c_str(), 1);
        ::setenv("DTM_APPDATA_DIR", (folder / "data").c_str(), 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::freopen("/dev/null", "w", stdout);
        std::vector<char*> argv{const_cast<char*>(FDTFRAME_PROGRAM)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(FDTFRAME_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string line;
    bool killed = false;
    for (char c = 0; ::read(pipeFds[0], &c, 1) == 1;) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!killed && Contains(line, step)) {
            ::kill(child, SIGKILL);
            killed = true;
        }
        line.clear();
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
}

std::size_t AuditRecords(const std::string& project) {
    std::size_t count = 0;
    for (std::size_t at = project.find("\naudit "); at != std::string::npos;
         at = project.find("\naudit ", at + 1))
        ++count;
    return count;
}

// An offline set killed at any of its steps leaves the old data set with its audit trail or the new
// one with its record added, never the new value without its record; run to its end, it saves once.
TEST_F(ProgramWithDtm, ASetKilledAtAnyStepLeavesTheOldOrTheNewDataSetWhole) {
    ASSERT_EQ(Run("new plant.fdtproject PT-1").code, 0);
    const std::string fresh = ReadAll(m_dir / "plant.fdtproject");
    for (const char* step : {"OnStartTransaction", "OnAuditTrailEvent", "OnEndTransaction", "SaveRequest",
                             "IPersistStreamInit::Save", "UnlockDataSet"}) {
        SCOPED_TRACE(step);
        std::ofstream(m_dir / "plant.fdtproject", std::ios::binary) << fresh;
        KillAt(m_dir, step, {"--trace", "set", "plant.fdtproject", "PT-1", "111", "KILLED"});
        const std::string file = ReadAll(m_dir / "plant.fdtproject");
        const Result shown = Run("show plant.fdtproject PT-1 --menu 1010019");
        ASSERT_EQ(shown.code, 0) << shown.err;
        EXPECT_EQ(Contains(shown.out, "KILLED"), AuditRecords(file) == AuditRecords(fresh) + 1) << file;
        EXPECT_GE(AuditRecords(file), AuditRecords(fresh));
    }

    std::ofstream(m_dir / "plant.fdtproject", std::ios::binary) << fresh;
    // The second time the data set keeps its value: nothing to save.
    for (const std::size_t expected : {1u, 0u}) {
        SCOPED_TRACE(expected);
        const Result r = Run("--trace set plant.fdtproject PT-1 111 \"SAVED ONCE\"");
        ASSERT_EQ(r.code, 0) << r.err;
        std::size_t saves = 0;
        for (std::size_t at = r.err.find("IPersistStreamInit::Save"); at != std::string::npos;
             at = r.err.find("IPersistStreamInit::Save", at + 1))
            ++saves;
        EXPECT_EQ(saves, expected) << r.err;
    }
    EXPECT_EQ(AuditRecords(ReadAll(m_dir / "plant.fdtproject")), AuditRecords(fresh) + 1);
    EXPECT_TRUE(Contains(Run("show plant.fdtproject PT-1 --menu 1010019").out, "SAVED ONCE"));
}

// A port on loopback where nobody listens.
int ClosedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(s);
    return ntohs(address.sin_port);
}

// The console control must be registered too for the online commands; without it they skip.
#define SKIP_WITHOUT_CONSOLE(result)                                                                         \
    if (Contains((result).err, "cannot be worked from the command line") ||                                  \
        Contains((result).err, "cannot create the user interface"))                                          \
    GTEST_SKIP() << "no console control: " << (result).err

TEST_F(ProgramWithDtm, HartIpAtASimulatorInAnotherProcessAndAForeignOne) {
    ASSERT_EQ(Run("new plant.fdtproject PT-1").code, 0);
    {
        SimulateProcess simulator(m_dir);
        ASSERT_NE(simulator.Port(), 0);
        const Result r =
            Run("--hartip=127.0.0.1:" + std::to_string(simulator.Port()) + " online plant.fdtproject PT-1");
        SKIP_WITHOUT_CONSOLE(r);
        EXPECT_EQ(r.code, 0) << r.err;
    }
    SimulateProcess foreign(m_dir, "--trace --simulate=identity");
    ASSERT_NE(foreign.Port(), 0);
    const Result r = Run("--trace --hartip=127.0.0.1:" + std::to_string(foreign.Port()) +
                         " show plant.fdtproject PT-1 --online --menu 1005012");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "channel DisconnectRequest")) << r.err;
    // The stop message (it may come while the communication is released), and the failure.
    EXPECT_TRUE(Contains(r.err, "[Device identity]\nThe connected device is not of the type")) << r.err;
    EXPECT_TRUE(Contains(r.err, "\"PT-1\": the device at 127.0.0.1:" + std::to_string(foreign.Port()) +
                                    " is not of a type this DTM handles"))
        << r.err;
    foreign.Stop();
    // Only the identification reached the device.
    const std::string served = foreign.Err();
    std::istringstream lines(served);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line == "simulate: command 0" || line == "simulate: command 11") << served;
}

// A HART-IP server on loopback that answers every session initiate with "all sessions in use" and
// notes the connections that sent nothing at all.
class BusyServer {
public:
    BusyServer() : m_listener(hartip::ListenTcp("127.0.0.1", 0, m_port)) {
        m_thread = std::thread([this] {
            for (;;) {
                const int fd = ::accept(m_listener.Fd(), nullptr, nullptr);
                if (fd < 0)
                    return;
                hartip::Socket connection(fd);
                hartip::Bytes request(hartip::kHeaderSize);
                if (hartip::ReadExact(connection, request.data(), request.size(),
                                      hartip::Clock::now() + std::chrono::seconds(10)) !=
                    hartip::IoResult::Ok) {
                    ++m_empty;
                    continue;
                }
                const auto header = *hartip::DecodeHeader(request);
                hartip::WriteAll(connection,
                                 hartip::BuildMessage(hartip::MessageType::Response,
                                                      hartip::MessageId::SessionInitiate,
                                                      hartip::kStatusAllSessionsInUse, header.sequence,
                                                      hartip::SessionInitiateBody(1, 0)));
            }
        });
    }
    ~BusyServer() {
        m_listener.Shutdown();
        m_thread.join();
    }
    std::uint16_t Port() const { return m_port; }
    int EmptyConnections() const { return m_empty; }

private:
    std::uint16_t m_port = 0;
    hartip::Socket m_listener;
    std::atomic<int> m_empty{0};
    std::thread m_thread;
};

// Whatever keeps a command of the frame from the device, the user gets one sentence naming it, and
// the command fails. No connection is opened without a HART-IP message on it.
TEST_F(ProgramWithDtm, AServerOrDeviceThatCannotBeWorkedWithIsNamedInOneSentence) {
    ASSERT_EQ(Run("new plant.fdtproject PT-1").code, 0);
    SimulateProcess foreign(m_dir, "--simulate=identity");
    ASSERT_NE(foreign.Port(), 0);
    BusyServer busy;
    // Listens, so a connection is taken, but never accepts nor answers.
    std::uint16_t silentPort = 0;
    const hartip::Socket silent = hartip::ListenTcp("127.0.0.1", 0, silentPort);
    struct Case {
        const char* name;
        int port;
        std::string sentence;
    };
    const Case cases[] = {
        {"foreign", foreign.Port(),
         "is not of a type this DTM handles: it answered manufacturer 255 (0xFF), device type 13 (0x0D)"},
        {"busy", busy.Port(), "is busy: all its sessions are in use"},
        {"silent", silentPort, "accepted the connection but did not answer the session initiate within"},
        {"refused", ClosedPort(), "refused the connection: nothing serves that port"},
    };
    for (const Case& c : cases)
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(run));
            const std::string server = "127.0.0.1:" + std::to_string(c.port);
            const Result r = Run("--hartip=" + server + " online plant.fdtproject PT-1");
            SKIP_WITHOUT_CONSOLE(r);
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(Contains(r.err, server)) << r.err;
            EXPECT_TRUE(Contains(r.err, c.sentence)) << r.err;
            EXPECT_FALSE(Contains(r.err, "identity check: ")) << r.err;
            // A session is reported only when there is one.
            EXPECT_EQ(Contains(r.out, "HART-IP session with"), c.port == foreign.Port()) << r.out;
        }
    EXPECT_EQ(busy.EmptyConnections(), 0);
}

// A lost answer to a write fails the command (exit 1), naming what the device did not answer.
TEST_F(ProgramWithDtm, ALostAnswerFailsTheOnlineCommand) {
    ASSERT_EQ(Run("new plant.fdtproject PT-1").code, 0);
    const Result r = Run("--simulate=lost@18 set plant.fdtproject PT-1 111 LOST --online");
    SKIP_WITHOUT_CONSOLE(r);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "\"PT-1\": set 111 failed: the device did not answer command 18 within"))
        << r.err;
}

TEST_F(ProgramWithDtm, AScriptKeepsTheValueAndOutOfRangeChangesNothing) {
    Result r = Run("run -", "new plant.fdtproject PT-1\n"
                            "show plant.fdtproject PT-1\n"
                            "set plant.fdtproject PT-1 111 \"KEPT VALUE\"\n"
                            "save\n"
                            "close\n"
                            "open plant.fdtproject PT-1\n"
                            "show --menu 1010019\n");
    SKIP_WITHOUT_CONSOLE(r);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "KEPT VALUE")) << r.out;
    // The labels are the device's texts, not their keys.
    EXPECT_TRUE(Contains(r.out, "descriptor")) << r.out;
    EXPECT_FALSE(Contains(r.out, "##")) << r.out;

    const std::string before = ReadAll(m_dir / "plant.fdtproject");
    r = Run("set plant.fdtproject PT-1 9 100000");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "set 9 failed: ")) << r.err;
    EXPECT_EQ(ReadAll(m_dir / "plant.fdtproject"), before);
}

TEST_F(ProgramWithDtm, ANewDataSetShowsBlankTextsValueTextsAndRefusalsInWords) {
    ASSERT_EQ(Run("new plant.fdtproject PT-1").code, 0);
    Result r = Run("show plant.fdtproject PT-1 --menu 1010019");
    SKIP_WITHOUT_CONSOLE(r);
    ASSERT_EQ(r.code, 0) << r.err;
    // Unset packed texts show the spaces of an unset field.
    const std::string shown = "\n" + r.out;
    for (const char* line : {"\n2    Tag", "\n111  descriptor", "\n110  message"}) {
        const size_t at = shown.find(line);
        ASSERT_NE(at, std::string::npos) << line << shown;
        EXPECT_EQ(shown.find_first_not_of(' ', at + std::strlen(line)), shown.find('\n', at + 1)) << shown;
    }
    EXPECT_FALSE(Contains(r.out, "?")) << r.out;
    // Enumeration values show their texts, units their symbols.
    for (const char* value : {"degC (32)", "Off (0)", "Pressure (1)", "Linear (0)"})
        EXPECT_TRUE(Contains(r.out, value)) << value << "\n" << r.out;

    const struct {
        const char* args;
        const char* answer;
    } refusals[] = {
        {"9 100000", "set 9 failed: The value is out of range: enter a value from 0 to 128."},
        {"9 abc", "set 9 failed: Enter a number."},
        {"12 99", "set 12 failed: The value is not one of this list's values."},
        {"111 12345678901234567", "set 111 failed: The text is too long: enter at most 16 characters."},
    };
    for (const auto& refusal : refusals) {
        r = Run(std::string("set plant.fdtproject PT-1 ") + refusal.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(Contains(r.err, refusal.answer)) << r.err;
        EXPECT_FALSE(Contains(r.err, "##")) << r.err;
    }
}

TEST_F(ProgramWithDtm, ASaveThatCannotBeWrittenExitsOneAndKeepsTheOldFile) {
    ASSERT_EQ(Run("new plant.fdtproject PT-1").code, 0);
    const std::string before = ReadAll(m_dir / "plant.fdtproject");
    ASSERT_GT(before.size(), 2048u);
    // Files of this process may not grow past 2 KiB (the shell counts 512-byte blocks): the new project
    // file's write fails. Below that the thread sanitizer's own runtime stops working.
    const Result r = Run("run -", "open plant.fdtproject PT-1\nsave\n", "trap '' XFSZ; ulimit -f 4; ");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "line 2 (save): ")) << r.err;
    EXPECT_EQ(ReadAll(m_dir / "plant.fdtproject"), before);
    for (const auto& file : fs::directory_iterator(m_dir))
        EXPECT_FALSE(file.path().filename().string().starts_with("plant.fdtproject.new-")) << file.path();
}

TEST_F(ProgramWithDtm, OnATerminalTheProgressRewritesOneLine) {
    ASSERT_EQ(Run("new plant.fdtproject PT-1").code, 0);
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::chdir(m_dir.c_str());
        ::setenv("DTM_REGISTRY_DIR", (m_dir / "registry").c_str(), 1);
        ::setenv("DTM_APPDATA_DIR", (m_dir / "data").c_str(), 1);
        ::execl(FDTFRAME_PROGRAM, FDTFRAME_PROGRAM, "online", "plant.fdtproject", "PT-1",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string shown;
    char buffer[512];
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<std::size_t>(n));
    ::close(terminal);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (Contains(shown, "cannot be worked from the command line"))
        GTEST_SKIP() << shown;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_TRUE(Contains(shown, "\r\033[KPT-1: 100%")) << shown;
}

// The whole walk against the built-in simulator, with the DTM's library of this build; without
// it the demo stops at its register step. No folder is left behind either way.
TEST_F(Program, DemoWalksThroughInAFolderOfItsOwn) {
    const Result r = Run("demo");
    EXPECT_TRUE(Contains(r.out, "demo: register ")) << r.out;
    if (DtmLibrary().empty()) {
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(Contains(r.err, "fdtframe: demo: ")) << r.err;
    } else {
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_TRUE(Contains(r.out, "demo: method ")) << r.out;
        // The method is named by its label, as its pages show it.
        EXPECT_TRUE(Contains(r.out, "PT-101: zero trim: done\n")) << r.out;
        EXPECT_TRUE(Contains(r.out, "demo: done\n")) << r.out;
        EXPECT_FALSE(Contains(r.out + r.err, "DtmDeviceTypes")) << r.out << r.err;
    }
    const auto start = r.out.find("working in ") + 11;
    const std::string folder = r.out.substr(start, r.out.find('\n') - start);
    EXPECT_FALSE(folder.empty());
    EXPECT_FALSE(fs::exists(folder)) << folder;
}

// The pictures of the four user interfaces, each path shown.
TEST_F(Program, DemoPicturesTheUserInterfacesIntoTheFolderGiven) {
    if (DtmLibrary().empty())
        GTEST_SKIP() << "the DTM's library is not built";
    Result r = Run("demo --snapshots missing");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "no folder \"missing\"")) << r.err;
    fs::create_directories(m_dir / "pictures");
    r = Run("demo --snapshots pictures");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* name : {"offline-ui.png", "online-ui.png", "observe-ui.png", "about-ui.png"}) {
        const fs::path picture = fs::canonical(m_dir / "pictures") / name;
        EXPECT_TRUE(Contains(r.out, picture.string() + "\n")) << name << ": " << r.out;
        EXPECT_EQ(ReadAll(picture).substr(1, 3), "PNG") << name;
    }
}

} // namespace

#ifdef FRAME_TEST_UI_SERVER
// The framework's test control registered as the DTM's about page: hosted in its frame window,
// pictured and worked through the robot.
class ProgramWithUserInterface : public ProgramWithDtm {
protected:
    void SetUp() override {
        ProgramWithDtm::SetUp();
        if (IsSkipped())
            return;
        Result r = Run(std::string("register '") + FRAME_TEST_UI_SERVER + "'");
        ASSERT_EQ(r.code, 0) << r.err;
        r = Run("new plant.fdtproject PT-1");
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // The width and height of a PNG file's header; zero for anything else.
    std::pair<int, int> PngSize(const fs::path& file) {
        const std::string bytes = ReadAll(file);
        if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
            return {0, 0};
        auto big = [&](std::size_t at) {
            return (static_cast<unsigned char>(bytes[at]) << 24) |
                   (static_cast<unsigned char>(bytes[at + 1]) << 16) |
                   (static_cast<unsigned char>(bytes[at + 2]) << 8) |
                   static_cast<unsigned char>(bytes[at + 3]);
        };
        return {big(16), big(20)};
    }
};

TEST_F(ProgramWithUserInterface, ASnapshotPicturesTheFrameWindowAndBadInputWritesNothing) {
    Result r = Run("snapshot plant.fdtproject PT-1 --function 10 --tree tree.txt ui.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(PngSize(m_dir / "ui.png"), std::make_pair(450, 325));
    EXPECT_TRUE(Contains(ReadAll(m_dir / "tree.txt"), "\"PT-1 - About DTM\"")) << ReadAll(m_dir / "tree.txt");
    const std::string project = ReadAll(m_dir / "plant.fdtproject");

    struct Case {
        const char* arguments;
        int code;
        const char* named;
    };
    for (const Case& c :
         {Case{"--function 99 bad.png", 1, "no function \"99\""},
          Case{"--function 3 bad.png", 1, "function \"3\" as disabled (without --online)"},
          Case{"bad.png", 2, "--function"}, Case{"--function 10 missing/bad.png", 1, "\"missing/bad.png\""},
          Case{"--function 10 --menu 4711 bad.png", 1, "no menu \"4711\""}}) {
        r = Run(std::string("snapshot plant.fdtproject PT-1 ") + c.arguments);
        EXPECT_EQ(r.code, c.code) << c.arguments << ": " << r.err;
        EXPECT_TRUE(Contains(r.err, c.named)) << c.arguments << ": " << r.err;
        EXPECT_FALSE(fs::exists(m_dir / "bad.png")) << c.arguments;
    }
    r = Run("--console snapshot plant.fdtproject PT-1 --function 10 bad.png");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "console control")) << r.err;
    EXPECT_EQ(ReadAll(m_dir / "plant.fdtproject"), project);
}

TEST_F(ProgramWithUserInterface, AScriptWorksTheOpenUserInterfaceFromLineToLine) {
    Result r = Run("run -", "open plant.fdtproject PT-1\n"
                            "snapshot --function 10 a.png\n"
                            "select Setup\n"
                            "click Apply\n"
                            "key Shift+Tab\n"
                            "type 12\n"
                            "wait Cancel\n"
                            "snapshot --function 10 b.png\n"
                            "close\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(PngSize(m_dir / "b.png"), std::make_pair(450, 325));

    struct Case {
        const char* line;
        const char* named;
    };
    for (const Case& c : {Case{"click Nowhere", "\"Nowhere\""}, Case{"key Hyper+Q", "\"Hyper+Q\""},
                          Case{"select Nothing", "\"Nothing\""}}) {
        r = Run("run -",
                std::string("open plant.fdtproject PT-1\nsnapshot --function 10 a.png\n") + c.line + "\n");
        EXPECT_EQ(r.code, 1) << c.line;
        EXPECT_TRUE(Contains(r.err, "line 3 (" + std::string(c.line) + ")")) << r.err;
        EXPECT_TRUE(Contains(r.err, c.named)) << r.err;
    }
    r = Run("run -", "open plant.fdtproject PT-1\nclick Apply\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "click: no user interface is open")) << r.err;
}
#endif
