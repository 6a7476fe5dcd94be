// COM error objects: the per-thread error slot (SetErrorInfo / GetErrorInfo), the error-info
// object (CreateErrorInfo) and ISupportErrorInfo, with their documented IIDs.
//
// One slot per thread, process-wide: the slot lives in this shared library, so every module that
// links it sees the same one. GetErrorInfo takes the object out of the slot (the slot is empty
// afterwards) and answers S_FALSE with a null pointer when there is none. All functions: any thread.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Unknown.h"

#include <initializer_list>

// Read side of an error object. The Get* text methods hand out a new BSTR the caller frees.
struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID* pGUID) = 0;
    virtual HRESULT GetSource(BSTR* pBstrSource) = 0;
    virtual HRESULT GetDescription(BSTR* pBstrDescription) = 0;
    virtual HRESULT GetHelpFile(BSTR* pBstrHelpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* pdwHelpContext) = 0;

protected:
    ~IErrorInfo() = default;
};
DTM_INTERFACE_IID(IErrorInfo, "{1CF2B120-547D-101B-8E65-08002B2BD119}");

// Write side of the object CreateErrorInfo makes; null texts are stored as empty.
struct ICreateErrorInfo : IUnknown {
    virtual HRESULT SetGUID(REFGUID rguid) = 0;
    virtual HRESULT SetSource(LPOLESTR szSource) = 0;
    virtual HRESULT SetDescription(LPOLESTR szDescription) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR szHelpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD dwHelpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};
DTM_INTERFACE_IID(ICreateErrorInfo, "{22F03340-547D-101B-8E65-08002B2BD119}");

// S_OK when the object sets the thread's error info for failures of methods of riid, else S_FALSE.
struct ISupportErrorInfo : IUnknown {
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};
DTM_INTERFACE_IID(ISupportErrorInfo, "{DF0B3D60-548F-101B-8E65-08002B2BD119}");

using LPERRORINFO = IErrorInfo*;
using LPCREATEERRORINFO = ICreateErrorInfo*;
using LPSUPPORTERRORINFO = ISupportErrorInfo*;

// A new error object (GUID_NULL, empty texts, help context 0); it also answers IErrorInfo.
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
// Replaces the calling thread's error object (null empties the slot). dwReserved must be 0.
HRESULT SetErrorInfo(DWORD dwReserved, IErrorInfo* perrinfo);
// Takes the calling thread's error object out of its slot: S_OK with it, S_FALSE and null when
// the slot is empty. dwReserved must be 0.
HRESULT GetErrorInfo(DWORD dwReserved, IErrorInfo** pperrinfo);

// For InterfaceSupportsErrorInfo implementations:
//     HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return com::IsErrorInfoIid(riid,
//     {IID_IThing}); }
namespace com {
inline HRESULT IsErrorInfoIid(REFIID riid, std::initializer_list<IID> supported) {
    for (const IID& iid : supported)
        if (iid == riid)
            return S_OK;
    return S_FALSE;
}
} // namespace com
