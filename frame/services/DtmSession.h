// One DTM of the project as the frame drives it through its FDT interfaces: created by ProgID,
// started new (to Configured) or from its saved data set, given the parent channel, saved and
// released. Frame thread only; every wait for the DTM's events pumps the thread and ends after the
// frame's time-out. A failure is a text naming the FDT call and carrying the DTM's own messages.
#pragma once

#include "frame/services/FrameContainer.h"
#include "platform/com/Stream.h"
#include "platform/fdt/FdtCommunication.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frameservices {

using Failure = std::optional<std::string>;

// The HRESULT's text with its code.
std::string DescribeHResult(HRESULT hr);

// The device types of a DTM information document: the fdt:VersionInformation name of each.
std::vector<std::wstring> DeviceTypeNames(const std::wstring& information);
// The document with only the named device type left (the first when name is empty); none when the
// document has no such device type.
std::optional<std::wstring> ChooseDeviceType(const std::wstring& information, const std::wstring& name);
// The parameter document with the slave address of its HART bus information set.
std::optional<std::wstring> WithSlaveAddress(const std::wstring& parameters, int address);
// The function call of the DTM's function (standard or its own) for an application id
// ("fdtOnlineParameterize" ...) in its function list; none when the list has no such function.
std::optional<std::wstring> FunctionCallFor(const std::wstring& functions, const std::wstring& applicationId);
std::wstring UserInformation(const std::string& userLevel);
std::wstring FunctionCallOf(const std::string& functionId);
// The operation phase the frame works in: engineering.
inline constexpr wchar_t kEngineeringPhase[] =
    L"<FDT xmlns=\"x-schema:FDTOperationPhaseSchema.xml\" operationPhase=\"engineering\"/>";
// The function id a DTMFunctionCall document names; empty when it names none.
std::wstring FunctionIdOf(const std::wstring& functionCall);

// What a parameter document tells of a data set.
struct DataSetSummary {
    std::wstring deviceType;
    std::wstring dataSetState;
    std::wstring modifiedInDevice;
};
DataSetSummary SummariseParameters(const std::wstring& parameters);

struct FunctionEntry {
    std::wstring functionId;
    std::wstring label; // or the application id of a standard function
    bool enabled = true;
};
std::vector<FunctionEntry> FunctionEntries(const std::wstring& functions);

class CDtmSession {
public:
    CDtmSession(CFrame& frame, std::wstring systemTag);
    // Releases the DTM when it is still held (communication first), as on Ctrl-C.
    ~CDtmSession();
    CDtmSession(const CDtmSession&) = delete;
    CDtmSession& operator=(const CDtmSession&) = delete;

    const std::wstring& SystemTag() const { return m_systemTag; }
    CFrameContainer& Container() { return *m_container; }
    IUnknown* Dtm() const { return m_dtm; }
    bool Connected() const { return m_connected; }
    const CLSID& ClassId() const { return m_clsid; }

    // A registered class of the FDT DTM category only.
    Failure Create(const std::wstring& progId);
    // IPersistStreamInit::InitNew, Environment, the device type (by name, else the first), Config.
    Failure StartNew(const std::wstring& deviceType, const std::string& userLevel);
    // IPersistStreamInit::Load of the saved data set, Environment, Config.
    Failure StartExisting(const std::vector<std::uint8_t>& stream, const std::string& userLevel);
    Failure Save(std::vector<std::uint8_t>& stream, bool clearDirty);
    bool IsDirty() const;

    Failure Information(std::wstring& document);
    Failure Functions(std::wstring& document);
    Failure Parameters(std::wstring& document);
    Failure SetParameters(const std::wstring& document);
    Failure SetSlaveAddress(int address);

    Failure Connect(IFdtCommunication* communication);
    // PrepareToReleaseCommunication, its event, ReleaseCommunication.
    Failure Disconnect();
    Failure Delete();
    // Closes its user interfaces, PrepareToRelease, its event; the DTM is let go either way.
    Failure Release();

private:
    // The call's failure: its name, what the DTM said meanwhile.
    std::string Refused(const std::string& call, HRESULT hr = S_OK);
    // Traces the call's outcome; true when it succeeded and the DTM agreed.
    bool Done(const char* call, HRESULT hr, VARIANT_BOOL ok = VARIANT_TRUE);
    // Pumps the frame thread for a short pause; false once the deadline has passed.
    bool Pause(std::chrono::steady_clock::time_point deadline);
    Failure Environment();
    Failure Configure(const std::string& userLevel);
    template <class I> CComPtr<I> As() const;

    CFrame& m_frame;
    std::wstring m_systemTag;
    CComPtr<CFrameContainer> m_container;
    CComPtr<IUnknown> m_dtm;
    CLSID m_clsid{};
    bool m_connected = false;
};

} // namespace frameservices
