// One X-macro table per FDT enumeration: X(name, value, schema text). The tables give the values
// their names here and their texts in FdtEnums.cpp, so the two cannot drift apart.
#pragma once

// clang-format off
#define FDT_ENUM_COMMUNICATION_ERROR(X) \
    X(abort, 1, L"abort") \
    X(noConnection, 2, L"noConnection") \
    X(invalidCommunicationReference, 3, L"invalidCommunicationReference") \
    X(notSupportedFeature, 4, L"notSupportedFeature") \
    X(busy, 5, L"busy") \
    X(noParallelServices, 6, L"noParallelServices") \
    X(timeout, 7, L"timeout") \
    X(noPendingRequest, 8, L"noPendingRequest") \
    X(dtmSpecific, 9, L"dtmSpecific") \
    X(unknownError, 10, L"unknownError") \
    X(sequenceTimeExpired, 11, L"sequenceTimeExpired")

#define FDT_ENUM_MESSAGE_TYPE(X) \
    X(messageExclamation, 0, L"messageExclamation") \
    X(messageInformation, 1, L"messageInformation") \
    X(messageQuestion, 2, L"messageQuestion") \
    X(messageStop, 3, L"messageStop")

#define FDT_ENUM_MESSAGE_BUTTONS(X) \
    X(buttonsAbortRetryIgnore, 0, L"buttonsAbortRetryIgnore") \
    X(buttonsOk, 1, L"buttonsOk") \
    X(buttonsOkCancel, 2, L"buttonsOkCancel") \
    X(buttonsRetryCancel, 3, L"buttonsRetryCancel") \
    X(buttonsYesNo, 4, L"buttonsYesNo") \
    X(buttonsYesNoCancel, 5, L"buttonsYesNoCancel")

#define FDT_ENUM_MESSAGE_BUTTON(X) \
    X(buttonAbort, 0, L"buttonAbort") \
    X(buttonRetry, 1, L"buttonRetry") \
    X(buttonIgnore, 2, L"buttonIgnore") \
    X(buttonOk, 3, L"buttonOk") \
    X(buttonCancel, 4, L"buttonCancel") \
    X(buttonYes, 5, L"buttonYes") \
    X(buttonNo, 6, L"buttonNo")

#define FDT_ENUM_MESSAGE_BUTTON_ANSWER(X) \
    X(nobutton, 0, L"nobutton") \
    X(buttonAbort, 1, L"buttonAbort") \
    X(buttonRetry, 2, L"buttonRetry") \
    X(buttonIgnore, 3, L"buttonIgnore") \
    X(buttonOk, 4, L"buttonOk") \
    X(buttonCancel, 5, L"buttonCancel") \
    X(buttonYes, 6, L"buttonYes") \
    X(buttonNo, 7, L"buttonNo")

#define FDT_ENUM_OPERATION_PHASE(X) \
    X(notSupported, 0, L"notSupported") \
    X(engineering, 1, L"engineering") \
    X(commissioning, 2, L"commissioning") \
    X(runtime, 3, L"runtime") \
    X(service, 4, L"service")

#define FDT_ENUM_USER_LEVEL(X) \
    X(observer, 0, L"observer") \
    X(operator_, 1, L"operator") \
    X(maintenance, 2, L"maintenance") \
    X(planningEngineer, 3, L"planningEngineer")

#define FDT_ENUM_DATA_SET_STATE(X) \
    X(default_, 0, L"default") \
    X(validModified, 1, L"validModified") \
    X(invalidModified, 2, L"invalidModified") \
    X(allDataLoaded, 3, L"allDataLoaded")

#define FDT_ENUM_FDT_VERSION(X) \
    X(fdt1_2, 0, L"Fdt 1.2") \
    X(fdt1_2_1, 1, L"Fdt 1.2.1")

