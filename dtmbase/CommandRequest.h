// CommandRequest: one piece of the concrete core's work for its command worker thread, and the
// predicates that take queued requests out of the queue again.
#pragma once

#include "dtmbase/WorkerQueue.h"
#include "platform/base/Types.h"

#include <string>

// The numbers travel through the user controls' interfaces; kinds 0 to 2 are not used.
enum CommandKind : LONG {
    COMMAND_EDIT_ACTION = 3,
    COMMAND_DOCUMENTATION = 4,
    COMMAND_DEVICE_METHOD = 5,
    COMMAND_ATTACH_COMMUNICATION = 6,
    COMMAND_DETACH_COMMUNICATION = 7,
    COMMAND_CLOSE_CONNECTION = 8,
};

struct CommandRequest {
    // Kinds 4, 6, 7 and 8.
    CommandRequest(LONG requestKind, std::wstring requestInvokeId)
        : kind(requestKind), invokeId(std::move(requestInvokeId)) {}
    // Kind 5: the method's name and the ProgID of the control that started it.
    CommandRequest(LONG requestKind, std::wstring requestInvokeId, std::wstring methodName,
                   std::wstring caller)
        : kind(requestKind), invokeId(std::move(requestInvokeId)), text(std::move(methodName)),
          methodCaller(std::move(caller)) {}
    // Kind 3: the mode of the requesting control (1 offline, 2 online), its action and argument.
    CommandRequest(LONG requestKind, LONG requestMode, LONG requestAction, std::wstring argument,
                   std::wstring requestControl)
        : kind(requestKind), text(std::move(argument)), mode(requestMode), action(requestAction),
          control(std::move(requestControl)) {}

    LONG kind = 0;
    std::wstring invokeId;
    std::wstring text;
    LONG mode = 0;
    LONG action = 0;
    std::wstring methodCaller;
    std::wstring control;
};

class CFlushPredicate : public Threading::CPredicateBase<CommandRequest> {
public:
    bool operator()(CommandRequest*) override { return true; }
};

// Queued pre-edit (4) or post-edit (5) requests, of one control or of all.
class CManageEditSessionPredicate : public Threading::CPredicateBase<CommandRequest> {
public:
    explicit CManageEditSessionPredicate(LONG action) : m_action(action) {}
    CManageEditSessionPredicate(LONG action, std::wstring control, bool allControls)
        : m_action(action), m_control(std::move(control)), m_byControl(!allControls) {}

    bool operator()(CommandRequest* request) override {
        return request->kind == m_kind && request->action == m_action &&
               (!m_byControl || request->control == m_control);
    }

private:
    LONG m_kind = COMMAND_EDIT_ACTION;
    LONG m_action;
    std::wstring m_control;
    bool m_byControl = false;
};
