#include "frame/tests/EndToEnd.h"

#include "Tessaro/tests/ProcessCounters.h"

#include "platform/base/Text.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Window.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace endtoend {
namespace {

constexpr wchar_t kUser[] = L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation "
                            L"userLevel='planningEngineer'/></FDT>";

std::vector<std::uint8_t> Bytes(IStream* stream) {
    std::vector<std::uint8_t> bytes;
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    std::uint8_t chunk[4096];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &read)) && read > 0)
        bytes.insert(bytes.end(), chunk, chunk + read);
    return bytes;
}

} // namespace

// Made for the first test and gone after the last, while the process's objects still stand.
class CRegistration : public ::testing::Environment {
public:
    void TearDown() override { m_server.reset(); }
    CRegisteredServer& Server() {
        if (!m_server) {
            m_server = std::make_unique<CRegisteredServer>(FRAME_DTM_SERVER);
            RegisterUserInterfaces();
        }
        return *m_server;
    }

private:
    // The user interfaces' servers of the build, in the same registry: the frame hosts them by ProgID.
    static void RegisterUserInterfaces() {
#ifdef FRAME_UI_SERVERS
        const std::string list = FRAME_UI_SERVERS;
        for (std::size_t start = 0; start < list.size();) {
            const std::size_t end = std::min(list.find(';', start), list.size());
            const std::string path = list.substr(start, end - start);
            start = end + 1;
            HMODULE module = LoadLibraryW(win32::WindowsPath(path).c_str());
            using Entry = HRESULT (*)();
            const auto entry =
                module ? reinterpret_cast<Entry>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
            EXPECT_TRUE(entry && entry() == S_OK) << "cannot register " << path;
            if (module)
                FreeLibrary(module);
        }
#endif
    }

    std::unique_ptr<CRegisteredServer> m_server;
};

CRegistration* const g_registration =
    static_cast<CRegistration*>(::testing::AddGlobalTestEnvironment(new CRegistration));

CRegisteredServer& Registration() {
    return g_registration->Server();
}

void EndRegistration() {
    g_registration->TearDown();
}

std::vector<std::wstring> Dtm::CallsFrom(size_t first) const {
    const std::vector<std::wstring> names = container->CallNames();
    return {names.begin() + static_cast<std::ptrdiff_t>(std::min(first, names.size())), names.end()};
}

void EndToEnd::SetUp() {
    ASSERT_TRUE(Registration().IsRegistered()) << "the DTM's server did not register";
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    m_server = std::make_unique<hartip::CHartIpServer>(m_transmitter, hartip::ServerSettings{"127.0.0.1", 0});
    ASSERT_TRUE(m_server->Start());
    channel::ParentSettings parent;
    parent.flavour =
        std::string(GetParam()) == "1.2" ? frameschemas::Flavour::Fdt12 : frameschemas::Flavour::Fdt121;
    parent.hartIp.server = "127.0.0.1:" + std::to_string(m_server->Port());
    m_parentSettings = parent;
    frameservices::FrameSettings settings;
    settings.fdtVersion = GetParam();
    settings.schemaRoot = FRAME_SCHEMA_ROOT;
    settings.saveEntry = [this](const std::wstring& tag) {
        const auto it = m_objects.find(tag);
        if (it == m_objects.end())
            return false;
        Dtm dtm{tag, it->second, m_frame->Container(tag), {}};
        return Save(dtm, true) == S_OK;
    };
    frameconsole::UseConsoleControl(settings);
    m_frame = std::make_unique<frameservices::CFrame>(std::move(settings));
}

void EndToEnd::TearDown() {
    m_objects.clear();
    m_frame.reset();
    m_parent.reset();
    if (m_server)
        m_server->Stop();
    CoUninitialize();
}

channel::CParentChannelHost& EndToEnd::Parent() {
    if (!m_parent)
        m_parent = std::make_unique<channel::CParentChannelHost>(m_parentSettings);
    return *m_parent;
}

