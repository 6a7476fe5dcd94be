// What the documentation service reads of the device type and the DTM's function list.
#pragma once

#include "platform/base/Types.h"

#include <string>

// The version information of the DTM's device type. Any thread; a failure (a device type without
// element or name) passes to the caller.
class IDeviceTypeVersion {
public:
    virtual ~IDeviceTypeVersion() = default;
    virtual std::wstring GetVerInfo_Name() = 0;
    virtual std::wstring GetVerInfo_Vendor() = 0;
    virtual std::wstring GetVerInfo_Version() = 0;
    virtual std::wstring GetVerInfo_Date(LONG flag) = 0;
};

// The DTM's functions: which exist and may be printed, their function calls and user interfaces.
class IFunctionCatalog {
public:
    virtual ~IFunctionCatalog() = default;
    // Throws CBaseException 530 unless the function exists and is printable (printable set) or
    // enabled (printable clear).
    virtual void CheckFunctionAvailable(LONG functionId, bool printable) = 0;
    // The FDTFunctionCall document text of the function; with check, CheckFunctionAvailable first.
    virtual std::wstring GetFunctionCall(LONG functionId, bool check) = 0;
    // The ProgID of the function's user interface; throws 530 when it has none.
    virtual std::wstring FindActiveXProgId(const std::wstring& functionCall) = 0;
};
