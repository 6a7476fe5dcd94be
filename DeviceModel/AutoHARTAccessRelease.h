// CAutoHARTAccessRelease: holds the HART access ownership for one scope.
#pragma once

#include "platform/base/Types.h"

class IHartAccess;

// Lives on the stack of the thread that exchanges with the device.
class CAutoHARTAccessRelease {
public:
    // Throws CBaseException (512, "Timeout on Device Access object occured.") when the ownership is
    // not obtained within the time-out.
    CAutoHARTAccessRelease(IHartAccess* access, DWORD timeoutMs);
    CAutoHARTAccessRelease(const CAutoHARTAccessRelease&) = delete;
    CAutoHARTAccessRelease& operator=(const CAutoHARTAccessRelease&) = delete;
    virtual ~CAutoHARTAccessRelease();

    // Gives the ownership back before the scope ends; the destructor then does nothing.
    void Release();

private:
    IHartAccess* m_pAccess;
    bool m_held = false;
};
