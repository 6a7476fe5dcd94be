#include "dtmbase/documents/FdtVersionExtender.h"

#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/BaseException.h"
#include "common/Logger.h"
#include "common/Services.h"
#include "dtmbase/documents/DTMState.h"
#include "fdtenums/FdtEnums.h"

#include <array>

namespace {

constexpr LONG kConditionCount = 30;

const std::array<const wchar_t*, kConditionCount> kConditionNames = {
    L"IFdtContainer::GetXMLSchemaPath",
    L"IFdtContainer::LockDataSet",
    L"IFdtContainer::SaveRequest",
    L"IFdtContainer::UnlockDataSet",
    L"IDtmEvents::OnApplicationClosed",
    L"IDtmEvents::OnDownloadFinished",
    L"IDtmEvents::OnErrorMessage",
    L"IDtmEvents::OnFunctionChanged",
    L"IDtmEvents::OnChannelFunctionChanged",
    L"IDtmEvents::OnInvokedFunctionFinished",
    L"IDtmEvents::OnNavigation",
    L"IDtmEvents::OnOnlineStateChanged",
    L"IDtmEvents::OnParameterChanged",
    L"IDtmEvents::OnPreparedToRelease",
    L"IDtmEvents::OnPreparedToReleaseCommunication",
    L"IDtmEvents::OnPrint",
    L"IDtmEvents::OnProgress",
    L"IDtmEvents::OnScanResponse",
    L"IDtmEvents::OnUploadFinished",
    L"IDtmAuditTrailEvents",
    L"IFdtActiveX",
    L"IFdtActiveX2",
    L"IFdtBulkData",
    L"IFdtDialog",
    L"IFdtTopology",
    L"IDtmSingleDeviceDataAccessEvents::OnItemListResponse",
    L"IDtmSingleDeviceDataAccessEvents::OnDeviceItemListChanged",
    L"IDtmSingleDeviceDataAccessEvents::OnReadResponse",
    L"IDtmSingleDeviceDataAccessEvents::OnWriteResponse",
    L"IDtmSingleInstanceDataAccessEvents",
};

// One row per condition, one byte per DTM state Up .. Zombie; 1 allows the call.
// clang-format off
const std::array<BYTE, kConditionCount * DTM_STATE_COUNT> kConditionTable = {
    0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, //  0 GetXMLSchemaPath
    0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, //  1 LockDataSet
    0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, //  2 SaveRequest
    0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, //  3 UnlockDataSet
    0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, //  4 OnApplicationClosed
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, //  5 OnDownloadFinished
    0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, //  6 OnErrorMessage
    0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, //  7 OnFunctionChanged
    0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, //  8 OnChannelFunctionChanged
    0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, //  9 OnInvokedFunctionFinished
    0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, // 10 OnNavigation
    0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, // 11 OnOnlineStateChanged
    0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, // 12 OnParameterChanged
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, // 13 OnPreparedToRelease
    0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, // 14 OnPreparedToReleaseCommunication
    0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, // 15 OnPrint
    0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, // 16 OnProgress
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, // 17 OnScanResponse
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, // 18 OnUploadFinished
    0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, // 19 IDtmAuditTrailEvents
    0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, // 20 IFdtActiveX
    0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, // 21 IFdtActiveX2
    0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, // 22 IFdtBulkData
    0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, // 23 IFdtDialog
    0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, // 24 IFdtTopology
    0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, // 25 OnItemListResponse
    0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, // 26 OnDeviceItemListChanged
    0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, // 27 OnReadResponse
    0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, // 28 OnWriteResponse
    0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, // 29 IDtmSingleInstanceDataAccessEvents
};
// clang-format on

const wchar_t kSelectLocation[] = L"CDTMBaseImpl::SetFdtVersion";

} // namespace

std::wstring CFdtVersionExtenderBase::GetConditionName(LONG condition) {
    if (condition < 0 || condition >= kConditionCount)
        return L"? Unknown Condition ?";
    return kConditionNames[static_cast<size_t>(condition)];
}

bool CFdtVersionExtender_1_2_1::IsConditionAllowed(LONG condition) {
    const LONG state = m_status->GetState();
    if (condition < 0 || condition >= kConditionCount || state < 0 || state >= DTM_STATE_COUNT)
        return false;
    return kConditionTable[static_cast<size_t>(state + condition * DTM_STATE_COUNT)] == 1;
}

std::unique_ptr<CFdtVersionExtenderBase>
SelectFdtVersionExtender(std::unique_ptr<CFdtVersionExtenderBase> active, LONG version, IDTMStatus* status) {
    if (active && active->GetFdtVersion() == version)
        return active;
    active.reset();
    const std::wstring category = status ? status->GetTag() : std::wstring();
    CLogger& logger = GetLogger();
    if (version == 1) {
        active = std::make_unique<CFdtVersionExtender_1_2_1>(status);
    } else {
        if (version != 0)
            logger.Log(LOG_LEVEL_WARNING, category, DTM_LOCATION(kSelectLocation),
                       L"Unknown Fdt Version, fall back to 1.2", L"");
        active = std::make_unique<CFdtVersionExtender_1_2>(status);
    }
    logger.Log(LOG_LEVEL_LIBRARY_TRACE, category, DTM_LOCATION(kSelectLocation),
               L"Running in " + fdtenums::FdtVersionToString(static_cast<int>(active->GetFdtVersion())), L"");
    return active;
}
