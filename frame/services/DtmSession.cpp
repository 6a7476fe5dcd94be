#include "frame/services/DtmSession.h"

#include "platform/base/HResult.h"
#include "platform/base/Text.h"
#include "platform/com/Activation.h"
#include "platform/win32/Message.h"
#include "platform/win32/Thread.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace frameservices {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(250);
constexpr GUID kDtmCategory = DTM_GUID("{036D1490-387B-11D4-86E1-00E0987270B9}");

std::string_view LocalName(const char* name) {
    std::string_view n(name);
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Elements by local name, whatever prefix the document gives them.
void Collect(pugi::xml_node node, std::string_view name, std::vector<pugi::xml_node>& found) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (LocalName(child.name()) == name)
            found.push_back(child);
        Collect(child, name, found);
    }
}

pugi::xml_node First(pugi::xml_node node, std::string_view name) {
    std::vector<pugi::xml_node> found;
    Collect(node, name, found);
    return found.empty() ? pugi::xml_node() : found.front();
}

pugi::xml_attribute Attribute(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute a : node.attributes())
        if (LocalName(a.name()) == name)
            return a;
    return {};
}

bool Load(pugi::xml_document& document, const std::wstring& text) {
    return document.load_string(text::ToUtf8(text).c_str(), pugi::parse_default | pugi::parse_declaration);
}

std::wstring Text(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    return text::FromUtf8(out.str());
}

std::wstring DeviceTypeName(pugi::xml_node deviceType) {
    return text::FromUtf8(Attribute(First(deviceType, "VersionInformation"), "name").value());
}

// The text in double quotes, built by appending: g++ 12 takes "literal" + a temporary string
// for an overlapping copy (-Wrestrict).
std::string Quoted(const std::wstring& value) {
    std::string out(1, '"');
    out += text::ToUtf8(value);
    out += '"';
    return out;
}

} // namespace

std::string DescribeHResult(HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    std::string text = text::ToUtf8(HResultMessage(hr));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? code : text + " (" + code + ")";
}

std::vector<std::wstring> DeviceTypeNames(const std::wstring& information) {
    pugi::xml_document document;
    std::vector<std::wstring> names;
    if (!Load(document, information))
        return names;
    std::vector<pugi::xml_node> types;
    Collect(document, "DtmDeviceType", types);
    for (pugi::xml_node type : types)
        names.push_back(DeviceTypeName(type));
    return names;
}

std::optional<std::wstring> ChooseDeviceType(const std::wstring& information, const std::wstring& name) {
    pugi::xml_document document;
    if (!Load(document, information))
        return std::nullopt;
    std::vector<pugi::xml_node> types;
    Collect(document, "DtmDeviceType", types);
    const auto chosen = std::find_if(types.begin(), types.end(), [&](pugi::xml_node type) {
        return name.empty() || DeviceTypeName(type) == name;
    });
    if (chosen == types.end())
        return std::nullopt;
    for (pugi::xml_node type : types)
        if (type != *chosen)
            type.parent().remove_child(type);
    return Text(document);
}

std::optional<std::wstring> WithSlaveAddress(const std::wstring& parameters, int address) {
    pugi::xml_document document;
    if (!Load(document, parameters))
        return std::nullopt;
    pugi::xml_node device = First(document, "DtmDevice");
    if (!device)
        return std::nullopt;
    pugi::xml_node slave = First(device, "SlaveAddress");
    if (!slave) {
        // The prefix of the DtmDevice element, if it has one, names the parameter schema.
        const std::string_view deviceName(device.name());
        const std::string prefix(deviceName.substr(0, deviceName.size() - LocalName(device.name()).size()));
        pugi::xml_node bus = First(device, "BusInformation");
        if (!bus) {
            pugi::xml_node before;
            for (pugi::xml_node child : device.children())
                if (child.type() == pugi::node_element && LocalName(child.name()) != "DtmDeviceType") {
                    before = child;
                    break;
                }
            bus = before ? device.insert_child_before((prefix + "BusInformation").c_str(), before)
                         : device.append_child((prefix + "BusInformation").c_str());
        }
        slave = bus.append_child((prefix + "SlaveAddress").c_str());
    }
    pugi::xml_attribute value = Attribute(slave, "slaveAddress");
    if (!value)
        value = slave.append_attribute("slaveAddress");
    value = std::to_string(address).c_str();
    return Text(document);
}

std::wstring FunctionCallOf(const std::string& functionId) {
    return text::FromUtf8(
        "<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" "
        "xmlns:func=\"x-schema:DTMFunctionsSchema.xml\" "
        "xmlns:ops=\"x-schema:FDTOperationPhaseSchema.xml\"><FDTFunctionCall func:functionId=\"" +
        functionId + "\" ops:operationPhase=\"engineering\"/></FDT>");
}

