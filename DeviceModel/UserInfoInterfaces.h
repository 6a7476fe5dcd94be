// IUserInfo: the user of a request as the UI services need it.
#pragma once

#include "platform/base/Types.h"

// The FDT user information document of the request; implemented by the FDT documents.
class IUserInfo {
public:
    virtual ~IUserInfo() = default;
    // observer 0, operator 1, maintenance 2, planningEngineer 3; anything else reads as 0.
    virtual LONG GetUserLevel() = 0;
    // Both may raise on a malformed document.
    virtual bool IsAdministrator() = 0;
    virtual bool IsOEMService() = 0;
};
