// The one class of the test server library, as its clients see it.
#pragma once

#include "platform/com/Unknown.h"

struct ITestGreeter : IUnknown {
    virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;
    // Greeter objects alive in the server library that made this one.
    virtual HRESULT LiveObjects(LONG* count) = 0;
    // A thread of the server library that waits for go and ends; its handle is the caller's to close.
    virtual HRESULT StartWaiter(HANDLE go, HANDLE* thread) = 0;

protected:
    ~ITestGreeter() = default;
};
DTM_INTERFACE_IID(ITestGreeter, "{6B1E3C52-7A0F-4C3E-9D61-2F4A8B9C0D11}");

inline constexpr CLSID CLSID_TestGreeter = DTM_GUID("{6B1E3C52-7A0F-4C3E-9D61-2F4A8B9C0D12}");
inline constexpr GUID CATID_TestGreeters = DTM_GUID("{6B1E3C52-7A0F-4C3E-9D61-2F4A8B9C0D13}");
inline constexpr const wchar_t* kTestGreeterProgId = L"DtmTest.Greeter.1";
inline constexpr const wchar_t* kTestGreeterIndependentProgId = L"DtmTest.Greeter";
