// HRESULT and the status codes the system uses, with their documented values.
#pragma once

#include "platform/base/Types.h"

#include <string>

using HRESULT = LONG;

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define HRESULT_CODE(hr) ((hr)&0xFFFF)
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)
#define HRESULT_SEVERITY(hr) (((hr) >> 31) & 0x1)

constexpr HRESULT MAKE_HRESULT(unsigned long sev, unsigned long fac, unsigned long code) {
    return static_cast<HRESULT>((sev << 31) | (fac << 16) | code);
}

constexpr ULONG SEVERITY_SUCCESS = 0;
constexpr ULONG SEVERITY_ERROR = 1;

constexpr ULONG FACILITY_NULL = 0;
constexpr ULONG FACILITY_RPC = 1;
constexpr ULONG FACILITY_DISPATCH = 2;
constexpr ULONG FACILITY_STORAGE = 3;
constexpr ULONG FACILITY_ITF = 4;
constexpr ULONG FACILITY_WIN32 = 7;

constexpr HRESULT hr_(unsigned long v) {
    return static_cast<HRESULT>(v);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = hr_(0x80004001);
constexpr HRESULT E_NOINTERFACE = hr_(0x80004002);
constexpr HRESULT E_POINTER = hr_(0x80004003);
constexpr HRESULT E_ABORT = hr_(0x80004004);
constexpr HRESULT E_FAIL = hr_(0x80004005);
constexpr HRESULT E_UNEXPECTED = hr_(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = hr_(0x80070005);
constexpr HRESULT E_HANDLE = hr_(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = hr_(0x8007000E);
constexpr HRESULT E_INVALIDARG = hr_(0x80070057);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hr_(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = hr_(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = hr_(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = hr_(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = hr_(0x80020006);
constexpr HRESULT DISP_E_BADVARTYPE = hr_(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = hr_(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = hr_(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = hr_(0x8002000B);
constexpr HRESULT DISP_E_ARRAYISLOCKED = hr_(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = hr_(0x8002000E);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = hr_(0x8002802B);
constexpr HRESULT CLASS_E_NOAGGREGATION = hr_(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hr_(0x80040111);
constexpr HRESULT CONNECT_E_NOCONNECTION = hr_(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = hr_(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = hr_(0x80040202);
constexpr HRESULT REGDB_E_CLASSNOTREG = hr_(0x80040154);
constexpr HRESULT REGDB_E_WRITEREGDB = hr_(0x80040151);
constexpr HRESULT REGDB_E_READREGDB = hr_(0x80040150);
constexpr HRESULT REGDB_E_IIDNOTREG = hr_(0x80040155);
constexpr HRESULT OLE_E_BLANK = hr_(0x80040007);
constexpr HRESULT CO_E_NOTINITIALIZED = hr_(0x800401F0);
constexpr HRESULT CO_E_CLASSSTRING = hr_(0x800401F3);
constexpr HRESULT CO_E_OBJNOTCONNECTED = hr_(0x800401FD);
constexpr HRESULT CO_E_DLLNOTFOUND = hr_(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = hr_(0x800401F9);
constexpr HRESULT RPC_E_CHANGED_MODE = hr_(0x80010106);
constexpr HRESULT RPC_E_DISCONNECTED = hr_(0x80010108);
constexpr HRESULT RPC_E_WRONG_THREAD = hr_(0x8001010E);
constexpr HRESULT RPC_E_CALL_REJECTED = hr_(0x80010001);
constexpr HRESULT RPC_E_SERVERFAULT = hr_(0x80010105);
constexpr HRESULT STG_E_INVALIDFUNCTION = hr_(0x80030001);
constexpr HRESULT STG_E_FILENOTFOUND = hr_(0x80030002);
constexpr HRESULT STG_E_ACCESSDENIED = hr_(0x80030005);
constexpr HRESULT STG_E_INVALIDPOINTER = hr_(0x80030009);
constexpr HRESULT STG_E_MEDIUMFULL = hr_(0x80030070);
constexpr HRESULT STG_E_READFAULT = hr_(0x8003001E);
constexpr HRESULT STG_E_WRITEFAULT = hr_(0x8003001D);
constexpr HRESULT STG_E_INVALIDPARAMETER = hr_(0x80030057);
constexpr HRESULT E_PENDING = hr_(0x8000000A);

constexpr HRESULT HRESULT_FROM_WIN32(unsigned long x) {
    return static_cast<HRESULT>(x) <= 0
               ? static_cast<HRESULT>(x)
               : static_cast<HRESULT>((x & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000);
}

// The system's message for a code, as a COM error's "error message" shows it: the documented
// text for known codes, "IDispatch error #n" for FACILITY_ITF codes 0x200 and above (as
// _com_error does), otherwise "Unknown error 0x%08X".
std::wstring HResultMessage(HRESULT hr);