#define FDT_ENUM_LOG_LEVEL(X) \
    X(error, 1, L"LOG_LEVEL_ERROR") \
    X(warning, 2, L"LOG_LEVEL_WARNING") \
    X(info, 3, L"LOG_LEVEL_INFO") \
    X(trace, 4, L"LOG_LEVEL_TRACE") \
    X(libraryTrace, 5, L"LOG_LEVEL_LIBRARY_TRACE")

#define FDT_ENUM_DEVICE_GRAPHIC_STATE(X) \
    X(device, 0, L"device") \
    X(diagnosis, 1, L"diagnosis") \
    X(oem, 2, L"oem")

#define FDT_ENUM_DOCUMENT_CLASSIFICATION(X) \
    X(help, 0, L"help") \
    X(technicalDocumentation, 1, L"technicalDocumentation") \
    X(orderingInformation, 2, L"orderingInformation") \
    X(miscellaneous, 3, L"miscellaneous")

#define FDT_ENUM_DOCUMENT_KIND(X) \
    X(file, 0, L"file") \
    X(url, 1, L"url") \
    X(exe, 2, L"exe")

#define FDT_ENUM_ADDRESS_SET_RESULT(X) \
    X(ok, 0, L"ok") \
    X(failedToSet, 1, L"failedToSet") \
    X(failedDuplicateAddress, 2, L"failedDuplicateAddress") \
    X(cancelled, 3, L"cancelled") \
    X(dtmSpecificError, 4, L"dtmSpecificError")

#define FDT_ENUM_ADDRESS_SELECTION(X) \
    X(allAddresses, 1, L"allAddresses") \
    X(openGUI, 2, L"openGUI")

#define FDT_ENUM_COMMUNICATION_TYPE(X) \
    X(supported, 0, L"supported") \
    X(required, 1, L"required")

#define FDT_ENUM_LEVEL_OF_SUPPORT(X) \
    X(full, 0, L"full") \
    X(partial, 1, L"partial")

#define FDT_ENUM_ADDRESS_SETTING_MODE(X) \
    X(openUserInterface, 0, L"openUserInterface") \
    X(noUserInterface, 1, L"noUserInterface") \
    X(setNextValidAddress, 2, L"setNextValidAddress")

#define FDT_ENUM_APPLICATION_ID(X) \
    X(fdtAdjustSetValue, 1, L"fdtAdjustSetValue") \
    X(fdtAssetManagement, 2, L"fdtAssetManagement") \
    X(fdtAuditTrail, 3, L"fdtAuditTrail") \
    X(fdtConfiguration, 4, L"fdtConfiguration") \
    X(fdtDiagnosis, 5, L"fdtDiagnosis") \
    X(fdtForce, 6, L"fdtForce") \
    X(fdtManagement, 7, L"fdtManagement") \
    X(fdtObserve, 8, L"fdtObserve") \
    X(fdtOfflineCompare, 9, L"fdtOfflineCompare") \
    X(fdtOfflineParameterize, 10, L"fdtOfflineParameterize") \
    X(fdtOnlineCompare, 11, L"fdtOnlineCompare") \
    X(fdtOnlineParameterize, 12, L"fdtOnlineParameterize") \
    X(fdtIdentify, 13, L"fdtIdentify") \
    X(fdtCalibration, 14, L"fdtCalibration") \
    X(fdtMainOperation, 15, L"fdtMainOperation") \
    X(fdtNetworkManagement, 16, L"fdtNetworkManagement")

#define FDT_ENUM_DATA_TYPE(X) \
    X(byte, 1, L"byte") \
    X(float_, 2, L"float") \
    X(double_, 3, L"double") \
    X(int_, 4, L"int") \
    X(unsigned_, 5, L"unsigned") \
    X(enumerator, 6, L"enumerator") \
    X(bitEnumerator, 7, L"bitEnumerator") \
    X(index, 8, L"index") \
    X(ascii, 9, L"ascii") \
    X(packedAscii, 10, L"packedAscii") \
    X(password, 11, L"password") \
    X(bitString, 12, L"bitString") \
    X(hexString, 13, L"hexString") \
    X(date, 14, L"date") \
    X(time, 15, L"time") \
    X(dateAndTime, 16, L"dateAndTime") \
    X(duration, 17, L"duration") \
    X(binary, 18, L"binary") \
    X(structured, 19, L"structured") \
    X(dtmSpecific, 20, L"dtmSpecific")

