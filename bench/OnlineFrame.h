// One DTM online in a frame, as the end-to-end tests drive it: the registered server, the frame
// thread (the benchmark's own), the simulated transmitter behind the parent channel over loopback
// HART-IP, and the online user interface; beside it a raw HART-IP client to the same server for
// the yardstick.
#pragma once

#include "Tessaro/tests/RegisteredServer.h"
#include "frame/channel/HartCommunicationXml.h"
#include "frame/channel/ParentChannel.h"
#include "frame/console/ConsoleControl.h"
#include "frame/console/ConsoleFactory.h"
#include "frame/hartip/HartIpServer.h"
#include "frame/schemas/SchemaFolder.h"
#include "frame/services/FrameContainer.h"
#include "frame/transmitter/SimulatedTransmitter.h"
#include "platform/base/Text.h"
#include "platform/com/Apartment.h"
#include "platform/fdt/FdtDtmObject.h"
#include "platform/win32/Message.h"

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace onlineframe {

inline constexpr wchar_t kProgId[] = L"Tessaro.DTMCore";
inline constexpr wchar_t kDeviceType[] =
    L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='54' deviceTypeId='13'>"
    L"<fdt:VersionInformation name='KorvanePyrel1' vendor='Orbelle' version='1' date='2026-12-26'/>"
    L"</fdt:DtmDeviceType>";
inline constexpr wchar_t kUser[] = L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation "
                                   L"userLevel='planningEngineer'/></FDT>";
inline constexpr wchar_t kEngineering[] =
    L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='engineering'/>";

// The frame's requests as the device got them: what a raw client sends for the same exchanges.
struct RawRequest {
    bool identify = false; // command 0 to the short address; otherwise to the unique address
    std::uint8_t shortAddress = 0;
    std::uint8_t command = 0;
    hartip::Bytes data;
};

class COnline {
public:
    COnline() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        m_server =
            std::make_unique<hartip::CHartIpServer>(m_transmitter, hartip::ServerSettings{"127.0.0.1", 0});
        if (!m_registration.IsRegistered() || !m_server->Start())
            return;
        m_parentSettings.flavour = frameschemas::Flavour::Fdt12;
        m_parentSettings.hartIp.server = "127.0.0.1:" + std::to_string(m_server->Port());
        frameservices::FrameSettings settings;
        settings.fdtVersion = "1.2";
        settings.schemaRoot = FRAME_SCHEMA_ROOT;
        frameconsole::UseConsoleControl(settings);
        m_frame = std::make_unique<frameservices::CFrame>(std::move(settings));
        m_cache = frameschemas::LoadSchemaCache(m_parentSettings.flavour);
        m_raw = std::make_unique<hartip::CHartIpClient>(m_parentSettings.hartIp);
        m_ready = Configure();
    }
    ~COnline() {
        GoOffline();
        if (m_dtm) {
            VARIANT_BOOL ok = VARIANT_FALSE;
            if (m_dtm->PrepareToRelease(&ok) == S_OK && ok)
                m_container->WaitFor(L"OnPreparedToRelease", std::chrono::seconds(30));
            m_container->SetDtm(nullptr);
        }
        m_dtm.Release();
        m_container = nullptr;
        m_frame.reset();
        m_parent.reset();
        m_raw.reset();
        m_server->Stop();
    }

    bool Ready() const { return m_ready; }

    // SetCommunication, the online user interface opened and its identity check and upload done.
    bool GoOnline() {
        m_parent = std::make_unique<channel::CParentChannelHost>(m_parentSettings);
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (m_dtm->SetCommunication(m_parent->GetCommunication(), &ok) != S_OK || !ok)
            return false;
        m_console = OpenConsole();
        try {
            return m_console && m_console->WaitForConsistency() == L"success";
        } catch (const frameconsole::ConsoleError&) {
            return false;
        }
    }

    // The user interface closed and the communication released.
    bool GoOffline() {
        if (!m_parent)
            return true;
        if (m_console)
            m_frame->CloseUserInterface(m_console->InvokeId());
        m_console = nullptr;
        VARIANT_BOOL ok = VARIANT_FALSE;
        bool done = m_dtm->PrepareToReleaseCommunication(&ok) == S_OK && ok &&
                    !m_container->WaitFor(L"OnPreparedToReleaseCommunication", std::chrono::seconds(30));
        done = m_dtm->ReleaseCommunication(&ok) == S_OK && ok && done;
        m_parent.reset();
        return done;
    }

    frameconsole::CConsoleControl& Console() { return *m_console; }
    channel::CParentChannelHost& Parent() { return *m_parent; }
    hartip::CHartIpClient& Raw() { return *m_raw; }

    // The parent channel's requests from the n-th record on, as the device got them.
    std::vector<RawRequest> RequestsFrom(size_t first) const {
        std::vector<RawRequest> requests;
        const std::vector<channel::Record> records = m_parent->Records();
        for (size_t i = first; i < records.size(); ++i) {
            const channel::Record& r = records[i];
            if (r.answer || (r.method != L"ConnectRequest" && r.method != L"TransactionRequest"))
                continue;
            if (const auto parsed = channel::ParseRequest(m_cache, r.text))
                requests.push_back(parsed->kind == channel::HartRequest::Kind::Connect
                                       ? RawRequest{true, parsed->shortAddress, 0, {}}
                                       : RawRequest{false, 0, parsed->command, parsed->data});
        }
        return requests;
    }

    // The requests through the raw client, the unique address learnt from an identification or
    // from the device's identity; false when one is not answered.
    bool Replay(const std::vector<RawRequest>& requests) {
        for (const RawRequest& r : requests) {
            if (r.identify) {
                const hartip::Exchange e = m_raw->Transact(hartip::PollingRequest(r.shortAddress, 0));
                const auto address = e.outcome == hartip::Outcome::Answered
                                         ? hartip::UniqueAddressFromIdentity(e.data)
                                         : std::nullopt;
                if (!address)
                    return false;
                m_address = *address;
                continue;
            }
            if (!m_address && !Replay({RawRequest{true, 0, 0, {}}}))
                return false;
            if (m_raw->Transact(hartip::LongRequest(*m_address, r.command, r.data)).outcome !=
                hartip::Outcome::Answered)
                return false;
        }
        return true;
    }

private:
    bool Configure() {
        m_container = m_frame->AddContainer(L"PT-1");
        CComPtr<IPersistStreamInit> persist;
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (FAILED(m_dtm.CoCreateInstance(kProgId, nullptr, CLSCTX_INPROC_SERVER)) ||
            FAILED(m_dtm->QueryInterface(&persist)) || persist->InitNew() != S_OK)
            return false;
        m_container->SetDtm(m_dtm);
        return m_dtm->Environment(CComBSTR(L"PT-1"), m_container, &ok) == S_OK && ok &&
               m_dtm->InitNew(CComBSTR(kDeviceType), &ok) == S_OK && ok &&
               m_dtm->Config(CComBSTR(kUser), &ok) == S_OK && ok;
    }

    CComPtr<frameconsole::CConsoleControl> OpenConsole() {
        CComBSTR functions;
        if (m_dtm->GetFunctions(CComBSTR(kEngineering), &functions) != S_OK)
            return nullptr;
        pugi::xml_document document;
        if (!document.load_string(text::ToUtf8(functions.Length() ? functions.str() : L"").c_str()))
            return nullptr;
        const pugi::xml_node found = document.find_node([](const pugi::xml_node& n) {
            return n.attribute("functionId") && n.find_node([](const pugi::xml_node& c) {
                for (const pugi::xml_attribute a : c.attributes())
                    if (std::string(a.name()).ends_with("applicationId") &&
                        std::string(a.value()) == "fdtOnlineParameterize")
                        return true;
                return false;
            });
        });
        if (!found)
            return nullptr;
        const std::wstring call = frameconsole::FunctionCall(found.attribute("functionId").as_int());
        CComPtr<IUnknown> control;
        std::wstring invokeId;
        if (m_frame->OpenUserInterface(L"PT-1", call, &control, &invokeId,
                                       frameservices::CFrame::Presentation::Console))
            return nullptr;
        void* console = nullptr;
        if (FAILED(control->QueryInterface(frameconsole::kConsoleControlIid, &console)))
            return nullptr;
        CComPtr<frameconsole::CConsoleControl> held;
        held.Attach(static_cast<frameconsole::CConsoleControl*>(console));
        held->SetTimeout(std::chrono::seconds(30));
        return held;
    }

    CRegisteredServer m_registration{DTM_TESSARO_SERVER};
    transmitter::CSimulatedTransmitter m_transmitter;
    std::unique_ptr<hartip::CHartIpServer> m_server;
    channel::ParentSettings m_parentSettings;
    std::unique_ptr<frameservices::CFrame> m_frame;
    CComPtr<IXMLDOMSchemaCollection> m_cache;
    std::unique_ptr<channel::CParentChannelHost> m_parent;
    std::unique_ptr<hartip::CHartIpClient> m_raw;
    std::optional<hartip::UniqueAddress> m_address;
    CComPtr<frameservices::CFrameContainer> m_container;
    CComPtr<IDtm> m_dtm;
    CComPtr<frameconsole::CConsoleControl> m_console;
    bool m_ready = false;
};

} // namespace onlineframe
