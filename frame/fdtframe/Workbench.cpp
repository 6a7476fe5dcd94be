#include "frame/fdtframe/Workbench.h"

#include "frame/console/ConsoleFactory.h"
#include "frame/fdtframe/Commands.h"
#include "frame/hartip/Socket.h"
#include "platform/win32/Sync.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace fdtframe {
namespace {

using frameservices::CDtmSession;

std::string Utf8(const std::wstring& text) {
    return text::ToUtf8(text);
}

std::wstring Wide(const std::string& text) {
    return text::FromUtf8(text);
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Columns padded to their widest cell.
void PrintTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths.resize(std::max(widths.size(), row.size()));
            widths[i] = std::max(widths[i], row[i].size());
        }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i)
            line += i + 1 == row.size() ? row[i] : row[i] + std::string(widths[i] - row[i].size() + 2, ' ');
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << "\n";
    }
}

// The schema folders of an installed tree beside the program; empty in the build tree, whose own
// folders the schema library knows.
std::string InstalledSchemas() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    const auto folder = self.parent_path().parent_path() / "share" / "fdtframe" / "schemas";
    return std::filesystem::is_directory(folder / "FDT1.2.1", ec) ? folder.string() : std::string();
}

std::string Milliseconds(std::chrono::milliseconds time) {
    return std::to_string(time.count()) + " ms";
}

// Why no HART-IP session with the server came about.
std::string SessionFailure(const std::string& server, const hartip::SessionOpening& opening,
                           const hartip::ClientSettings& client) {
    const std::string named = "the HART-IP server " + server;
    switch (opening.start) {
    case hartip::SessionStart::Opened:
        break;
    case hartip::SessionStart::Refused:
        return named + " refused the connection: nothing serves that port";
    case hartip::SessionStart::Unreachable:
        return "cannot reach " + named + " within " + Milliseconds(client.connectTimeout);
    case hartip::SessionStart::NoAnswer:
        return named + " accepted the connection but did not answer the session initiate within " +
               Milliseconds(client.answerTimeout);
    case hartip::SessionStart::Busy:
        return named + " is busy: all its sessions are in use";
    case hartip::SessionStart::Rejected:
        return named + " refused the session (status " + std::to_string(opening.status) + ")";
    }
    return named + " lost the session";
}

// What became of a request the device was sent, in words.
std::string ExchangeFailure(hartip::Outcome outcome, const std::string& request, const std::string& server,
                            const hartip::ClientSettings& client) {
    switch (outcome) {
    case hartip::Outcome::Answered:
        break;
    case hartip::Outcome::Timeout:
        return "the device did not answer " + request + " within " + Milliseconds(client.answerTimeout) +
               " (HART-IP server " + server + ")";
    case hartip::Outcome::BrokenAnswer:
        return "the answer to " + request + " from the HART-IP server " + server + " was damaged";
    case hartip::Outcome::Refused:
        return "the HART-IP server " + server + " refused " + request;
    case hartip::Outcome::NoConnection:
        break;
    }
    return "no connection to the HART-IP server " + server + " for " + request;
}

std::string Byte(std::uint8_t value) {
    static const char digits[] = "0123456789ABCDEF";
    return std::to_string(value) + " (0x" + digits[value >> 4] + digits[value & 15] + ")";
}

} // namespace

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
        if (fault.kind == Kind::IdentityByte) {
            fault.index = 1; // the manufacturer id's byte of the identity
            fault.value = 0xFF;
        }
        if (fault.kind == Kind::Late)
            fault.delay = std::chrono::milliseconds(2000);
        faults.push_back(fault);
    }
    return faults;
}