Dtm EndToEnd::Create(const std::wstring& tag) {
    Dtm dtm;
    dtm.tag = tag;
    frameproject::ProjectEntry entry;
    entry.systemTag = tag;
    entry.progId = kProgId;
    m_frame->Project().Add(entry);
    dtm.container = m_frame->AddContainer(tag);
    EXPECT_EQ(dtm.object.CoCreateInstance(kProgId, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    dtm.container->SetDtm(dtm.object);
    m_objects[tag] = dtm.object;
    return dtm;
}

void EndToEnd::Environment(Dtm& dtm) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (FdtVersion() == "1.2") {
        ASSERT_EQ(dtm.Fdt()->Environment(CComBSTR(dtm.tag), dtm.container, &ok), S_OK);
    } else {
        CComPtr<IDtm2> dtm2 = dtm.As<IDtm2>();
        ASSERT_NE(dtm2, nullptr);
        const HRESULT hr = dtm2->Environment2(CComBSTR(dtm.tag), dtm.container, CComBSTR(L"1.2.1"), &ok);
        if (hr == E_NOTIMPL)
            GTEST_SKIP() << "the DTM does not answer IDtm2::Environment2 yet";
        ASSERT_EQ(hr, S_OK);
    }
    ASSERT_EQ(ok, VARIANT_TRUE);
}

std::wstring EndToEnd::Text(const std::function<HRESULT(BSTR*)>& call) {
    CComBSTR text;
    EXPECT_EQ(call(&text), S_OK);
    return text.str();
}

std::wstring EndToEnd::DeviceType(Dtm& dtm) {
    // The first device type the DTM offers; the one it offered before when it does not answer now
    // (its state refuses the information).
    static std::wstring known;
    CComBSTR information;
    dtm.As<IDtmInformation>()->GetInformation(&information);
    pugi::xml_document document;
    pugi::xml_node type;
    if (document.load_string(text::ToUtf8(information.str()).c_str()))
        type = document.find_node(
            [](const pugi::xml_node& n) { return std::string(n.name()) == "fdt:DtmDeviceType"; });
    if (!type) {
        EXPECT_FALSE(known.empty()) << "no device type in: " << text::ToUtf8(information.str());
        return known;
    }
    std::ostringstream out;
    type.print(out, "", pugi::format_raw);
    std::string text = out.str();
    if (text.find("xmlns:fdt") == std::string::npos)
        text.insert(text.find(' '), " xmlns:fdt='x-schema:FDTDataTypesSchema.xml'");
    known = text::FromUtf8(text);
    return known;
}

const wchar_t* EndToEnd::UserInformation() {
    return kUser;
}

CComPtr<IStream> EndToEnd::StreamOf(const std::vector<std::uint8_t>& bytes) {
    CComPtr<IStream> stream;
    if (FAILED(CreateMemoryStream(&stream)))
        return nullptr;
    ULONG written = 0;
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

void EndToEnd::StartNew(Dtm& dtm) {
    ASSERT_NE(dtm.object, nullptr);
    ASSERT_EQ(dtm.As<IPersistStreamInit>()->InitNew(), S_OK);
    ASSERT_NO_FATAL_FAILURE(Environment(dtm));
    if (IsSkipped())
        return;
    std::wstring type;
    ASSERT_NO_FATAL_FAILURE(type = DeviceType(dtm));
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm.Fdt()->InitNew(CComBSTR(type), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE) << text::ToUtf8(type);
    ASSERT_EQ(dtm.Fdt()->Config(CComBSTR(kUser), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
}

void EndToEnd::StartExisting(Dtm& dtm, const std::vector<std::uint8_t>& bytes) {
    ASSERT_NE(dtm.object, nullptr);
    ASSERT_EQ(dtm.As<IPersistStreamInit>()->Load(StreamOf(bytes)), S_OK);
    ASSERT_NO_FATAL_FAILURE(Environment(dtm));
    if (IsSkipped())
        return;
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm.Fdt()->Config(CComBSTR(kUser), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
}

HRESULT EndToEnd::Save(Dtm& dtm, bool clearDirty) {
    CComPtr<IStream> stream;
    if (FAILED(CreateMemoryStream(&stream)))
        return E_OUTOFMEMORY;
    const HRESULT hr = dtm.As<IPersistStreamInit>()->Save(stream, clearDirty ? TRUE : FALSE);
    if (hr == S_OK) {
        dtm.saved = Bytes(stream);
        if (frameproject::ProjectEntry* entry = m_frame->Project().Find(dtm.tag))
            entry->stream = dtm.saved;
    }
    return hr;
}

bool EndToEnd::Connect(Dtm& dtm) {
    CComPtr<IFdtCommunication> communication = Parent().GetCommunication();
    VARIANT_BOOL ok = VARIANT_FALSE;
    return dtm.Fdt()->SetCommunication(communication, &ok) == S_OK && ok == VARIANT_TRUE;
}

void EndToEnd::Disconnect(Dtm& dtm) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm.Fdt()->PrepareToReleaseCommunication(&ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    const auto failure = dtm.container->WaitFor(L"OnPreparedToReleaseCommunication", kWait);
    ASSERT_FALSE(failure) << *failure;
    ASSERT_EQ(dtm.Fdt()->ReleaseCommunication(&ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    // The frame lets go of the channel it handed the DTM, with what the channel still holds of it.
    m_parent.reset();
}

void EndToEnd::Release(Dtm& dtm) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm.Fdt()->PrepareToRelease(&ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    const std::vector<std::wstring> during = dtm.container->CallNames();
    EXPECT_EQ(std::count(during.begin(), during.end(), L"OnPreparedToRelease"), 0)
        << "the release is told after PrepareToRelease returned";
    const auto failure = dtm.container->WaitFor(L"OnPreparedToRelease", kWait);
    ASSERT_FALSE(failure) << *failure;
    dtm.container->SetDtm(nullptr);
    dtm.object.Release();
    m_objects.erase(dtm.tag);
    m_frame->RemoveContainer(dtm.tag);
}

CComPtr<frameconsole::CConsoleControl> EndToEnd::OpenConsole(Dtm& dtm, bool online) {
    const std::wstring functions =
        Text([&](BSTR* t) { return dtm.Fdt()->GetFunctions(CComBSTR(kEngineering), t); });
    const wchar_t* application = online ? L"fdtOnlineParameterize" : L"fdtOfflineParameterize";
    std::wstring call = FunctionCallFor(functions, application);
    // The DTM lists no function of its own for the offline data set: the frame's standard one.
    if (call.empty() && !online)
        call = StandardFunctionCall(application);
    EXPECT_FALSE(call.empty()) << text::ToUtf8(functions);
    CComPtr<IUnknown> control;
    std::wstring invokeId;
    if (const auto failure = m_frame->OpenUserInterface(dtm.tag, call, &control, &invokeId,
                                                        frameservices::CFrame::Presentation::Console)) {
        ADD_FAILURE() << *failure;
        return nullptr;
    }
    void* console = nullptr;
    if (FAILED(control->QueryInterface(frameconsole::kConsoleControlIid, &console)))
        return nullptr;
    CComPtr<frameconsole::CConsoleControl> held;
    held.Attach(static_cast<frameconsole::CConsoleControl*>(console));
    held->SetTimeout(kWait);
    return held;
}

void EndToEnd::RequireFunction(Dtm& dtm, const std::wstring& applicationId) {
    const std::wstring functions =
        Text([&](BSTR* t) { return dtm.Fdt()->GetFunctions(CComBSTR(kEngineering), t); });
    if (FunctionCallFor(functions, applicationId).empty())
        GTEST_SKIP() << "the DTM lists no " << text::ToUtf8(applicationId) << " function yet";
}

bool EndToEnd::CloseUserInterface(const std::wstring& invokeId) {
    return m_frame->CloseUserInterface(invokeId);
}

Residue EndToEnd::Held() {
    return {static_cast<size_t>(processcounters::Threads()),
            static_cast<size_t>(processcounters::WindowsAlive())};
}

bool EndToEnd::PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // The DTM's calls from its threads arrive as messages of the frame thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    return true;
}

bool EndToEnd::WaitForCall(const Dtm& dtm, const std::wstring& method, size_t from) {
    return PumpUntil([&] {
        const std::vector<std::wstring> calls = dtm.CallsFrom(from);
        return std::find(calls.begin(), calls.end(), method) != calls.end();
    });
}

Residue EndToEnd::HeldOnceSettled(const Residue& before) {
    // A thread the DTM ended may still be on its way out.
    Residue now = Held();
    PumpUntil([&] { return (now = Held()).threads <= before.threads; });
    return now;
}

std::wstring FunctionCallFor(const std::wstring& functions, const std::wstring& applicationId) {
    pugi::xml_document document;
    if (!document.load_string(text::ToUtf8(functions).c_str()))
        return L"";
    const std::string wanted = text::ToUtf8(applicationId);
    pugi::xml_node found = document.find_node([&](const pugi::xml_node& n) {
        return n.attribute("functionId") && n.find_node([&](const pugi::xml_node& c) {
            for (pugi::xml_attribute a : c.attributes())
                if (std::string(a.name()).ends_with("applicationId") && a.value() == wanted)
                    return true;
            return false;
        });
    });
    return found ? FunctionCallOf(text::FromUtf8(found.attribute("functionId").value())) : L"";
}

std::wstring StandardFunctionCall(const std::wstring& applicationId) {
    return L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
           L"xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
           L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' ><FDTFunctionCall func:functionId='0'>"
           L"<appId:ApplicationId applicationId='" +
           applicationId + L"'/></FDTFunctionCall></FDT>";
}

std::wstring FunctionCallOf(const std::wstring& functionId) {
    return frameconsole::FunctionCall(std::wcstol(functionId.c_str(), nullptr, 10));
}

} // namespace endtoend
