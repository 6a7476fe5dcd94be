// The process-wide global interface table, through which interface pointers travel between
// apartments.
//
// RegisterInterfaceInGlobal queries the object for riid, keeps that reference and remembers the
// registering apartment. GetInterfaceFromGlobal answers, for the calling thread:
// - the object itself when it was registered from the multithreaded apartment or from a thread
//   without an apartment, or when the caller is the registering STA's own thread; a proxy that is
//   registered is handed out as it is, from any apartment;
// - otherwise a proxy (Proxy.h) whose calls run on the registering STA's thread. An interface
//   without a registered proxy cannot cross: REGDB_E_IIDNOTREG. When the registering apartment has
//   ended: RPC_E_DISCONNECTED.
// RevokeInterfaceFromGlobal drops the entry and releases the reference, on the registering STA's
// thread when that apartment still runs (when it next handles its messages, if the revoking
// thread is another). Unknown cookies give E_INVALIDARG. A thread without an apartment is served
// like one of the multithreaded apartment.
//
// The table is the class CLSID_StdGlobalInterfaceTable; it is one object for the whole process,
// never destroyed, and may be used from any thread.
#pragma once

#include "platform/com/Unknown.h"

struct IGlobalInterfaceTable : IUnknown {
    virtual HRESULT RegisterInterfaceInGlobal(IUnknown* pUnk, REFIID riid, DWORD* pdwCookie) = 0;
    virtual HRESULT RevokeInterfaceFromGlobal(DWORD dwCookie) = 0;
    virtual HRESULT GetInterfaceFromGlobal(DWORD dwCookie, REFIID riid, void** ppv) = 0;

protected:
    ~IGlobalInterfaceTable() = default;
};
DTM_INTERFACE_IID(IGlobalInterfaceTable, "{00000146-0000-0000-C000-000000000046}");
using LPGLOBALINTERFACETABLE = IGlobalInterfaceTable*;

inline constexpr CLSID CLSID_StdGlobalInterfaceTable = DTM_GUID("{00000323-0000-0000-C000-000000000046}");

namespace com {
// The process's table; not counted (AddRef and Release do nothing to it).
IGlobalInterfaceTable* GetGlobalInterfaceTable();
} // namespace com