std::optional<std::wstring> FunctionCallFor(const std::wstring& functions,
                                            const std::wstring& applicationId) {
    pugi::xml_document document;
    if (!Load(document, functions))
        return std::nullopt;
    std::vector<pugi::xml_node> entries;
    Collect(document, "StandardFunction", entries);
    Collect(document, "Function", entries);
    for (pugi::xml_node function : entries) {
        std::vector<pugi::xml_node> ids;
        Collect(function, "ApplicationId", ids);
        if (std::none_of(ids.begin(), ids.end(), [&](pugi::xml_node id) {
                return text::FromUtf8(Attribute(id, "applicationId").value()) == applicationId;
            }))
            continue;
        return FunctionCallOf(Attribute(function, "functionId").value());
    }
    return std::nullopt;
}

std::wstring FunctionIdOf(const std::wstring& functionCall) {
    pugi::xml_document document;
    if (!Load(document, functionCall))
        return {};
    return text::FromUtf8(Attribute(First(document, "FDTFunctionCall"), "functionId").value());
}

std::wstring UserInformation(const std::string& userLevel) {
    return text::FromUtf8(
        "<FDT xmlns=\"x-schema:FDTUserInformationSchema.xml\"><UserInformation userLevel=\"" + userLevel +
        "\"/></FDT>");
}

DataSetSummary SummariseParameters(const std::wstring& parameters) {
    DataSetSummary summary;
    pugi::xml_document document;
    if (!Load(document, parameters))
        return summary;
    const pugi::xml_node root = document.document_element();
    summary.dataSetState = text::FromUtf8(Attribute(root, "dataSetState").value());
    summary.modifiedInDevice = text::FromUtf8(Attribute(root, "modifiedInDevice").value());
    if (const pugi::xml_node type = First(document, "DtmDeviceType"))
        summary.deviceType = DeviceTypeName(type);
    return summary;
}

std::vector<FunctionEntry> FunctionEntries(const std::wstring& functions) {
    std::vector<FunctionEntry> entries;
    pugi::xml_document document;
    if (!Load(document, functions))
        return entries;
    std::vector<pugi::xml_node> nodes;
    Collect(document, "Function", nodes);
    Collect(document, "StandardFunction", nodes);
    for (pugi::xml_node node : nodes) {
        FunctionEntry entry;
        entry.functionId = text::FromUtf8(Attribute(node, "functionId").value());
        entry.label = text::FromUtf8(Attribute(node, "label").value());
        if (entry.label.empty())
            entry.label = text::FromUtf8(Attribute(First(node, "ApplicationId"), "applicationId").value());
        if (const pugi::xml_node status = First(node, "Status"))
            entry.enabled = std::string_view(Attribute(status, "enabled").value()) != "0";
        entries.push_back(std::move(entry));
    }
    return entries;
}

CDtmSession::CDtmSession(CFrame& frame, std::wstring systemTag)
    : m_frame(frame), m_systemTag(std::move(systemTag)), m_container(frame.AddContainer(m_systemTag)) {}

CDtmSession::~CDtmSession() {
    if (m_dtm) {
        if (m_connected)
            Disconnect();
        Release();
    }
    m_frame.RemoveContainer(m_systemTag);
}

template <class I> CComPtr<I> CDtmSession::As() const {
    CComPtr<I> p;
    if (m_dtm)
        m_dtm->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&p));
    return p;
}

std::string CDtmSession::Refused(const std::string& call, HRESULT hr) {
    std::string text = Quoted(m_systemTag) + ": " + call + " ";
    text += FAILED(hr) ? "failed: " : "was refused";
    if (FAILED(hr))
        text += DescribeHResult(hr);
    std::wstring last;
    for (const std::wstring& error : m_container->TakeErrors())
        if (error != std::exchange(last, error))
            text += "; " + text::ToUtf8(error);
    return text;
}

bool CDtmSession::Done(const char* call, HRESULT hr, VARIANT_BOOL ok) {
    if (const auto& trace = m_frame.Settings().trace)
        trace(L"[thread " + std::to_wstring(GetCurrentThreadId()) + L"] " + m_systemTag + L" " +
              text::FromUtf8(call) + L" -> " +
              (FAILED(hr) ? text::FromUtf8(DescribeHResult(hr))
               : ok       ? L"true"
                          : L"false"));
    return SUCCEEDED(hr) && ok;
}

