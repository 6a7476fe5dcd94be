#include "fdtenums/FdtEnums.h"

#include <string_view>

namespace fdtenums {
namespace {

struct Entry {
    int value;
    const wchar_t* name;
};

template <size_t N> std::wstring ToText(const Entry (&table)[N], int value, const wchar_t* fallback) {
    for (const Entry& e : table)
        if (e.value == value)
            return e.name;
    return fallback;
}

template <size_t N> void ToValue(const Entry (&table)[N], const std::wstring& text, int& value, int preset) {
    value = preset;
    for (const Entry& e : table)
        if (text == e.name) {
            value = e.value;
            return;
        }
}

const Entry kCommunicationError[] = {
    {1, L"abort"},
    {2, L"noConnection"},
    {3, L"invalidCommunicationReference"},
    {4, L"notSupportedFeature"},
    {5, L"busy"},
    {6, L"noParallelServices"},
    {7, L"timeout"},
    {8, L"noPendingRequest"},
    {9, L"dtmSpecific"},
    {10, L"unknownError"},
    {11, L"sequenceTimeExpired"},
};
const Entry kMessageType[] = {
    {0, L"messageExclamation"}, {1, L"messageInformation"}, {2, L"messageQuestion"}, {3, L"messageStop"}};
const Entry kMessageButtons[] = {
    {0, L"buttonsAbortRetryIgnore"}, {1, L"buttonsOk"},    {2, L"buttonsOkCancel"},
    {3, L"buttonsRetryCancel"},      {4, L"buttonsYesNo"}, {5, L"buttonsYesNoCancel"},
};
const Entry kMessageButtonOut[] = {
    {0, L"buttonAbort"},  {1, L"buttonRetry"}, {2, L"buttonIgnore"}, {3, L"buttonOk"},
    {4, L"buttonCancel"}, {5, L"buttonYes"},   {6, L"buttonNo"},
};
const Entry kMessageButtonIn[] = {
    {0, L"nobutton"}, {1, L"buttonAbort"},  {2, L"buttonRetry"}, {3, L"buttonIgnore"},
    {4, L"buttonOk"}, {5, L"buttonCancel"}, {6, L"buttonYes"},   {7, L"buttonNo"},
};
const Entry kOperationPhase[] = {
    {0, L"notSupported"}, {1, L"engineering"}, {2, L"commissioning"}, {3, L"runtime"}, {4, L"service"}};
const Entry kUserLevel[] = {
    {0, L"observer"}, {1, L"operator"}, {2, L"maintenance"}, {3, L"planningEngineer"}};
const Entry kDataSetState[] = {
    {0, L"default"}, {1, L"validModified"}, {2, L"invalidModified"}, {3, L"allDataLoaded"}};
const Entry kFdtVersion[] = {{0, L"Fdt 1.2"}, {1, L"Fdt 1.2.1"}};
const Entry kLogLevel[] = {
    {1, L"LOG_LEVEL_ERROR"}, {2, L"LOG_LEVEL_WARNING"},       {3, L"LOG_LEVEL_INFO"},
    {4, L"LOG_LEVEL_TRACE"}, {5, L"LOG_LEVEL_LIBRARY_TRACE"},
};
const Entry kDeviceGraphicState[] = {{0, L"device"}, {1, L"diagnosis"}, {2, L"oem"}};
const Entry kDocumentClassification[] = {
    {0, L"help"}, {1, L"technicalDocumentation"}, {2, L"orderingInformation"}, {3, L"miscellaneous"}};
const Entry kDocumentKind[] = {{0, L"file"}, {1, L"url"}, {2, L"exe"}};
const Entry kAddressSetResult[] = {{0, L"ok"},
                                   {1, L"failedToSet"},
                                   {2, L"failedDuplicateAddress"},
                                   {3, L"cancelled"},
                                   {4, L"dtmSpecificError"}};
const Entry kAddressSelection[] = {{1, L"allAddresses"}, {2, L"openGUI"}};
const Entry kCommunicationType[] = {{0, L"supported"}, {1, L"required"}};
const Entry kLevelOfSupport[] = {{0, L"full"}, {1, L"partial"}};
const Entry kAddressSettingMode[] = {
    {0, L"openUserInterface"}, {1, L"noUserInterface"}, {2, L"setNextValidAddress"}};
const Entry kApplicationId[] = {
    {1, L"fdtAdjustSetValue"}, {2, L"fdtAssetManagement"},
    {3, L"fdtAuditTrail"},     {4, L"fdtConfiguration"},
    {5, L"fdtDiagnosis"},      {6, L"fdtForce"},
    {7, L"fdtManagement"},     {8, L"fdtObserve"},
    {9, L"fdtOfflineCompare"}, {10, L"fdtOfflineParameterize"},
    {11, L"fdtOnlineCompare"}, {12, L"fdtOnlineParameterize"},
    {13, L"fdtIdentify"},      {14, L"fdtCalibration"},
    {15, L"fdtMainOperation"}, {16, L"fdtNetworkManagement"},
};
const Entry kDataType[] = {
    {1, L"byte"},       {2, L"float"},        {3, L"double"},        {4, L"int"},
    {5, L"unsigned"},   {6, L"enumerator"},   {7, L"bitEnumerator"}, {8, L"index"},
    {9, L"ascii"},      {10, L"packedAscii"}, {11, L"password"},     {12, L"bitString"},
    {13, L"hexString"}, {14, L"date"},        {15, L"time"},         {16, L"dateAndTime"},
    {17, L"duration"},  {18, L"binary"},      {19, L"structured"},   {20, L"dtmSpecific"},
};
const Entry kStatusFlag[] = {{1, L"ok"}, {2, L"warning"}, {3, L"error"}, {4, L"invalid"}};
const Entry kAccessResult[] = {{0, L"notSupported"}, {1, L"denied"}, {2, L"systemResponse"}, {3, L"ok"}};
const Entry kProfileKind[] = {{0, L"standard"}, {1, L"specific"}};
const Entry kFunctionBlockType[] = {
    {0, L"alarm"},
    {1, L"analogInput"},
    {2, L"analogOutput"},
    {3, L"computation"},
    {4, L"contained"},
    {5, L"correction"},
    {6, L"device"},
    {7, L"diagnostic"},
    {8, L"digitalInput"},
    {9, L"digitalOutput"},
    {10, L"discrete"},
    {11, L"discreteInput"},
    {12, L"discreteOutput"},
    {13, L"dynamic"},
    {14, L"frequency"},
    {15, L"frequencyInput"},
    {16, L"frequencyOutput"},
    {17, L"hart"},
    {18, L"input"},
    {19, L"local"},
    {20, L"localDisplay"},
    {21, L"operate"},
    {22, L"output"},
    {23, L"sensorCorrection"},
    {24, L"service"},
    {25, L"tune"},
};
const Entry kStatusQuality[] = {
    {0, L"bad"},
    {1, L"badConfigurationError"},
    {2, L"badNotConnected"},
    {3, L"badDeviceFailure"},
    {4, L"badSensorFailure"},
    {5, L"badLastKnownValue"},
    {6, L"badCommFailure"},
    {7, L"badOutOfService"},
    {8, L"badWaitingForInitialData"},
    {9, L"uncertain"},
    {10, L"uncertainLastUsableValue"},
    {11, L"uncertainSensorNotAccurate"},
    {12, L"uncertainEUExceeded"},
    {13, L"uncertainSubNormal"},
    {14, L"good"},
    {15, L"goodLocalOverride"},
};
const Entry kLimit[] = {{0, L"none"}, {1, L"low"}, {2, L"high"}, {3, L"constant"}};
const Entry kLockFailure[] = {{0, L"dtmSpecific"},
                              {1, L"noLock"},
                              {2, L"notLongerValid"},
                              {3, L"outOfResources"},
                              {4, L"invalidValue"}};

// Unknown function block types read as "others", which has no entry of its own.
constexpr int kFunctionBlockOthers = 26;
// Status quality texts that match nothing read as "good".
constexpr int kStatusQualityGood = 14;

} // namespace

std::wstring CommunicationErrorToString(int value) {
    return ToText(kCommunicationError, value, L"");
}
void StringToCommunicationError(const std::wstring& text, int& value) {
    ToValue(kCommunicationError, text, value, 0);
}

std::wstring MessageTypeToString(int value) {
    return ToText(kMessageType, value, L"messageInformation");
}
std::wstring MessageButtonsToString(int value) {
    return ToText(kMessageButtons, value, L"buttonsOk");
}

std::wstring MessageButtonToString(int value) {
    return ToText(kMessageButtonOut, value, L"");
}
void StringToMessageButton(const std::wstring& text, int& value) {
    ToValue(kMessageButtonIn, text, value, 0);
}

std::wstring OperationPhaseToString(int value) {
    return ToText(kOperationPhase, value, L"notSupported");
}
void StringToOperationPhase(const std::wstring& text, int& value) {
    ToValue(kOperationPhase, text, value, 0);
}

std::wstring UserLevelToString(int value) {
    return ToText(kUserLevel, value, L"observer");
}
void StringToUserLevel(const std::wstring& text, int& value) {
    ToValue(kUserLevel, text, value, 0);
}

std::wstring DataSetStateToString(int value) {
    return ToText(kDataSetState, value, L"default");
}
void StringToDataSetState(const std::wstring& text, int& value) {
    ToValue(kDataSetState, text, value, 0);
}

std::wstring FdtVersionToString(int value) {
    return ToText(kFdtVersion, value, L"Fdt 1.2");
}

void StringToLogLevel(const std::wstring& text, int& value) {
    ToValue(kLogLevel, text, value, 1);
}

std::wstring DeviceGraphicStateToString(int value) {
    return ToText(kDeviceGraphicState, value, L"");
}
void StringToDeviceGraphicState(const std::wstring& text, int& value) {
    ToValue(kDeviceGraphicState, text, value, 0);
}

std::wstring DocumentClassificationToString(int value) {
    return ToText(kDocumentClassification, value, L"");
}
void StringToDocumentClassification(const std::wstring& text, int& value) {
    ToValue(kDocumentClassification, text, value, 0);
}

std::wstring DocumentKindToString(int value) {
    return ToText(kDocumentKind, value, L"");
}
void StringToDocumentKind(const std::wstring& text, int& value) {
    ToValue(kDocumentKind, text, value, 0);
}

std::wstring AddressSetResultToString(int value) {
    return ToText(kAddressSetResult, value, L"");
}

std::wstring AddressSelectionToString(int value) {
    return ToText(kAddressSelection, value, L"");
}
void StringToAddressSelection(const std::wstring& text, int& value) {
    ToValue(kAddressSelection, text, value, 0);
}

std::wstring CommunicationTypeToString(int value) {
    return ToText(kCommunicationType, value, L"");
}
void StringToCommunicationType(const std::wstring& text, int& value) {
    ToValue(kCommunicationType, text, value, 1);
}

std::wstring LevelOfSupportToString(int value) {
    return ToText(kLevelOfSupport, value, L"");
}
void StringToLevelOfSupport(const std::wstring& text, int& value) {
    ToValue(kLevelOfSupport, text, value, 1);
}

std::wstring AddressSettingModeToString(int value) {
    return ToText(kAddressSettingMode, value, L"");
}
void StringToAddressSettingMode(const std::wstring& text, int& value) {
    ToValue(kAddressSettingMode, text, value, 1);
}

std::wstring ApplicationIdToString(int value) {
    return ToText(kApplicationId, value, L"");
}
void StringToApplicationId(const std::wstring& text, int& value) {
    ToValue(kApplicationId, text, value, 0);
}

std::wstring DataTypeToString(int value) {
    return ToText(kDataType, value, L"");
}
void StringToDataType(const std::wstring& text, int& value) {
    ToValue(kDataType, text, value, 0);
}

std::wstring StatusFlagToString(int value) {
    return ToText(kStatusFlag, value, L"");
}
void StringToStatusFlag(const std::wstring& text, int& value) {
    ToValue(kStatusFlag, text, value, 1);
}

void StringToAccessResult(const std::wstring& text, int& value) {
    ToValue(kAccessResult, text, value, 0);
}

std::wstring ProfileKindToString(int value) {
    return ToText(kProfileKind, value, L"");
}
void StringToProfileKind(const std::wstring& text, int& value) {
    ToValue(kProfileKind, text, value, 1);
}

std::wstring FunctionBlockTypeToString(int value) {
    return ToText(kFunctionBlockType, value, L"others");
}
void StringToFunctionBlockType(const std::wstring& text, int& value) {
    ToValue(kFunctionBlockType, text, value, kFunctionBlockOthers);
}

std::wstring StatusQualityToString(int value) {
    return ToText(kStatusQuality, value, L"");
}
void StringToStatusQuality(const std::wstring& text, int& value) {
    ToValue(kStatusQuality, text, value, kStatusQualityGood);
}

std::wstring LimitToString(int value) {
    return ToText(kLimit, value, L"none");
}
void StringToLimit(const std::wstring& text, int& value) {
    ToValue(kLimit, text, value, 0);
}

std::wstring LockFailureToString(int value) {
    return ToText(kLockFailure, value, L"dtmSpecific");
}
void StringToLockFailure(const std::wstring& text, int& value) {
    ToValue(kLockFailure, text, value, 0);
}

} // namespace fdtenums
