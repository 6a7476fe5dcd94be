// fdtframe as a process: exit codes, where the texts go, and what it leaves on disk, in a registry
// store and application-data folder of its own.
#include "platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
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
    Result Run(const std::string& arguments, const std::string& input = {}) {
        std::ofstream(m_dir / "in") << input;
        const std::string command = "cd '" + m_dir.string() + "' && DTM_REGISTRY_DIR='" +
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

TEST_F(Program, WithoutARegisteredDtmCommandsFailClearlyAndCreateNothing) {
    Result r = Run("new plant.fdtproject PT-1");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "cannot create the DTM \"Tessaro.DTMCore\": the class is not registered"))
        << r.err;
    EXPECT_FALSE(fs::exists(m_dir / "plant.fdtproject"));

    // The demo stops at the first step that needs the DTM's library, and leaves no folder behind.
    r = Run("demo");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.out, "demo: register ")) << r.out;
    EXPECT_TRUE(Contains(r.err, "fdtframe: demo: ")) << r.err;
    const auto start = r.out.find("working in ") + 11;
    const std::string folder = r.out.substr(start, r.out.find('\n') - start);
    EXPECT_FALSE(folder.empty());
    EXPECT_FALSE(fs::exists(folder)) << folder;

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

TEST_F(Program, SimulateServesUntilTerminated) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::execl(FDTFRAME_PROGRAM, FDTFRAME_PROGRAM, "simulate", "--port=0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string line;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(pipeFds[0]);
    ASSERT_TRUE(line.starts_with("simulated transmitter on 127.0.0.1:")) << line;
    const int port = std::stoi(line.substr(line.rfind(':') + 1));

    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(s);

    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