Failure CDtmSession::Create(const std::wstring& progId) {
    const std::string name = text::ToUtf8(progId);
    if (FAILED(CLSIDFromProgID(progId.c_str(), &m_clsid)))
        return "cannot create the DTM \"" + name +
               "\": the class is not registered (fdtframe register installs it)";
    const std::vector<CLSID> dtms = com::ClassesImplementingCategory(kDtmCategory);
    if (std::find(dtms.begin(), dtms.end(), m_clsid) == dtms.end())
        return "cannot create the DTM \"" + name + "\": the class is not an FDT DTM";
    const HRESULT hr = m_dtm.CoCreateInstance(m_clsid, nullptr, CLSCTX_INPROC_SERVER);
    if (FAILED(hr))
        return "cannot create the DTM \"" + name + "\": " + DescribeHResult(hr);
    if (!As<IDtm>() || !As<IPersistStreamInit>()) {
        m_dtm = nullptr;
        return "cannot create the DTM \"" + name + "\": the object is no DTM (no IDtm or IPersistStreamInit)";
    }
    m_container->SetDtm(m_dtm);
    return std::nullopt;
}

Failure CDtmSession::Environment() {
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = S_OK;
    const CComBSTR tag(m_systemTag);
    IFdtContainer* container = m_container;
    if (m_frame.Settings().fdtVersion == "1.2") {
        hr = As<IDtm>()->Environment(tag, container, &ok);
        if (!Done("IDtm::Environment", hr, ok))
            return Refused("IDtm::Environment", hr);
        return std::nullopt;
    }
    CComPtr<IDtm2> dtm2 = As<IDtm2>();
    if (!dtm2)
        return Refused("IDtm2::Environment2 (the DTM has no IDtm2)");
    hr = dtm2->Environment2(tag, container,
                            CComBSTR(L"<FDT><FDTVersion major=\"1\" minor=\"2\" release=\"1\"/></FDT>"), &ok);
    if (!Done("IDtm2::Environment2", hr, ok))
        return Refused("IDtm2::Environment2", hr);
    return std::nullopt;
}

Failure CDtmSession::Configure(const std::string& userLevel) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = As<IDtm>()->Config(CComBSTR(UserInformation(userLevel)), &ok);
    if (!Done("IDtm::Config", hr, ok))
        return Refused("IDtm::Config", hr);
    return std::nullopt;
}

Failure CDtmSession::StartNew(const std::wstring& deviceType, const std::string& userLevel) {
    HRESULT hr = As<IPersistStreamInit>()->InitNew();
    if (!Done("IPersistStreamInit::InitNew", hr))
        return Refused("IPersistStreamInit::InitNew", hr);
    if (auto failure = Environment())
        return failure;
    std::wstring information;
    if (auto failure = Information(information))
        return failure;
    const auto chosen = ChooseDeviceType(information, deviceType);
    if (!chosen) {
        std::string known;
        for (const std::wstring& name : DeviceTypeNames(information)) {
            if (!known.empty())
                known += ", ";
            known += Quoted(name);
        }
        std::string text = Quoted(m_systemTag) + ": the DTM has no device type";
        if (!deviceType.empty()) {
            text += ' ';
            text += Quoted(deviceType);
        }
        if (!known.empty())
            text += " (it has " + known + ")";
        return text;
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    hr = As<IDtm>()->InitNew(CComBSTR(*chosen), &ok);
    if (!Done("IDtm::InitNew", hr, ok))
        return Refused("IDtm::InitNew", hr);
    return Configure(userLevel);
}

Failure CDtmSession::StartExisting(const std::vector<std::uint8_t>& bytes, const std::string& userLevel) {
    CComPtr<IStream> stream;
    CreateMemoryStream(&stream);
    ULONG written = 0;
    if (!bytes.empty())
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    const HRESULT hr = As<IPersistStreamInit>()->Load(stream);
    if (!Done("IPersistStreamInit::Load", hr))
        return Refused("IPersistStreamInit::Load", hr);
    if (auto failure = Environment())
        return failure;
    return Configure(userLevel);
}

Failure CDtmSession::Save(std::vector<std::uint8_t>& bytes, bool clearDirty) {
    CComPtr<IStream> stream;
    CreateMemoryStream(&stream);
    const HRESULT hr = As<IPersistStreamInit>()->Save(stream, clearDirty ? TRUE : FALSE);
    if (!Done("IPersistStreamInit::Save", hr))
        return Refused("IPersistStreamInit::Save", hr);
    ULARGE_INTEGER end{};
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_END, &end);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    bytes.assign(static_cast<std::size_t>(end.QuadPart), 0);
    ULONG read = 0;
    if (!bytes.empty())
        stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    return std::nullopt;
}

bool CDtmSession::IsDirty() const {
    CComPtr<IPersistStreamInit> persist = As<IPersistStreamInit>();
    return persist && persist->IsDirty() == S_OK;
}