#define FDT_ENUM_STATUS_FLAG(X) \
    X(ok, 1, L"ok") \
    X(warning, 2, L"warning") \
    X(error, 3, L"error") \
    X(invalid, 4, L"invalid")

#define FDT_ENUM_ACCESS_RESULT(X) \
    X(notSupported, 0, L"notSupported") \
    X(denied, 1, L"denied") \
    X(systemResponse, 2, L"systemResponse") \
    X(ok, 3, L"ok")

#define FDT_ENUM_PROFILE_KIND(X) \
    X(standard, 0, L"standard") \
    X(specific, 1, L"specific")

#define FDT_ENUM_FUNCTION_BLOCK_TYPE(X) \
    X(alarm, 0, L"alarm") \
    X(analogInput, 1, L"analogInput") \
    X(analogOutput, 2, L"analogOutput") \
    X(computation, 3, L"computation") \
    X(contained, 4, L"contained") \
    X(correction, 5, L"correction") \
    X(device, 6, L"device") \
    X(diagnostic, 7, L"diagnostic") \
    X(digitalInput, 8, L"digitalInput") \
    X(digitalOutput, 9, L"digitalOutput") \
    X(discrete, 10, L"discrete") \
    X(discreteInput, 11, L"discreteInput") \
    X(discreteOutput, 12, L"discreteOutput") \
    X(dynamic, 13, L"dynamic") \
    X(frequency, 14, L"frequency") \
    X(frequencyInput, 15, L"frequencyInput") \
    X(frequencyOutput, 16, L"frequencyOutput") \
    X(hart, 17, L"hart") \
    X(input, 18, L"input") \
    X(local, 19, L"local") \
    X(localDisplay, 20, L"localDisplay") \
    X(operate, 21, L"operate") \
    X(output, 22, L"output") \
    X(sensorCorrection, 23, L"sensorCorrection") \
    X(service, 24, L"service") \
    X(tune, 25, L"tune")

#define FDT_ENUM_STATUS_QUALITY(X) \
    X(bad, 0, L"bad") \
    X(badConfigurationError, 1, L"badConfigurationError") \
    X(badNotConnected, 2, L"badNotConnected") \
    X(badDeviceFailure, 3, L"badDeviceFailure") \
    X(badSensorFailure, 4, L"badSensorFailure") \
    X(badLastKnownValue, 5, L"badLastKnownValue") \
    X(badCommFailure, 6, L"badCommFailure") \
    X(badOutOfService, 7, L"badOutOfService") \
    X(badWaitingForInitialData, 8, L"badWaitingForInitialData") \
    X(uncertain, 9, L"uncertain") \
    X(uncertainLastUsableValue, 10, L"uncertainLastUsableValue") \
    X(uncertainSensorNotAccurate, 11, L"uncertainSensorNotAccurate") \
    X(uncertainEUExceeded, 12, L"uncertainEUExceeded") \
    X(uncertainSubNormal, 13, L"uncertainSubNormal") \
    X(good, 14, L"good") \
    X(goodLocalOverride, 15, L"goodLocalOverride")

#define FDT_ENUM_LIMIT(X) \
    X(none, 0, L"none") \
    X(low, 1, L"low") \
    X(high, 2, L"high") \
    X(constant, 3, L"constant")

#define FDT_ENUM_LOCK_FAILURE(X) \
    X(dtmSpecific, 0, L"dtmSpecific") \
    X(noLock, 1, L"noLock") \
    X(notLongerValid, 2, L"notLongerValid") \
    X(outOfResources, 3, L"outOfResources") \
    X(invalidValue, 4, L"invalidValue")
