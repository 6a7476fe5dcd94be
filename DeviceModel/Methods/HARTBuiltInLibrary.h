// CHARTBuiltInLibrary: the built-in library of HART methods, with the built-ins that send commands
// and show HART status.
#pragma once

#include "DeviceModel/CommandIdentifier.h"
#include "DeviceModel/Methods/BuiltInLibraryBase.h"

#include <functional>

// As CBuiltInLibraryBase; the command built-ins run on the thread that runs the method.
class CHARTBuiltInLibrary : public CBuiltInLibraryBase {
public:
    static constexpr DWORD RETRY_PAUSE_MS = 200;

    CHARTBuiltInLibrary(const std::wstring& title, CHARTMethodEnvironment* environment);
    ~CHARTBuiltInLibrary() override;

    // Each returns 0 or throws CBuiltInAbortException: code 1 without a HART communication service,
    // 4 (get_more_status) when the expected device is not connected, 5 for every failure of the
    // exchange or a reply that the masks abort. status: 3 bytes (code, code, device status) or null;
    // moreStatus: 25 bytes or null.
    LONG Send(CCommandIdentifier command, BYTE* status);
    LONG SendCommand(CCommandIdentifier command);
    LONG GetMoreStatus(BYTE* status, BYTE* moreStatus);
    // Pages that wait for OK; cancel_exception when cancelled.
    void DisplayResponseStatus(LONG commandNumber, LONG responseCode);
    void DisplayXmtrStatus(LONG parameterId, LONG statusValue);

    // Replaces the pause before a retried command (Sleep on the calling thread), for tests.
    void SetRetryPause(std::function<void(DWORD)> pause) { m_retryPause = std::move(pause); }
    const std::function<void(DWORD)>& GetRetryPause() const { return m_retryPause; }

private:
    std::function<void(DWORD)> m_retryPause;
};
