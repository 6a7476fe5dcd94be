// What one run of fdtframe works on: the project, its open DTMs with their connections and user
// interfaces, the built-in simulator. A single command opens what it needs and lets go at the end;
// a script keeps DTMs and connections open from line to line. Frame thread only.
#pragma once

#include "frame/channel/ParentChannel.h"
#include "frame/fdtframe/CommandLine.h"
#include "frame/fdtframe/Progress.h"
#include "frame/hartip/HartIpServer.h"
#include "frame/services/DtmSession.h"
#include "frame/services/UserInterfaceRobot.h"
#include "frame/services/UserInterfaceHost.h"
#include "frame/transmitter/SimulatedTransmitter.h"

#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fdtframe {

struct Streams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// A failure worth its own exit code, with the text to show.
struct Failure {
    int code;
    std::string message;
};
using Outcome = std::optional<Failure>;

// name[@command][xcount], comma-separated: the faults the simulator starts with.
std::optional<std::vector<transmitter::Fault>> ParseFaults(const std::string& text);

class CWorkbench {
public:
    CWorkbench(const Options& options, Streams io, HANDLE interrupt);
    // Lets go of every DTM (communication first); nothing is saved here.
    ~CWorkbench();
    CWorkbench(const CWorkbench&) = delete;
    CWorkbench& operator=(const CWorkbench&) = delete;

    // new, info, show, set, method, online, export, delete, list.
    Outcome Command(const Invocation& call);
    // The function's user interface for the entry in a frame window of its own (connected first
    // when online), unless one is open for it; a function the DTM does not list, or lists disabled,
    // fails naming the functions it has.
    Outcome OpenFunction(const std::string& path, const std::string& tag, const std::string& functionId,
                         bool online);
    // open, select, offline, answer, save, close, and click, type, key, select and wait on the
    // user interface a snapshot opened (words[0] names it).
    Outcome ScriptWord(const std::vector<std::string>& words);
    // Pumps the frame thread until the selected entry's hosted user interface has closed or the
    // user interrupted.
    Outcome PumpUntilClosed();
    // The robot on the selected entry's hosted user interface, settling after each step.
    std::optional<frameservices::CUserInterfaceRobot> Robot();
    // The project and tag a script line leaves out, once one is selected.
    bool HasSelection() const { return !m_projectPath.empty() && !m_selected.empty(); }
    const std::string& ProjectPath() const { return m_projectPath; }
    std::string Selected() const;
    void CloseAll();

private:
    struct Open {
        std::unique_ptr<channel::CParentChannelHost> channel;
        std::unique_ptr<frameservices::CDtmSession> session;
        CComPtr<IUserInterfaceHost> ui;
        bool uiOnline = false;
        std::wstring invokeId;
        std::wstring hostedId; // the hosted user interface's
        std::string hostedFunction;
        bool hostedOnline = false;
        std::size_t traced = 0; // channel records traced so far
    };

    Outcome UseProject(const std::string& path, bool allowMissing);
    Outcome SaveProject();
    // The entry's DTM, opened (created, loaded, Environment, Config) unless it is open already.
    Outcome Entry(const std::string& path, const std::string& tag, Open*& open);
    // The DTM's data set into its project entry (not yet the file).
    bool StoreEntry(const std::wstring& tag);
    Outcome SaveEntry(Open& open);
    // The DTM's save request: the entry's data set into the project file.
    Outcome SaveRequested(const std::wstring& tag);
    // An offline change once the DTM has committed it (its save request after the first `saves`):
    // saved once, with its audit record.
    Outcome SaveCommitted(Open& open, int saves);
    Outcome Connect(Open& open);
    Outcome Disconnect(Open& open);
    Outcome UserInterface(Open& open, bool online, IUserInterfaceHost*& ui);
    // The failed identity check and upload in words: what the server or the device did, else the
    // DTM's text (stopped: its stop message); the communication is released first.
    Failure UploadFailed(Open& open, HRESULT hr, std::wstring text, bool stopped);
    // An online command the DTM reported errors for has failed, whatever its user interface answered.
    Outcome DtmErrors(Open& open, const std::string& what);
    void CloseUserInterface(Open& open);
    // --trace: the parent channel's requests and answers since the last time.
    void TraceChannel(Open& open);
    // report: the release's failures go to the errors.
    void Close(const std::wstring& tag, bool report = true);
    std::string ServerAddress();
    Failure Failed(const std::string& message) const { return Failure{1, message}; }
    Failure FromDtm(const std::string& what, HRESULT hr, const std::wstring& text) const;

    Outcome New(const Invocation& call);
    Outcome Info(Open& open);
    Outcome Show(const Invocation& call, Open& open);
    Outcome Set(const Invocation& call, Open& open);
    Outcome Method(const Invocation& call, Open& open);
    Outcome Online(Open& open);
    Outcome Delete(Open& open);
    Outcome Snapshot(const Invocation& call, Open& open);
    Outcome Host(Open& open, const std::string& functionId, bool online);
    // The robot word on the selected entry's hosted user interface.
    Outcome RobotWord(const std::vector<std::string>& words);
    Outcome List();

    Options m_options;
    Streams m_io;
    CProgressLine m_progress;
    HANDLE m_interrupt;
    std::unique_ptr<frameservices::CFrame> m_frame;
    std::string m_projectPath;
    std::map<std::wstring, std::unique_ptr<Open>> m_open;
    std::wstring m_selected;
    std::deque<std::wstring> m_answers; // the script's answers for the next dialogs and method pages
    bool m_methodRunning = false;
    Outcome m_lastSave;          // of the DTM's last save request
    bool m_awaitingSave = false; // a command waits for the DTM's save request
    std::unique_ptr<transmitter::CSimulatedTransmitter> m_device;
    std::unique_ptr<hartip::CHartIpServer> m_server;
    std::string m_address;           // of the HART-IP server of the last connection
    hartip::ClientSettings m_hartIp; // its client's settings
};

} // namespace fdtframe
