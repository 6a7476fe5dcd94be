#include "platform/base/HResult.h"

#include <cstdio>

namespace {

struct MessageEntry {
    HRESULT hr;
    const wchar_t* text;
};

// The system's message table for the codes we raise, without the trailing line break that
// the message formatter strips before showing it.
constexpr MessageEntry kMessages[] = {
    {S_OK, L"The operation completed successfully."},
    {S_FALSE, L"Incorrect function."},
    {E_NOTIMPL, L"Not implemented"},
    {E_NOINTERFACE, L"No such interface supported"},
    {E_POINTER, L"Invalid pointer"},
    {E_ABORT, L"Operation aborted"},
    {E_FAIL, L"Unspecified error"},
    {E_UNEXPECTED, L"Catastrophic failure"},
    {E_ACCESSDENIED, L"Access is denied."},
    {E_HANDLE, L"The handle is invalid."},
    {E_OUTOFMEMORY, L"Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, L"The parameter is incorrect."},
    {E_PENDING, L"The data necessary to complete this operation is not yet available."},
    {DISP_E_UNKNOWNINTERFACE, L"Unknown interface."},
    {DISP_E_MEMBERNOTFOUND, L"Member not found."},
    {DISP_E_PARAMNOTFOUND, L"Parameter not found."},
    {DISP_E_TYPEMISMATCH, L"Type mismatch."},
    {DISP_E_UNKNOWNNAME, L"Unknown name."},
    {DISP_E_BADVARTYPE, L"Bad variable type."},
    {DISP_E_EXCEPTION, L"Exception occurred."},
    {DISP_E_OVERFLOW, L"Out of present range."},
    {DISP_E_BADINDEX, L"Invalid index."},
    {DISP_E_ARRAYISLOCKED, L"Memory is locked."},
    {DISP_E_BADPARAMCOUNT, L"Invalid number of parameters."},
    {TYPE_E_ELEMENTNOTFOUND, L"Element not found."},
    {CLASS_E_NOAGGREGATION, L"Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, L"ClassFactory cannot supply requested class"},
    {REGDB_E_CLASSNOTREG, L"Class not registered"},
    {REGDB_E_WRITEREGDB, L"Could not write key to registry"},
    {REGDB_E_READREGDB, L"Could not read key from registry"},
    {REGDB_E_IIDNOTREG, L"Interface not registered"},
    {OLE_E_BLANK, L"Uninitialized object"},
    {CO_E_NOTINITIALIZED, L"CoInitialize has not been called."},
    {CO_E_CLASSSTRING, L"Invalid class string"},
    {CO_E_OBJNOTCONNECTED, L"Object is not connected to server"},
    {CO_E_DLLNOTFOUND, L"DLL for class not found"},
    {CO_E_ERRORINDLL, L"Error in the DLL"},
    {RPC_E_CHANGED_MODE, L"Cannot change thread mode after it is set."},
    {RPC_E_DISCONNECTED, L"The object invoked has disconnected from its clients."},
    {RPC_E_WRONG_THREAD, L"The application called an interface that was marshalled for a different thread."},
    {RPC_E_CALL_REJECTED, L"Call was rejected by callee."},
    {RPC_E_SERVERFAULT, L"The server threw an exception."},
    {STG_E_INVALIDFUNCTION, L"Unable to perform requested operation."},
    {STG_E_FILENOTFOUND, L"%1 could not be found."},
    {STG_E_ACCESSDENIED, L"Access Denied."},
    {STG_E_INVALIDPOINTER, L"Invalid pointer error."},
    {STG_E_MEDIUMFULL, L"There is insufficient disk space to complete operation."},
    {STG_E_READFAULT, L"A disk error occurred during a read operation."},
    {STG_E_WRITEFAULT, L"A disk error occurred during a write operation."},
    {STG_E_INVALIDPARAMETER, L"Invalid parameter error."},
};

} // namespace

std::wstring HResultMessage(HRESULT hr) {
    for (const auto& m : kMessages)
        if (m.hr == hr)
            return m.text;
    wchar_t buffer[40];
    auto u = static_cast<ULONG>(hr);
    // Interface-defined codes from 0x200 up are the "wCode" range of IDispatch exceptions.
    if (u >= 0x80040200u && u <= 0x8004FFFFu)
        std::swprintf(buffer, 40, L"IDispatch error #%d", static_cast<int>(u - 0x80040200u));
    else
        std::swprintf(buffer, 40, L"Unknown error 0x%08X", static_cast<unsigned>(u));
    return buffer;
}