// clang-format on

namespace fdtenums {

#define FDT_ENUMERATOR(name, value, text) name = value,
struct CommunicationError {
    enum : int { FDT_ENUM_COMMUNICATION_ERROR(FDT_ENUMERATOR) };
};
struct MessageType {
    enum : int { FDT_ENUM_MESSAGE_TYPE(FDT_ENUMERATOR) };
};
struct MessageButtons {
    enum : int { FDT_ENUM_MESSAGE_BUTTONS(FDT_ENUMERATOR) };
};
struct MessageButton {
    enum : int { FDT_ENUM_MESSAGE_BUTTON(FDT_ENUMERATOR) };
};
struct MessageButtonAnswer {
    enum : int { FDT_ENUM_MESSAGE_BUTTON_ANSWER(FDT_ENUMERATOR) };
};
struct OperationPhase {
    enum : int { FDT_ENUM_OPERATION_PHASE(FDT_ENUMERATOR) };
};
struct UserLevel {
    enum : int { FDT_ENUM_USER_LEVEL(FDT_ENUMERATOR) };
};
struct DataSetState {
    enum : int { FDT_ENUM_DATA_SET_STATE(FDT_ENUMERATOR) };
};
struct FdtVersion {
    enum : int { FDT_ENUM_FDT_VERSION(FDT_ENUMERATOR) };
};
struct LogLevel {
    enum : int { FDT_ENUM_LOG_LEVEL(FDT_ENUMERATOR) };
};
struct DeviceGraphicState {
    enum : int { FDT_ENUM_DEVICE_GRAPHIC_STATE(FDT_ENUMERATOR) };
};
struct DocumentClassification {
    enum : int { FDT_ENUM_DOCUMENT_CLASSIFICATION(FDT_ENUMERATOR) };
};
struct DocumentKind {
    enum : int { FDT_ENUM_DOCUMENT_KIND(FDT_ENUMERATOR) };
};
struct AddressSetResult {
    enum : int { FDT_ENUM_ADDRESS_SET_RESULT(FDT_ENUMERATOR) };
};
struct AddressSelection {
    enum : int { FDT_ENUM_ADDRESS_SELECTION(FDT_ENUMERATOR) };
};
struct CommunicationType {
    enum : int { FDT_ENUM_COMMUNICATION_TYPE(FDT_ENUMERATOR) };
};
struct LevelOfSupport {
    enum : int { FDT_ENUM_LEVEL_OF_SUPPORT(FDT_ENUMERATOR) };
};
struct AddressSettingMode {
    enum : int { FDT_ENUM_ADDRESS_SETTING_MODE(FDT_ENUMERATOR) };
};
struct ApplicationId {
    enum : int { FDT_ENUM_APPLICATION_ID(FDT_ENUMERATOR) };
};
struct DataType {
    enum : int { FDT_ENUM_DATA_TYPE(FDT_ENUMERATOR) };
};
struct StatusFlag {
    enum : int { FDT_ENUM_STATUS_FLAG(FDT_ENUMERATOR) };
};
struct AccessResult {
    enum : int { FDT_ENUM_ACCESS_RESULT(FDT_ENUMERATOR) };
};
struct ProfileKind {
    enum : int { FDT_ENUM_PROFILE_KIND(FDT_ENUMERATOR) };
};
struct FunctionBlockType {
    enum : int { FDT_ENUM_FUNCTION_BLOCK_TYPE(FDT_ENUMERATOR) };
};
struct StatusQuality {
    enum : int { FDT_ENUM_STATUS_QUALITY(FDT_ENUMERATOR) };
};
struct Limit {
    enum : int { FDT_ENUM_LIMIT(FDT_ENUMERATOR) };
};
struct LockFailure {
    enum : int { FDT_ENUM_LOCK_FAILURE(FDT_ENUMERATOR) };
};
#undef FDT_ENUMERATOR

} // namespace fdtenums