Failure CDtmSession::Information(std::wstring& document) {
    CComPtr<IDtmInformation> information = As<IDtmInformation>();
    CComBSTR text;
    const HRESULT hr = information ? information->GetInformation(&text) : E_NOINTERFACE;
    if (!Done("IDtmInformation::GetInformation", hr) || text.Length() == 0)
        return Refused("IDtmInformation::GetInformation", hr);
    document = text.str();
    return std::nullopt;
}

Failure CDtmSession::Functions(std::wstring& document) {
    CComBSTR text;
    const HRESULT hr = As<IDtm>()->GetFunctions(CComBSTR(kEngineeringPhase), &text);
    if (!Done("IDtm::GetFunctions", hr) || text.Length() == 0)
        return Refused("IDtm::GetFunctions", hr);
    document = text.str();
    return std::nullopt;
}

Failure CDtmSession::Parameters(std::wstring& document) {
    CComPtr<IDtmParameter> parameter = As<IDtmParameter>();
    CComBSTR text;
    const HRESULT hr = parameter ? parameter->GetParameters(nullptr, &text) : E_NOINTERFACE;
    if (!Done("IDtmParameter::GetParameters", hr) || text.Length() == 0)
        return Refused("IDtmParameter::GetParameters", hr);
    document = text.str();
    return std::nullopt;
}

Failure CDtmSession::SetParameters(const std::wstring& document) {
    CComPtr<IDtmParameter> parameter = As<IDtmParameter>();
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = parameter ? parameter->SetParameters(nullptr, CComBSTR(document), &ok) : E_NOINTERFACE;
    if (!Done("IDtmParameter::SetParameters", hr, ok))
        return Refused("IDtmParameter::SetParameters", hr);
    return std::nullopt;
}

Failure CDtmSession::SetSlaveAddress(int address) {
    std::wstring document;
    if (auto failure = Parameters(document))
        return failure;
    const auto changed = WithSlaveAddress(document, address);
    if (!changed)
        return Quoted(m_systemTag) + ": the DTM's parameter document has no DtmDevice";
    return SetParameters(*changed);
}

Failure CDtmSession::Connect(IFdtCommunication* communication) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = As<IDtm>()->SetCommunication(communication, &ok);
    if (!Done("IDtm::SetCommunication", hr, ok))
        return Refused("IDtm::SetCommunication", hr);
    m_connected = true;
    return std::nullopt;
}

Failure CDtmSession::Disconnect() {
    if (!m_connected)
        return std::nullopt;
    CComPtr<IDtm> dtm = As<IDtm>();
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = S_OK;
    // A DTM busy with a method that cannot be cancelled refuses until the method has ended: asked
    // again, the frame thread pumping meanwhile, until the time-out.
    const auto deadline = std::chrono::steady_clock::now() + m_frame.Settings().timeout;
    for (;;) {
        ok = VARIANT_FALSE;
        hr = dtm->PrepareToReleaseCommunication(&ok);
        if (Done("IDtm::PrepareToReleaseCommunication", hr, ok))
            break;
        if (FAILED(hr) || !Pause(deadline))
            return Refused("IDtm::PrepareToReleaseCommunication", hr);
    }
    if (auto timeout = m_container->WaitFor(L"OnPreparedToReleaseCommunication", m_frame.Settings().timeout))
        return timeout;
    ok = VARIANT_FALSE;
    hr = dtm->ReleaseCommunication(&ok);
    if (!Done("IDtm::ReleaseCommunication", hr, ok))
        return Refused("IDtm::ReleaseCommunication", hr);
    m_connected = false;
    return std::nullopt;
}

bool CDtmSession::Pause(std::chrono::steady_clock::time_point deadline) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline)
        return false;
    const auto until = std::min(deadline, now + kRetryPause);
    for (; now < until; now = std::chrono::steady_clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()) + 1, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

Failure CDtmSession::Delete() {
    m_frame.CloseUserInterfaces(m_systemTag);
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = As<IDtm>()->PrepareToDelete(&ok);
    if (!Done("IDtm::PrepareToDelete", hr, ok))
        return Refused("IDtm::PrepareToDelete", hr);
    return std::nullopt;
}

Failure CDtmSession::Release() {
    if (!m_dtm)
        return std::nullopt;
    m_frame.CloseUserInterfaces(m_systemTag);
    Failure failure;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = As<IDtm>()->PrepareToRelease(&ok);
    if (!Done("IDtm::PrepareToRelease", hr, ok))
        failure = Refused("IDtm::PrepareToRelease", hr);
    else
        failure = m_container->WaitFor(L"OnPreparedToRelease", m_frame.Settings().timeout);
    m_container->SetDtm(nullptr);
    m_dtm = nullptr;
    m_connected = false;
    return failure;
}

} // namespace frameservices