CWorkbench::CWorkbench(const Options& options, Streams io, HANDLE interrupt)
    : m_options(options), m_io(io), m_progress(io.out, ::isatty(STDOUT_FILENO) && &io.out == &std::cout),
      m_interrupt(interrupt) {
    frameservices::FrameSettings settings = MakeFrameSettings(options, io.out, io.err, m_progress);
    settings.timeout = std::chrono::milliseconds(static_cast<long long>(options.timeoutSeconds * 1000));
    settings.interrupt = interrupt;
    if (settings.schemaRoot.empty())
        settings.schemaRoot = InstalledSchemas();
    settings.saveEntry = [this](const std::wstring& tag) {
        m_lastSave = SaveRequested(tag);
        // A command that waits for the save reports its failure itself.
        if (m_lastSave && !m_awaitingSave)
            m_io.err << "fdtframe: " << m_lastSave->message << "\n";
        return !m_lastSave;
    };
    // A dialog takes the script's next answer; someone at a terminal is asked.
    const bool terminal = ::isatty(STDIN_FILENO) && &io.in == &std::cin;
    settings.ask = [this, terminal](const std::wstring&, const std::vector<std::wstring>&,
                                    const std::vector<std::wstring>& buttons) -> std::optional<std::wstring> {
        if (!m_answers.empty()) {
            std::wstring answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        if (!terminal)
            return std::nullopt;
        std::string line;
        m_io.out << "answer (";
        for (std::size_t i = 0; i < buttons.size(); ++i)
            m_io.out << (i ? ", " : "") << Utf8(buttons[i]);
        m_io.out << "): " << std::flush;
        if (!std::getline(m_io.in, line) || line.empty())
            return std::nullopt;
        return Wide(line);
    };
    // The console control stands in for the DTM's user interfaces unless real ones are registered.
    frameconsole::UseConsoleControl(settings);
    m_frame = std::make_unique<frameservices::CFrame>(std::move(settings));
}

CWorkbench::~CWorkbench() {
    CloseAll();
}

std::string CWorkbench::Selected() const {
    return Utf8(m_selected);
}

void CWorkbench::CloseAll() {
    // After Ctrl-C the releases still wait for the DTMs' events.
    m_frame->Settings().interrupt = nullptr;
    while (!m_open.empty())
        Close(m_open.begin()->first);
    m_frame->Settings().interrupt = m_interrupt;
    m_server.reset();
    m_device.reset();
}

void CWorkbench::Close(const std::wstring& tag, bool report) {
    const auto it = m_open.find(tag);
    if (it == m_open.end())
        return;
    Open& open = *it->second;
    CloseUserInterface(open);
    const auto disconnected = open.session->Connected() ? Disconnect(open) : std::nullopt;
    const auto released = open.session->Release();
    if (report && disconnected)
        m_io.err << "fdtframe: " << disconnected->message << "\n";
    if (report && released)
        m_io.err << "fdtframe: " << *released << "\n";
    open.session.reset();
    TraceChannel(open);
    open.channel.reset();
    // The tag may be the map's own key: compare before the entry goes.
    if (m_selected == tag)
        m_selected.clear();
    m_open.erase(it);
}

Outcome CWorkbench::UseProject(const std::string& path, bool allowMissing) {
    if (path == m_projectPath && !m_projectPath.empty())
        return std::nullopt;
    CloseAll();
    frameproject::CProject project;
    if (auto error = frameproject::LoadProject(path, project, allowMissing))
        return Failed(error->message);
    m_frame->Project() = std::move(project);
    m_projectPath = path;
    return std::nullopt;
}

Outcome CWorkbench::SaveProject() {
    if (auto error = frameproject::SaveProject(m_projectPath, m_frame->Project()))
        return Failed(error->message);
    return std::nullopt;
}

bool CWorkbench::StoreEntry(const std::wstring& tag) {
    const auto it = m_open.find(tag);
    frameproject::ProjectEntry* entry = m_frame->Project().Find(tag);
    if (it == m_open.end() || !entry)
        return false;
    std::vector<std::uint8_t> stream;
    if (auto failure = it->second->session->Save(stream, true)) {
        m_io.err << "fdtframe: " << *failure << "\n";
        return false;
    }
    entry->stream = std::move(stream);
    return true;
}

Outcome CWorkbench::SaveRequested(const std::wstring& tag) {
    // After Ctrl-C the project stays as it was last saved.
    if (m_interrupt && WaitForSingleObject(m_interrupt, 0) == WAIT_OBJECT_0)
        return Failed("interrupted: the project stays as it was last saved");
    if (!StoreEntry(tag))
        return Failed("cannot save " + Quoted(Utf8(tag)));
    return SaveProject();
}

Outcome CWorkbench::SaveCommitted(Open& open, int saves) {
    // The DTM commits on its worker and then asks for the save, its audit record sent before: the
    // project file is written then, once, with both.
    m_awaitingSave = true;
    auto failure = open.session->Container().WaitForMore(L"SaveRequest", saves, m_frame->Settings().timeout);
    m_awaitingSave = false;
    if (failure)
        return Failed(*failure);
    return m_lastSave;
}

Outcome CWorkbench::SaveEntry(Open& open) {
    if (!StoreEntry(open.session->SystemTag()))
        return Failed("cannot save " + Quoted(Utf8(open.session->SystemTag())));
    return SaveProject();
}

Outcome CWorkbench::Entry(const std::string& path, const std::string& tag, Open*& open) {
    if (auto failure = UseProject(path, false))
        return failure;
    const std::wstring wtag = Wide(tag);
    if (const auto it = m_open.find(wtag); it != m_open.end()) {
        open = it->second.get();
        m_selected = wtag;
        return std::nullopt;
    }
    const frameproject::ProjectEntry* entry = m_frame->Project().Find(wtag);
    if (!entry)
        return Failed("project " + Quoted(path) + " has no entry " + Quoted(tag));
    auto opened = std::make_unique<Open>();
    opened->session = std::make_unique<CDtmSession>(*m_frame, wtag);
    if (auto failure = opened->session->Create(entry->progId))
        return Failed(*failure);
    if (auto failure = opened->session->StartExisting(entry->stream, m_options.userLevel))
        return Failed(*failure);
    open = opened.get();
    m_open[wtag] = std::move(opened);
    m_selected = wtag;
    return std::nullopt;
}

std::string CWorkbench::ServerAddress() {
    if (!m_options.hartip.empty())
        return m_options.hartip;
    if (!m_server) {
        m_device = std::make_unique<transmitter::CSimulatedTransmitter>();
        if (const auto faults = ParseFaults(m_options.simulate))
            for (const auto& fault : *faults)
                m_device->AddFault(fault);
        hartip::ServerSettings settings;
        settings.port = 0;
        m_server = std::make_unique<hartip::CHartIpServer>(*m_device, settings);
        if (!m_server->Start()) {
            m_server.reset();
            return {};
        }
    }
    return "127.0.0.1:" + std::to_string(m_server->Port());
}

Outcome CWorkbench::Connect(Open& open) {
    if (open.session->Connected())
        return std::nullopt;
    const std::string address = ServerAddress();
    if (address.empty())
        return Failed("cannot start the simulated transmitter");
    const auto timeout = m_frame->Settings().timeout;
    std::string host;
    std::uint16_t port = 0;
    if (!hartip::SplitHostPort(address, host, port))
        return Failed("not a HART-IP server address: " + Quoted(address));
    channel::ParentSettings settings;
    settings.flavour =
        m_options.fdtVersion == "1.2" ? frameschemas::Flavour::Fdt12 : frameschemas::Flavour::Fdt121;
    settings.hartIp.server = address;
    settings.hartIp.connectTimeout = std::min(settings.hartIp.connectTimeout, timeout);
    auto channel = std::make_unique<channel::CParentChannelHost>(settings);
    // The session the DTM's requests will use, opened first: a server that cannot be had is named
    // here, not after the DTM's own retries.
    if (const auto opening = channel->OpenSession(); opening.start != hartip::SessionStart::Opened)
        return Failed(SessionFailure(address, opening, settings.hartIp));
    m_address = address;
    m_hartIp = settings.hartIp;
    open.channel = std::move(channel);
    if (auto failure = open.session->Connect(open.channel->GetCommunication())) {
        open.channel.reset();
        return Failed(*failure);
    }
    if (!m_options.quiet)
        m_io.out << Utf8(open.session->SystemTag()) << ": HART-IP session with " << address << "\n";
    return std::nullopt;
}

Outcome CWorkbench::Disconnect(Open& open) {
    if (open.uiOnline)
        CloseUserInterface(open);
    // A hosted user interface that works with the device goes before the connection.
    if (open.hostedOnline && !open.hostedId.empty()) {
        if (m_frame->IsUserInterfaceOpen(open.hostedId) && !m_frame->CloseUserInterface(open.hostedId))
            return Failed(Quoted(Utf8(open.session->SystemTag())) +
                          ": its user interface stays open, so the connection does");
        open.hostedId.clear();
    }
    auto failure = open.session->Disconnect();
    TraceChannel(open);
    if (failure)
        return Failed(*failure);
    open.channel.reset();
    return std::nullopt;
}

Outcome CWorkbench::UserInterface(Open& open, bool online, IUserInterfaceHost*& ui) {
    // The online user interface needs the connection first.
    if (online)
        if (auto failure = Connect(open))
            return failure;
    if (open.ui && open.uiOnline == online) {
        ui = open.ui;
        return std::nullopt;
    }
    CloseUserInterface(open);
    std::wstring functions;
    if (auto failure = open.session->Functions(functions))
        return Failed(*failure);
    const wchar_t* application = online ? L"fdtOnlineParameterize" : L"fdtOfflineParameterize";
    auto call = frameservices::FunctionCallFor(functions, application);
    // A DTM without a function of its own for offline work still has its offline data set, which
    // the function id 2 names; the console control stands in for the missing user interface.
    if (!call && !online)
        call = frameservices::FunctionCallOf("2");
    if (!call)
        return Failed(Quoted(Utf8(open.session->SystemTag())) + ": the DTM offers no " + Utf8(application) +
                      " function");
    CComPtr<IUnknown> control;
    // Only the console answers the commands' interface, whatever servers are registered.
    if (auto failure = m_frame->OpenUserInterface(open.session->SystemTag(), *call, &control, &open.invokeId,
                                                  frameservices::CFrame::Presentation::Console))
        return Failed(Quoted(Utf8(open.session->SystemTag())) + ": " + *failure);
    CComPtr<IUserInterfaceHost> host;
    if (FAILED(control->QueryInterface(__uuidof(IUserInterfaceHost), reinterpret_cast<void**>(&host)))) {
        m_frame->CloseUserInterface(open.invokeId);
        return Failed(Quoted(Utf8(open.session->SystemTag())) +
                      ": the DTM's user interface cannot be worked from the command line");
    }
    frameservices::UiHostSettings settings;
    settings.timeout = m_frame->Settings().timeout;
    settings.interrupt = m_frame->Settings().interrupt;
    const std::wstring tag = open.session->SystemTag();
    // The upload's progress reaches the frame from the DTM itself; a method's only from the control.
    settings.progress = [this, tag](const std::wstring& title, int percent, bool visible) {
        if (m_methodRunning)
            m_frame->Settings().progress(tag, title, percent, visible);
    };
    settings.show = [this, tag](const std::wstring& line) { m_frame->Settings().show(tag + L": " + line); };
    host->Configure(settings);
    open.ui = host;
    open.uiOnline = online;
    ui = host;
    if (!online)
        return std::nullopt;
    // Nothing reaches the device before it has shown to be ours.
    std::wstring text;
    open.session->Container().TakeStopMessage();
    const HRESULT hr = host->Upload(text);
    m_progress.End();
    // A stop message ends the online work whatever the user interface answered.
    if (auto stop = open.session->Container().TakeStopMessage())
        return UploadFailed(open, FAILED(hr) ? hr : E_ABORT, *stop, true);
    if (FAILED(hr))
        return UploadFailed(open, hr, text, false);
    if (auto failure = DtmErrors(open, "the identity check and upload"))
        return failure;
    if (!text.empty() && !m_options.quiet)
        m_io.out << Utf8(open.session->SystemTag()) << ": " << Utf8(text) << "\n";
    return std::nullopt;
}

Failure CWorkbench::UploadFailed(Open& open, HRESULT hr, std::wstring text, bool stopped) {
    const std::string what = Quoted(Utf8(open.session->SystemTag())) + ": ";
    CloseUserInterface(open);
    const auto identification = open.channel->LastIdentification();
    const auto failed = open.channel->TakeFailedTransaction();
    const auto opening = open.channel->LastOpening();
    // The DTM is done with the device once its communication is released: a stop message it shows
    // has come by then, whatever the order its calls took.
    if (auto released = Disconnect(open))
        m_io.err << "fdtframe: " << released->message << "\n";
    if (const auto stop = open.session->Container().TakeStopMessage()) {
        text = *stop;
        stopped = true;
    }
    if (identification && identification->outcome == hartip::Outcome::NoConnection)
        return Failed(what + SessionFailure(m_address, opening, m_hartIp));
    if (identification && identification->outcome != hartip::Outcome::Answered)
        return Failed(what + ExchangeFailure(identification->outcome, "the identification (command 0)",
                                             m_address, m_hartIp));
    const bool checkFailed = stopped || text.starts_with(L"identity check");
    if (checkFailed && identification && identification->responseCode != 0)
        return Failed(what + "the device at " + m_address +
                      " answered the identification with response code " +
                      std::to_string(identification->responseCode));
    if (checkFailed && identification && identification->identity.size() >= 3)
        return Failed(what + "the device at " + m_address +
                      " is not of a type this DTM handles: it answered manufacturer " +
                      Byte(identification->identity[1]) + ", device type " +
                      Byte(identification->identity[2]) + "; the DTM closed the connection");
    if (failed)
        return Failed(what + "the upload failed: " +
                      ExchangeFailure(failed->outcome, "command " + std::to_string(failed->command),
                                      m_address, m_hartIp));
    if (checkFailed && !stopped)
        return Failed(what + "the DTM did not confirm the device at " + m_address + " as its own");
    return FromDtm(what + "the identity check and upload", hr, text);
}

Outcome CWorkbench::DtmErrors(Open& open, const std::string& what) {
    const auto errors = open.session->Container().TakeErrors();
    const auto failed = open.channel ? open.channel->TakeFailedTransaction() : std::nullopt;
    if (errors.empty())
        return std::nullopt;
    const std::string message =
        failed ? ExchangeFailure(failed->outcome, "command " + std::to_string(failed->command), m_address,
                                 m_hartIp)
               : Utf8(errors.back());
    return Failed(Quoted(Utf8(open.session->SystemTag())) + ": " + what + " failed: " + message);
}

void CWorkbench::TraceChannel(Open& open) {
    const auto& trace = m_frame->Settings().trace;
    if (!trace || !open.channel)
        return;
    const auto records = open.channel->Records();
    for (std::size_t i = open.traced; i < records.size(); ++i)
        trace(L"[thread " + std::to_wstring(records[i].thread) + L"] channel " + records[i].method + L"(" +
              records[i].invokeId + L")");
    open.traced = records.size();
}

void CWorkbench::CloseUserInterface(Open& open) {
    if (!open.ui)
        return;
    open.ui = nullptr;
    m_frame->CloseUserInterface(open.invokeId);
    open.invokeId.clear();
}

Failure CWorkbench::FromDtm(const std::string& what, HRESULT hr, const std::wstring& text) const {
    std::string message = what + " failed";
    if (!text.empty())
        message += ": " + Utf8(text);
    else if (FAILED(hr))
        message += ": " + frameservices::DescribeHResult(hr);
    return Failed(message);
}

Outcome CWorkbench::Command(const Invocation& call) {
    const std::string& c = call.command;
    if (c == "new")
        return New(call);
    if (c == "list") {
        if (auto failure = UseProject(call.arguments[0], false))
            return failure;
        return List();
    }
    Open* open = nullptr;
    if (auto failure = Entry(call.arguments[0], call.arguments[1], open))
        return failure;
    // What the DTM reported before this command is not this command's failure.
    open->session->Container().TakeErrors();
    if (open->channel)
        open->channel->TakeFailedTransaction();
    if (c == "info")
        return Info(*open);
    if (c == "show")
        return Show(call, *open);
    if (c == "set")
        return Set(call, *open);
    if (c == "method")
        return Method(call, *open);
    if (c == "online")
        return Online(*open);
    if (c == "export") {
        std::wstring document;
        if (auto failure = open->session->Parameters(document))
            return Failed(*failure);
        m_io.out << Utf8(document) << "\n";
        return std::nullopt;
    }
    if (c == "delete")
        return Delete(*open);
    if (c == "snapshot")
        return Snapshot(call, *open);
    return Failure{kExitUsage, "unknown command " + Quoted(c)};
}

Outcome CWorkbench::Host(Open& open, const std::string& functionId, bool online) {
    const std::string tag = Quoted(Utf8(open.session->SystemTag()));
    // One stays open from line to line; another function's goes first.
    if (!open.hostedId.empty() && m_frame->IsUserInterfaceOpen(open.hostedId)) {
        if (open.hostedFunction == functionId && (open.hostedOnline || !online))
            return std::nullopt;
        if (!m_frame->CloseUserInterface(open.hostedId))
            return Failed(tag + ": the open user interface of the function " + open.hostedFunction +
                          " stays open");
    }
    open.hostedId.clear();
    if (online)
        if (auto failure = Connect(open))
            return failure;
    std::wstring functions;
    if (auto failure = open.session->Functions(functions))
        return Failed(*failure);
    const auto entries = frameservices::FunctionEntries(functions);
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const frameservices::FunctionEntry& f) {
        return f.functionId == Wide(functionId);
    });
    // The offline data set is there whether or not the DTM lists its function (as for show).
    const bool offlineDataSet = it == entries.end() && functionId == "2";
    if (!offlineDataSet && (it == entries.end() || !it->enabled)) {
        std::string listed;
        for (const auto& f : entries)
            listed += (listed.empty() ? "" : ", ") + Utf8(f.functionId) + " " + Quoted(Utf8(f.label)) +
                      (f.enabled ? "" : " (disabled)");
        const std::string what = it == entries.end() ? " has no function " : " lists function ";
        return Failed(tag + ": the DTM" + what + Quoted(functionId) +
                      (it == entries.end() ? "" : " as disabled") +
                      (it != entries.end() && !online ? " (without --online)" : "") +
                      "; its functions: " + (listed.empty() ? "none" : listed));
    }
    CComPtr<IUnknown> control;
    if (auto failure = m_frame->OpenUserInterface(
            open.session->SystemTag(), frameservices::FunctionCallOf(functionId), &control, &open.hostedId))
        return Failed(tag + ": " + *failure);
    if (!m_frame->UserInterfaceWindow(open.hostedId)) {
        m_frame->CloseUserInterface(open.hostedId);
        open.hostedId.clear();
        return Failed(
            tag + ": the user interface of the function " + functionId +
            " is the console control (no server is registered for it, or --console): it has no window");
    }
    open.hostedFunction = functionId;
    open.hostedOnline = online;
    return std::nullopt;
}

