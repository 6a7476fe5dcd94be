// fdtframe's DTM commands and scripts in this process, against the DTM double registered under the
// DTM's ProgID and the console control double: what each command asks of the DTM, what it prints,
// what reaches the project file.
#include "frame/fdtframe/Commands.h"
#include "frame/project/Project.h"
#include "frame/services/tests/DtmDouble.h"
#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace fdtframe {
namespace {

namespace fs = std::filesystem;
using namespace frametest;

constexpr CLSID kConsoleClsid = DTM_GUID("{5D2A7E10-3C44-4B8E-9E51-0A6C2B7F4D13}");

struct Result {
    int code = -1;
    std::string out, err;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Called(const std::vector<std::wstring>& calls, const std::wstring& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class Workbench : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const std::string folder =
            (fs::temp_directory_path() / ("workbench-" + std::to_string(::getpid()))).string();
        fs::create_directories(folder);
        ::setenv("DTM_REGISTRY_DIR", folder.c_str(), 1);
        win32::ReloadRegistryForTest();
        com::RegisterBuiltinClass(kDoubleClsid, L"Tessaro.DTMCore", [](IUnknown*, REFIID riid, void** ppv) {
            return MakeComObject<CDtmDouble>()->QueryInterface(riid, ppv);
        });
        com::RegisterBuiltinClass(kConsoleClsid, L"Double.Console", [](IUnknown*, REFIID riid, void** ppv) {
            return MakeComObject<CControlDouble>()->QueryInterface(riid, ppv);
        });
        AddCategory(kDoubleClsid);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(std::getenv("DTM_REGISTRY_DIR"), ec);
    }
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("workbench-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_project = (m_dir / "plant.fdtproject").string();
        CDtmDouble::calls.clear();
        CDtmDouble::refuse.clear();
        CDtmDouble::consoleProgId = L"Double.Console";
        CDtmDouble::saveAtRelease = false;
        CControlDouble::calls.clear();
        CControlDouble::device.clear();
        CControlDouble::foreignDevice = false;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    Result Run(std::vector<std::string> args, const std::string& input = {}, HANDLE interrupt = nullptr) {
        for (std::string& a : args)
            if (a == "{p}")
                a = m_project;
        Result r;
        auto parsed = ParseCommandLine(args);
        if (std::holds_alternative<UsageError>(parsed)) {
            r.code = kExitUsage;
            r.err = std::get<UsageError>(parsed).message;
            return r;
        }
        std::istringstream in(input);
        std::ostringstream out, err;
        r.code = fdtframe::Run(std::get<Invocation>(parsed), {in, out, err}, interrupt);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    Result New() {
        Result r = Run({"new", "{p}", "PT-1"});
        EXPECT_EQ(r.code, 0) << r.err;
        return r;
    }

    fs::path m_dir;
    std::string m_project;
};

TEST_F(Workbench, NewInfoExportListAndDelete) {
    Result r = Run({"new", "{p}", "PT-1", "--device-type", "PT 200", "--slave-address", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    frameproject::CProject project;
    ASSERT_EQ(frameproject::LoadProject(m_project, project), std::nullopt);
    ASSERT_EQ(project.Entries().size(), 1u);
    EXPECT_EQ(project.Entries()[0].progId, L"Tessaro.DTMCore");
    EXPECT_EQ(project.Entries()[0].classId, kDoubleClsid);
    EXPECT_EQ(project.Entries()[0].stream, (std::vector<std::uint8_t>{1, 2, 3}));
    const auto& calls = CDtmDouble::calls;
    ASSERT_GE(calls.size(), 6u);
    EXPECT_NE(calls[2].find(L"PT 200"), std::wstring::npos);
    EXPECT_NE(calls[4].find(L"slaveAddress=\"3\""), std::wstring::npos) << calls[4];
    EXPECT_EQ(calls.back(), L"PrepareToRelease");

    r = Run({"new", "{p}", "PT-1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "already has an entry \"PT-1\"")) << r.err;

    r = Run({"info", "{p}", "PT-1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "device types: \"PT 100\" \"PT 200\"")) << r.out;
    EXPECT_TRUE(Contains(r.out, "  2  fdtOfflineParameterize\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "  3  fdtOnlineParameterize   (disabled)\n")) << r.out;

    r = Run({"export", "{p}", "PT-1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "<DtmDevice fdt:tag='PT-1'/>")) << r.out;

    r = Run({"list", "{p}"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "tag   device type  data set  modified\nPT-1")) << r.out;

    CDtmDouble::calls.clear();
    r = Run({"delete", "{p}", "PT-1"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(frameproject::LoadProject(m_project, project), std::nullopt);
    EXPECT_TRUE(project.Entries().empty());
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], L"PrepareToDelete");
    EXPECT_EQ(calls.back(), L"PrepareToRelease");
}

TEST_F(Workbench, AScriptKeepsTheValueItSetAndSavedAcrossReopening) {
    const std::string script = "new {p} PT-1\n"
                               "show {p} PT-1\n"
                               "set {p} PT-1 7 42\n"
                               "save\n"
                               "close\n"
                               "open {p} PT-1\n"
                               "show --menu 100\n";
    std::string text = script;
    for (std::size_t at; (at = text.find("{p}")) != std::string::npos;)
        text.replace(at, 3, m_project);
    const Result r = Run({"run", "-"}, text);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "100  Device\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "PT-1: committed\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "7  Label 7  42  kPa\n")) << r.out;
    EXPECT_TRUE(Called(CDtmDouble::calls, L"Load"));
    EXPECT_EQ(CDtmDouble::calls.back(), L"PrepareToRelease");
}

TEST_F(Workbench, SetOutOfRangeFailsWithTheDtmsTextAndChangesNothing) {
    New();
    const std::string before = ReadAll(m_project);
    const Result r = Run({"set", "{p}", "PT-1", "5", "500"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "set 5 failed: The value is out of range (0 .. 100)")) << r.err;
    EXPECT_EQ(ReadAll(m_project), before);
}

TEST_F(Workbench, OnlineWorkChecksTheIdentityFirstAndReleasesTheCommunication) {
    New();
    Result r = Run({"online", "{p}", "PT-1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "PT-1: HART-IP session with 127.0.0.1:")) << r.out;
    EXPECT_TRUE(Contains(r.out, "PT-1: upload success")) << r.out;
    const auto& calls = CDtmDouble::calls;
    const auto connect = std::find(calls.begin(), calls.end(), L"SetCommunication");
    ASSERT_NE(connect, calls.end());
    EXPECT_TRUE(std::find(connect, calls.end(), L"ReleaseCommunication") != calls.end());

    r = Run({"method", "{p}", "PT-1", "zero_trim", "--answer", "yes", "--answer", "ok"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Called(CControlDouble::calls, L"RunMethod(zero_trim, yes, ok)"));
    EXPECT_TRUE(Contains(r.out, "PT-1: zero_trim ended")) << r.out;

    CControlDouble::foreignDevice = true;
    CControlDouble::calls.clear();
    r = Run({"show", "{p}", "PT-1", "--online", "--menu", "100"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "the communication was stopped")) << r.err;
    EXPECT_EQ(CControlDouble::calls.back(), L"PrepareToRelease"); // nothing read after the refusal
    EXPECT_EQ(calls.back(), L"PrepareToRelease");
    EXPECT_TRUE(Called(calls, L"ReleaseCommunication"));
}

TEST_F(Workbench, AnUnreachableServerFailsWithinTheTimeoutNamingIt) {
    New();
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(s); // nobody listens there now
    const std::string server = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    const Result r = Run({"--hartip=" + server, "--timeout=5", "online", "{p}", "PT-1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "the HART-IP server " + server + " refused the connection")) << r.err;
    EXPECT_FALSE(Called(CDtmDouble::calls, L"SetCommunication"));
}

TEST_F(Workbench, RefusalsExitOneNamingTheCallAndTheDtmsText) {
    CDtmDouble::refuse[L"Config"] = true;
    const Result r = Run({"--user-level=observer", "new", "{p}", "PT-1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "fdtframe: \"PT-1\": IDtm::Config was refused; Permission not granted"))
        << r.err;
    EXPECT_FALSE(fs::exists(m_project));
}

TEST_F(Workbench, AnInterruptStopsTheScriptAndReleasesTheDtmsWithTheProjectAsLastSaved) {
    New();
    const std::string saved = ReadAll(m_project);
    HANDLE interrupt = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    const Result r = Run({"run", "-"}, "set " + m_project + " PT-1 7 1\necho after\n", interrupt);
    CloseHandle(interrupt);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "line 1 (set ")) << r.err;
    EXPECT_TRUE(Contains(r.err, "interrupted")) << r.err;
    EXPECT_FALSE(Contains(r.out, "after")) << r.out;
    EXPECT_EQ(CDtmDouble::calls.back(), L"PrepareToRelease");
    EXPECT_EQ(ReadAll(m_project), saved); // the set's save request came after the interrupt
}

TEST_F(Workbench, SaveRequestsAreTakenUntilAnInterrupt) {
    New();
    CDtmDouble::saveAtRelease = true;
    const std::string before = ReadAll(m_project);
    Result r = Run({"info", "{p}", "PT-1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Called(CDtmDouble::calls, L"SaveRequest accepted"));
    EXPECT_NE(ReadAll(m_project), before);

    const std::string saved = ReadAll(m_project);
    HANDLE interrupt = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    r = Run({"run", "-"}, "open " + m_project + " PT-1\n", interrupt);
    CloseHandle(interrupt);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Called(CDtmDouble::calls, L"SaveRequest refused"));
    EXPECT_EQ(ReadAll(m_project), saved);
}

TEST(SimulatorFaults, AForeignIdentityNamesAnotherManufacturer) {
    const auto faults = ParseFaults("identity,busy@48x2");
    ASSERT_TRUE(faults);
    ASSERT_EQ(faults->size(), 2u);
    EXPECT_EQ((*faults)[1].command, std::optional<std::uint8_t>(48));
    EXPECT_EQ((*faults)[1].count, 2);
    transmitter::CSimulatedTransmitter device;
    device.AddFault((*faults)[0]);
    const auto reply = device.Handle(hartip::PollingRequest(0, 0));
    ASSERT_TRUE(reply.frame);
    // Response code and device status ahead of the identity, whose second byte is the manufacturer.
    ASSERT_GT(reply.frame->data.size(), 3u);
    EXPECT_EQ(reply.frame->data[3], 0xFF);
    EXPECT_FALSE(ParseFaults("identity@"));
    EXPECT_FALSE(ParseFaults("frobnicate"));
}

} // namespace
} // namespace fdtframe
