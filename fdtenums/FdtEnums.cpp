#include "fdtenums/FdtEnums.h"

#include "fdtenums/FdtEnumTables.h"

#include <string_view>

namespace fdtenums {
namespace {

struct Entry {
    int value;
    const wchar_t* name;
};

#define FDT_ENTRY(name, value, text) {value, text},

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

const Entry kCommunicationError[] = {FDT_ENUM_COMMUNICATION_ERROR(FDT_ENTRY)};
const Entry kMessageType[] = {FDT_ENUM_MESSAGE_TYPE(FDT_ENTRY)};
const Entry kMessageButtons[] = {FDT_ENUM_MESSAGE_BUTTONS(FDT_ENTRY)};
const Entry kMessageButtonOut[] = {FDT_ENUM_MESSAGE_BUTTON(FDT_ENTRY)};
const Entry kMessageButtonIn[] = {FDT_ENUM_MESSAGE_BUTTON_ANSWER(FDT_ENTRY)};
const Entry kOperationPhase[] = {FDT_ENUM_OPERATION_PHASE(FDT_ENTRY)};
const Entry kUserLevel[] = {FDT_ENUM_USER_LEVEL(FDT_ENTRY)};
const Entry kDataSetState[] = {FDT_ENUM_DATA_SET_STATE(FDT_ENTRY)};
const Entry kFdtVersion[] = {FDT_ENUM_FDT_VERSION(FDT_ENTRY)};
const Entry kLogLevel[] = {FDT_ENUM_LOG_LEVEL(FDT_ENTRY)};
const Entry kDeviceGraphicState[] = {FDT_ENUM_DEVICE_GRAPHIC_STATE(FDT_ENTRY)};
const Entry kDocumentClassification[] = {FDT_ENUM_DOCUMENT_CLASSIFICATION(FDT_ENTRY)};
const Entry kDocumentKind[] = {FDT_ENUM_DOCUMENT_KIND(FDT_ENTRY)};
const Entry kAddressSetResult[] = {FDT_ENUM_ADDRESS_SET_RESULT(FDT_ENTRY)};
const Entry kAddressSelection[] = {FDT_ENUM_ADDRESS_SELECTION(FDT_ENTRY)};
const Entry kCommunicationType[] = {FDT_ENUM_COMMUNICATION_TYPE(FDT_ENTRY)};
const Entry kLevelOfSupport[] = {FDT_ENUM_LEVEL_OF_SUPPORT(FDT_ENTRY)};
const Entry kAddressSettingMode[] = {FDT_ENUM_ADDRESS_SETTING_MODE(FDT_ENTRY)};
const Entry kApplicationId[] = {FDT_ENUM_APPLICATION_ID(FDT_ENTRY)};
const Entry kDataType[] = {FDT_ENUM_DATA_TYPE(FDT_ENTRY)};
const Entry kStatusFlag[] = {FDT_ENUM_STATUS_FLAG(FDT_ENTRY)};
const Entry kAccessResult[] = {FDT_ENUM_ACCESS_RESULT(FDT_ENTRY)};
const Entry kProfileKind[] = {FDT_ENUM_PROFILE_KIND(FDT_ENTRY)};
const Entry kFunctionBlockType[] = {FDT_ENUM_FUNCTION_BLOCK_TYPE(FDT_ENTRY)};
const Entry kStatusQuality[] = {FDT_ENUM_STATUS_QUALITY(FDT_ENTRY)};
const Entry kLimit[] = {FDT_ENUM_LIMIT(FDT_ENTRY)};
const Entry kLockFailure[] = {FDT_ENUM_LOCK_FAILURE(FDT_ENTRY)};

#undef FDT_ENTRY

// Unknown function block types read as "others", which has no entry of its own.
constexpr int kFunctionBlockOthers = 26;
// Status quality texts that match nothing read as "good".
constexpr int kStatusQualityGood = StatusQuality::good;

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