Outcome CWorkbench::OpenFunction(const std::string& path, const std::string& tag,
                                 const std::string& functionId, bool online) {
    Open* open = nullptr;
    if (auto failure = Entry(path, tag, open))
        return failure;
    return Host(*open, functionId, online);
}

std::optional<frameservices::CUserInterfaceRobot> CWorkbench::Robot() {
    const auto it = m_open.find(m_selected);
    if (it == m_open.end() || it->second->hostedId.empty())
        return std::nullopt;
    const HWND window = m_frame->UserInterfaceWindow(it->second->hostedId);
    if (!window)
        return std::nullopt;
    frameservices::CUserInterfaceRobot::Settings settings;
    settings.timeout = m_frame->Settings().timeout;
    settings.interrupt = m_frame->Settings().interrupt;
    // The parent channel is busy while its record grows.
    Open* open = it->second.get();
    settings.busy = [open, seen = std::size_t(0)]() mutable {
        const std::size_t now = open->channel ? open->channel->Records().size() : 0;
        return std::exchange(seen, now) != now;
    };
    return frameservices::CUserInterfaceRobot(window, std::move(settings));
}

Outcome CWorkbench::PumpUntilClosed() {
    const auto it = m_open.find(m_selected);
    if (it == m_open.end() || it->second->hostedId.empty())
        return std::nullopt;
    while (m_frame->IsUserInterfaceOpen(it->second->hostedId))
        if (!m_frame->PumpUntilClosed(it->second->hostedId, std::chrono::hours(24)) && m_interrupt &&
            WaitForSingleObject(m_interrupt, 0) == WAIT_OBJECT_0)
            return Failed("interrupted");
    return std::nullopt;
}

