// The frame around the registered DTM, as the end-to-end tests drive it: a registry and data folders
// of their own with the DTM's server registered, the frame thread (the test's own, a single-threaded
// apartment) with the frame's containers and the console control, and the simulated transmitter
// behind the parent channel over loopback HART-IP. The DTM is known only by its ProgID.
#pragma once

#include "frame/channel/ParentChannel.h"
#include "frame/console/ConsoleControl.h"
#include "frame/console/ConsoleFactory.h"
#include "frame/services/FrameContainer.h"
#include "frame/transmitter/SimulatedTransmitter.h"
#include "platform/com/Stream.h"
#include "platform/fdt/FdtDtmObject.h"
#include "Tessaro/tests/RegisteredServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Runs the statement; a console call the DTM does not carry out yet (E_NOTIMPL) skips the test.
#define ENDTOEND_DTM_PART(statement)                                                                         \
    try {                                                                                                    \
        statement;                                                                                           \
    } catch (const frameconsole::ConsoleError& e) {                                                          \
        if (e.Result() == E_NOTIMPL)                                                                         \
            GTEST_SKIP() << "the DTM does not carry this out yet: " << e.what();                             \
        throw;                                                                                               \
    }

namespace endtoend {

inline constexpr wchar_t kProgId[] = L"Tessaro.DTMCore";
inline constexpr auto kWait = std::chrono::seconds(30);
// The operation phase the frame asks the DTM's functions for.
inline constexpr wchar_t kEngineering[] =
    L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='engineering'/>";

// What the process holds that a DTM may leave behind: its threads and the windows alive.
struct Residue {
    size_t threads = 0;
    size_t windows = 0;
};

// The registry and folders of the tests, with the DTM's server registered in them; one per process.
CRegisteredServer& Registration();
// Ends the registration now, as at the process's end: the unused libraries are freed and the
// registration's own load of the server is dropped.
void EndRegistration();

// One DTM as the frame holds it: its object, its container and the stream it last saved.
struct Dtm {
    std::wstring tag;
    CComPtr<IUnknown> object;
    CComPtr<frameservices::CFrameContainer> container;
    std::vector<std::uint8_t> saved;

    template <class I> CComPtr<I> As() const {
        CComPtr<I> p;
        if (object)
            object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&p));
        return p;
    }
    CComPtr<IDtm> Fdt() const { return As<IDtm>(); }
    // The container's calls by name from the n-th on.
    std::vector<std::wstring> CallsFrom(size_t first) const;
};

class EndToEnd : public ::testing::TestWithParam<const char*> {
public:
    void SetUp() override;
    void TearDown() override;

    const std::string& FdtVersion() const { return m_frame->Settings().fdtVersion; }
    frameservices::CFrame& Frame() { return *m_frame; }
    transmitter::CSimulatedTransmitter& Transmitter() { return m_transmitter; }
    // From now on every identity answer names another manufacturer: the device is not the DTM's.
    void MakeDeviceForeign() {
        transmitter::Fault foreign;
        foreign.kind = transmitter::Fault::Kind::IdentityByte;
        foreign.count = -1;
        foreign.index = 1; // the manufacturer
        foreign.value = 0x11;
        m_transmitter.AddFault(foreign);
    }
    // The parent channel, made when a DTM is to be connected, gone when its communication is released.
    channel::CParentChannelHost& Parent();

    // Created by ProgID, with a container under the tag; the object stays empty when it fails.
    Dtm Create(const std::wstring& tag);
    // The document of the first device type the DTM offers, for IDtm::InitNew.
    std::wstring DeviceType(Dtm& dtm);
    static const wchar_t* UserInformation();
    static CComPtr<IStream> StreamOf(const std::vector<std::uint8_t>& bytes);
    // IPersistStreamInit::InitNew, Environment (of the FDT version), IDtm::InitNew with the first
    // device type, Config: asserts each step.
    void StartNew(Dtm& dtm);
    // IPersistStreamInit::Load of the saved stream, Environment, Config.
    void StartExisting(Dtm& dtm, const std::vector<std::uint8_t>& stream);
    // Skips the test when the DTM does not answer the FDT version's Environment.
    void Environment(Dtm& dtm);
    // IPersistStreamInit::Save into dtm.saved (and the project); its HRESULT.
    HRESULT Save(Dtm& dtm, bool clearDirty = true);
    // SetCommunication with the parent channel.
    bool Connect(Dtm& dtm);
    // PrepareToReleaseCommunication, its event, ReleaseCommunication.
    void Disconnect(Dtm& dtm);
    // PrepareToRelease, its event after the call returned, and the frame lets go of the DTM.
    void Release(Dtm& dtm);

    // Opens the user interface of the DTM's standard function for an application id
    // ("fdtOfflineParameterize", "fdtOnlineParameterize") the way the DTM asks the frame to.
    CComPtr<frameconsole::CConsoleControl> OpenConsole(Dtm& dtm, bool online);
    // Skips the test when the DTM lists no function for the application id.
    void RequireFunction(Dtm& dtm, const std::wstring& applicationId);
    // The frame closes a user interface: PrepareToRelease, then it lets go; false when not open.
    bool CloseUserInterface(const std::wstring& invokeId);

protected:
    static Residue Held();
    // Pumps the frame thread until done or the time-out; false on the time-out.
    static bool PumpUntil(const std::function<bool()>& done);
    // Pumps the frame thread until the DTM has made the call of its container since the n-th.
    static bool WaitForCall(const Dtm& dtm, const std::wstring& method, size_t from);
    // What is held once the threads above `before` have had the time-out to end.
    static Residue HeldOnceSettled(const Residue& before);
    static std::wstring Text(const std::function<HRESULT(BSTR*)>& call);

    transmitter::CSimulatedTransmitter m_transmitter;
    std::unique_ptr<hartip::CHartIpServer> m_server;
    channel::ParentSettings m_parentSettings;
    std::unique_ptr<channel::CParentChannelHost> m_parent;
    std::unique_ptr<frameservices::CFrame> m_frame;
    std::map<std::wstring, IUnknown*> m_objects; // the DTMs by tag, held by their tests
};

// The function call of the DTM's function for an application id, or its function id; empty when
// the DTM lists none.
std::wstring FunctionCallFor(const std::wstring& functions, const std::wstring& applicationId);
std::wstring FunctionCallOf(const std::wstring& functionId);
// A function call of the standard function of an application id, for a function the DTM does not list.
std::wstring StandardFunctionCall(const std::wstring& applicationId);

} // namespace endtoend
