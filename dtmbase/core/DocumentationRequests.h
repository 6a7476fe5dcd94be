// CDocumentationRequests: the frame's documentation requests (IDtmDocumentation) and their
// executor. Owns the request, its result, the event that ends the wait and the waiting flag. A
// request runs on the frame's apartment thread and waits, dispatching the thread's messages, for
// the command worker thread to build the document. No lock: the frame thread writes the request
// before it queues it and reads the result after the event; the worker writes the result before it
// sets the event. The waiting flag is the frame thread's alone.
#pragma once

#include "dtmbase/core/CoreInterfaces.h"
#include "platform/win32/Handle.h"

class CDocumentationRequests {
public:
    CDocumentationRequests(ICoreContext& context, ICommandQueue& queue, IDeviceIdentity& identity);

    // Always S_OK, an empty text after any failure.
    HRESULT _GetDocumentation(BSTR functionCall, BSTR* documentation);
    // The executor of kind 4; always sets the documentation event.
    void HandlePrintRequest(CommandRequest* request);
    // At the core's end, after the device model and before the shutdown thread is joined.
    void CloseEvent() { m_event.reset(); }

private:
    void RefuseWhileBusy();
    std::wstring Wait();
    void EndWait();

    ICoreContext& m_context;
    ICommandQueue& m_queue;
    IDeviceIdentity& m_identity;
    win32::CHandle m_event;
    std::wstring m_request;
    std::wstring m_result;
    // A request waits for the worker.
    bool m_waiting = false;
};