Outcome CWorkbench::Snapshot(const Invocation& call, Open& open) {
    if (!call.Has("--function"))
        return Failure{kExitUsage, "snapshot needs --function <id>"};
    const bool online = call.Has("--online");
    const std::string picture = call.arguments[2];
    // Nothing is written unless every file can be.
    for (const std::string& file : {picture, call.Flag("--tree")}) {
        std::error_code ec;
        const auto folder = std::filesystem::absolute(file, ec).parent_path();
        if (!file.empty() && !std::filesystem::is_directory(folder, ec))
            return Failed("cannot write " + Quoted(file) + ": no folder " + Quoted(folder.string()));
    }
    std::wstring menuLabel;
    if (call.Has("--menu")) {
        // The menu's label, as the DTM names it: the tree item of its view.
        IUserInterfaceHost* ui = nullptr;
        if (auto failure = UserInterface(open, online, ui))
            return failure;
        std::vector<frameservices::UiMenu> menus;
        std::wstring text;
        if (const HRESULT hr = ui->GetMenus(menus, text); FAILED(hr))
            return FromDtm("reading the menus", hr, text);
        CloseUserInterface(open);
        const auto menu = std::find_if(menus.begin(), menus.end(),
                                       [&](const auto& m) { return m.id == Wide(call.Flag("--menu")); });
        if (menu == menus.end())
            return Failed(Quoted(Utf8(open.session->SystemTag())) + ": the DTM has no menu " +
                          Quoted(call.Flag("--menu")));
        menuLabel = menu->label;
    }
    if (auto failure = Host(open, call.Flag("--function"), online))
        return failure;
    auto robot = Robot();
    // The settle serves people: a picture of a user interface still busy is still a picture.
    robot->Settle();
    if (!menuLabel.empty())
        if (auto failure = robot->Select(menuLabel))
            return Failed(*failure);
    if (call.Has("--wait-for"))
        if (auto failure = robot->WaitFor(Wide(call.Flag("--wait-for"))))
            return Failed(*failure);
    if (call.Has("--tree"))
        if (auto failure = robot->SaveTree(Wide(call.Flag("--tree"))))
            return Failed(*failure);
    if (auto failure = robot->SavePicture(Wide(picture)))
        return Failed(*failure);
    if (!m_options.quiet)
        m_io.out << picture << "\n";
    return std::nullopt;
}

