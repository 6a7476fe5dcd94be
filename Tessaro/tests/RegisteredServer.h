// A registry, system folder and application-data folder of their own, with the DTM's server
// registered in them: what a frame process that knows only the registry finds. For the tests and
// the benchmarks; one at a time per process.
#pragma once

#include "platform/com/Activation.h"
#include "platform/com/Stream.h"
#include "platform/fdt/FdtDtmObject.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"
#include "platform/win32/Registry.h"
#include "platform/win32/TestRegistryStore.h"

#include <filesystem>
#include <string>

class CRegisteredServer {
public:
    static constexpr const wchar_t* kProgId = L"Tessaro.DTMCore";
    // A device type of the DTM's branding and a frame user who may edit.
    static constexpr const wchar_t* kDeviceType =
        L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='54' "
        L"deviceTypeId='13'>"
        L"<fdt:VersionInformation name='KorvanePyrel1' vendor='Orbelle' version='1' date='2026-12-26'/>"
        L"</fdt:DtmDeviceType>";
    static constexpr const wchar_t* kUser =
        L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation "
        L"userLevel='maintenance'/></FDT>";

    explicit CRegisteredServer(const char* serverPath) {
        if (!m_store.IsReady())
            return;
        m_server = LoadLibraryW(win32::WindowsPath(serverPath).c_str());
        m_registered = m_server && Call("DllRegisterServer") == S_OK;
    }
    ~CRegisteredServer() {
        CoFreeUnusedLibraries();
        if (m_server)
            FreeLibrary(m_server);
    }
    CRegisteredServer(const CRegisteredServer&) = delete;
    CRegisteredServer& operator=(const CRegisteredServer&) = delete;

    bool IsRegistered() const { return m_registered; }
    const std::filesystem::path& Root() const { return m_store.Root(); }

    // One of the server's exports, E_FAIL when it has none.
    HRESULT Call(const char* entryPoint) const {
        using Entry = HRESULT (*)();
        const auto entry = reinterpret_cast<Entry>(GetProcAddress(m_server, entryPoint));
        return entry ? entry() : E_FAIL;
    }

private:
    win32::CTestRegistryStore m_store;
    HMODULE m_server = nullptr;
    bool m_registered = false;
};

// IDtm::PrepareToRelease and the frame's own release: the DTM lets go of itself in the frame's
// next loop. Always null.
inline CComPtr<IDtm> AbandonDtm(CComPtr<IDtm>& dtm) {
    VARIANT_BOOL done = VARIANT_FALSE;
    if (dtm)
        dtm->PrepareToRelease(&done);
    dtm.Release();
    return nullptr;
}

// A DTM created by ProgID and brought to Configured on the calling (frame) thread, from a new data
// set with the transmitter's device type, or from a saved data set; null (and abandoned) when a
// step fails.
inline CComPtr<IDtm> ConfigureDtm(IFdtContainer* container, IStream* saved = nullptr) {
    CComPtr<IDtm> dtm;
    if (FAILED(dtm.CoCreateInstance(CRegisteredServer::kProgId, nullptr, CLSCTX_INPROC_SERVER)))
        return nullptr;
    CComPtr<IPersistStreamInit> persist;
    VARIANT_BOOL done = VARIANT_FALSE;
    if (FAILED(dtm->QueryInterface(&persist)))
        return AbandonDtm(dtm);
    if (saved) {
        LARGE_INTEGER start{};
        if (FAILED(saved->Seek(start, STREAM_SEEK_SET, nullptr)) || persist->Load(saved) != S_OK)
            return AbandonDtm(dtm);
    } else if (persist->InitNew() != S_OK) {
        return AbandonDtm(dtm);
    }
    CComBSTR tag(L"PT-1");
    if (dtm->Environment(tag, container, &done) != S_OK || done != VARIANT_TRUE)
        return AbandonDtm(dtm);
    if (!saved) {
        CComBSTR deviceType(CRegisteredServer::kDeviceType);
        if (dtm->InitNew(deviceType, &done) != S_OK || done != VARIANT_TRUE)
            return AbandonDtm(dtm);
    }
    CComBSTR user(CRegisteredServer::kUser);
    if (dtm->Config(user, &done) != S_OK || done != VARIANT_TRUE)
        return AbandonDtm(dtm);
    return dtm;
}
