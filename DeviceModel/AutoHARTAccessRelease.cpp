#include "DeviceModel/AutoHARTAccessRelease.h"

#include "DeviceModel/HartAccessInterfaces.h"
#include "common/BaseException.h"
#include "common/ExceptionGuards.h"

CAutoHARTAccessRelease::CAutoHARTAccessRelease(IHartAccess* access, DWORD timeoutMs) : m_pAccess(access) {
    if (!m_pAccess)
        throw CBaseException(DTM_LOCATION(L"CAutoHARTAccessRelease::CAutoHARTAccessRelease"),
                             ERR_CLASS_NOT_INITIALIZED, std::wstring());
    if (!m_pAccess->ObtainOwnership(timeoutMs))
        throw CBaseException(DTM_LOCATION(L"CAutoHARTAccessRelease::CAutoHARTAccessRelease"),
                             L"Timeout on Device Access object occured.", std::wstring());
    m_held = true;
}

CAutoHARTAccessRelease::~CAutoHARTAccessRelease() {
    try {
        Release();
    }
    DTM_CATCH_AND_LOG(L"CAutoHARTAccessRelease::~CAutoHARTAccessRelease")
}

void CAutoHARTAccessRelease::Release() {
    if (!m_held)
        return;
    m_held = false;
    m_pAccess->ReleaseOwnership();
}