Outcome CWorkbench::RobotWord(const std::vector<std::string>& words) {
    const std::string& word = words[0];
    auto robot = Robot();
    if (!robot)
        return Failed(word + ": no user interface is open (snapshot --function <id> opens one)");
    std::string rest;
    for (std::size_t i = 1; i < words.size(); ++i)
        rest += (i > 1 ? " " : "") + words[i];
    if (rest.empty())
        return Failure{kExitUsage, "usage: " + word + (word == "key" ? " <name>" : " <text>")};
    frameservices::CUserInterfaceRobot::Result failure;
    if (word == "click")
        failure = robot->Click(Wide(rest));
    else if (word == "type")
        failure = robot->Type(Wide(rest));
    else if (word == "key")
        failure = robot->Key(rest);
    else if (word == "select")
        failure = robot->Select(Wide(rest));
    else
        failure = robot->WaitFor(Wide(rest));
    if (failure)
        return Failed(word + ": " + *failure);
    return std::nullopt;
}

Outcome CWorkbench::New(const Invocation& call) {
    const std::string& path = call.arguments[0];
    const std::wstring tag = Wide(call.arguments[1]);
    if (auto failure = UseProject(path, true))
        return failure;
    if (m_frame->Project().Find(tag))
        return Failed("project " + Quoted(path) + " already has an entry " + Quoted(call.arguments[1]));
    auto opened = std::make_unique<Open>();
    opened->session = std::make_unique<CDtmSession>(*m_frame, tag);
    if (auto failure = opened->session->Create(kDtmProgId))
        return Failed(*failure);
    // In the project from the start, so that its audit trail and save requests have a place.
    frameproject::ProjectEntry entry;
    entry.systemTag = tag;
    entry.progId = kDtmProgId;
    entry.classId = opened->session->ClassId();
    m_frame->Project().Add(entry);
    Open& open = *opened;
    m_open[tag] = std::move(opened);
    m_selected = tag;
    // The DTM's refusal to be released after it failed to start says nothing new.
    auto undo = [&](std::string message) {
        Close(tag, false);
        m_frame->Project().Remove(tag);
        return Failed(std::move(message));
    };
    if (auto failure = open.session->StartNew(Wide(call.Flag("--device-type")), m_options.userLevel))
        return undo(*failure);
    if (call.Has("--slave-address"))
        if (auto failure = open.session->SetSlaveAddress(std::stoi(call.Flag("--slave-address"))))
            return undo(*failure);
    if (auto failure = SaveEntry(open))
        return undo(failure->message);
    if (!m_options.quiet)
        m_io.out << call.arguments[1] << ": created in " << path << "\n";
    return std::nullopt;
}

Outcome CWorkbench::Info(Open& open) {
    std::wstring information, functions;
    if (auto failure = open.session->Information(information))
        return Failed(*failure);
    if (auto failure = open.session->Functions(functions))
        return Failed(*failure);
    const frameproject::ProjectEntry* entry = m_frame->Project().Find(open.session->SystemTag());
    m_io.out << Utf8(open.session->SystemTag()) << ": " << Utf8(entry->progId) << "\n";
    m_io.out << "device types:";
    for (const std::wstring& name : frameservices::DeviceTypeNames(information))
        m_io.out << " " << Quoted(Utf8(name));
    m_io.out << "\nfunctions:\n";
    std::vector<std::vector<std::string>> rows;
    for (const auto& function : frameservices::FunctionEntries(functions))
        rows.push_back(
            {"  " + Utf8(function.functionId), Utf8(function.label), function.enabled ? "" : "(disabled)"});
    PrintTable(m_io.out, rows);
    return std::nullopt;
}

Outcome CWorkbench::Show(const Invocation& call, Open& open) {
    const bool online = call.Has("--online");
    IUserInterfaceHost* ui = nullptr;
    if (auto failure = UserInterface(open, online, ui))
        return failure;
    std::wstring text;
    std::vector<std::vector<std::string>> rows;
    if (!call.Has("--menu")) {
        std::vector<frameservices::UiMenu> menus;
        const HRESULT hr = ui->GetMenus(menus, text);
        if (FAILED(hr))
            return FromDtm("reading the menus", hr, text);
        for (const auto& menu : menus)
            rows.push_back({Utf8(menu.id), Utf8(menu.label)});
    } else {
        std::vector<frameservices::UiParameter> parameters;
        const HRESULT hr = ui->GetParameters(Wide(call.Flag("--menu")), parameters, text);
        if (FAILED(hr))
            return FromDtm("reading the menu " + Quoted(call.Flag("--menu")), hr, text);
        if (online)
            if (auto failure = DtmErrors(open, "reading the menu " + Quoted(call.Flag("--menu"))))
                return failure;
        for (const auto& p : parameters)
            rows.push_back({Utf8(p.id), Utf8(p.label), Utf8(p.value), Utf8(p.unit)});
    }
    m_progress.End();
    PrintTable(m_io.out, rows);
    return std::nullopt;
}

Outcome CWorkbench::Set(const Invocation& call, Open& open) {
    const bool online = call.Has("--online");
    IUserInterfaceHost* ui = nullptr;
    if (auto failure = UserInterface(open, online, ui))
        return failure;
    const int saves = open.session->Container().Sent(L"SaveRequest");
    std::wstring text;
    const HRESULT hr = ui->SetValue(Wide(call.arguments[2]), Wide(call.arguments[3]), text);
    if (FAILED(hr))
        return FromDtm("set " + call.arguments[2], hr, text);
    if (online)
        if (auto failure = DtmErrors(open, "set " + call.arguments[2]))
            return failure;
    if (!text.empty())
        m_io.out << Utf8(open.session->SystemTag()) << ": " << Utf8(text) << "\n";
    // The data set as it was: nothing to commit, nothing to save.
    if (online || hr == S_FALSE)
        return std::nullopt;
    return SaveCommitted(open, saves);
}

Outcome CWorkbench::Method(const Invocation& call, Open& open) {
    IUserInterfaceHost* ui = nullptr;
    if (auto failure = UserInterface(open, true, ui))
        return failure;
    std::vector<std::wstring> answers;
    if (const auto it = call.flags.find("--answer"); it != call.flags.end())
        for (const std::string& answer : it->second)
            answers.push_back(Wide(answer));
    answers.insert(answers.end(), m_answers.begin(), m_answers.end());
    m_answers.clear();
    std::wstring text;
    m_methodRunning = true;
    const HRESULT hr = ui->RunMethod(Wide(call.arguments[2]), answers, text);
    m_methodRunning = false;
    m_progress.End();
    if (FAILED(hr))
        return FromDtm("method " + call.arguments[2], hr, text);
    if (auto failure = DtmErrors(open, "method " + call.arguments[2]))
        return failure;
    if (!text.empty())
        m_io.out << Utf8(open.session->SystemTag()) << ": " << Utf8(text) << "\n";
    return std::nullopt;
}

Outcome CWorkbench::Online(Open& open) {
    IUserInterfaceHost* ui = nullptr;
    if (auto failure = UserInterface(open, true, ui))
        return failure;
    if (auto failure = Disconnect(open))
        return failure;
    if (open.session->IsDirty())
        return SaveEntry(open);
    return std::nullopt;
}

Outcome CWorkbench::Delete(Open& open) {
    const std::wstring tag = open.session->SystemTag();
    CloseUserInterface(open);
    if (open.session->Connected())
        if (auto failure = Disconnect(open))
            return failure;
    if (auto failure = open.session->Delete())
        return Failed(*failure);
    Close(tag);
    m_frame->Project().Remove(tag);
    if (auto failure = SaveProject())
        return failure;
    if (!m_options.quiet)
        m_io.out << Utf8(tag) << ": deleted from " << m_projectPath << "\n";
    return std::nullopt;
}

Outcome CWorkbench::List() {
    std::vector<std::vector<std::string>> rows{{"tag", "device type", "data set", "modified"}};
    std::vector<std::wstring> tags;
    for (const auto& entry : m_frame->Project().Entries())
        tags.push_back(entry.systemTag);
    for (const std::wstring& tag : tags) {
        Open* open = nullptr;
        if (auto failure = Entry(m_projectPath, Utf8(tag), open))
            return Failure{failure->code, "entry " + Quoted(Utf8(tag)) + ": " + failure->message};
        std::wstring parameters;
        if (auto failure = open->session->Parameters(parameters))
            return Failed(*failure);
        const auto summary = frameservices::SummariseParameters(parameters);
        rows.push_back(
            {Utf8(tag), Utf8(summary.deviceType), Utf8(summary.dataSetState),
             summary.modifiedInDevice == L"1" || summary.modifiedInDevice == L"true" ? "yes" : "no"});
    }
    PrintTable(m_io.out, rows);
    return std::nullopt;
}

Outcome CWorkbench::ScriptWord(const std::vector<std::string>& words) {
    const std::string& word = words[0];
    auto usage = [&](const char* arguments) {
        return Failure{kExitUsage, "usage: " + word + (*arguments ? " " : "") + arguments};
    };
    if (word == "open") {
        if (words.size() < 2 || words.size() > 3)
            return usage("<project> [<tag>]");
        if (auto failure = UseProject(words[1], false))
            return failure;
        if (words.size() == 3) {
            Open* open = nullptr;
            return Entry(words[1], words[2], open);
        }
        return std::nullopt;
    }
    // With a user interface open, select chooses its tree item.
    if (word == "click" || word == "type" || word == "key" || word == "wait" || (word == "select" && Robot()))
        return RobotWord(words);
    if (m_projectPath.empty())
        return Failed(word + ": no project is open");
    if (word == "select") {
        if (words.size() != 2)
            return usage("<tag>");
        Open* open = nullptr;
        return Entry(m_projectPath, words[1], open);
    }
    if (word == "answer") {
        if (words.size() < 2)
            return usage("<text>...");
        for (std::size_t i = 1; i < words.size(); ++i)
            m_answers.push_back(Wide(words[i]));
        return std::nullopt;
    }
    if (word == "close" && words.size() == 1) {
        CloseAll();
        m_projectPath.clear();
        return std::nullopt;
    }
    if (word == "save" && words.size() == 1) {
        for (const auto& [tag, open] : m_open)
            if (!StoreEntry(tag))
                return Failed("cannot save " + Quoted(Utf8(tag)));
        return SaveProject();
    }
    const std::wstring tag = words.size() > 1 ? Wide(words[1]) : m_selected;
    if (words.size() > 2)
        return usage("[<tag>]");
    if (word == "close") {
        Close(tag);
        return std::nullopt;
    }
    const auto it = m_open.find(tag);
    if (tag.empty() || it == m_open.end())
        return Failed(word + ": no DTM is open" + (tag.empty() ? "" : " under " + Quoted(Utf8(tag))));
    if (word == "offline")
        return it->second->session->Connected() ? Disconnect(*it->second) : std::nullopt;
    if (word == "save")
        return SaveEntry(*it->second);
    return Failure{kExitUsage, "unknown command " + Quoted(word)};
}

} // namespace fdtframe
