// Conversions between the enumeration values of the FDT schemas and their attribute texts.
//
// value -> text: a value outside the table gives the enumeration's fallback text (often "").
// text -> value: the value is first set to the preset, then the text is compared exactly (case-
// sensitive, whole text) with the names; a text that matches none leaves the preset.
// In their own namespace because other layers have converters of the same names for other tables.
// Stateless; any thread.
#pragma once

#include <string>

namespace fdtenums {

std::wstring CommunicationErrorToString(int value);
void StringToCommunicationError(const std::wstring& text, int& value);

std::wstring MessageTypeToString(int value);
std::wstring MessageButtonsToString(int value);

// The two directions number the buttons differently: text -> value counts "nobutton" as 0.
std::wstring MessageButtonToString(int value);
void StringToMessageButton(const std::wstring& text, int& value);

std::wstring OperationPhaseToString(int value);
void StringToOperationPhase(const std::wstring& text, int& value);

std::wstring UserLevelToString(int value);
void StringToUserLevel(const std::wstring& text, int& value);

std::wstring DataSetStateToString(int value);
void StringToDataSetState(const std::wstring& text, int& value);

std::wstring FdtVersionToString(int value);

void StringToLogLevel(const std::wstring& text, int& value);

std::wstring DeviceGraphicStateToString(int value);
void StringToDeviceGraphicState(const std::wstring& text, int& value);

std::wstring DocumentClassificationToString(int value);
void StringToDocumentClassification(const std::wstring& text, int& value);

std::wstring DocumentKindToString(int value);
void StringToDocumentKind(const std::wstring& text, int& value);

std::wstring AddressSetResultToString(int value);

std::wstring AddressSelectionToString(int value);
void StringToAddressSelection(const std::wstring& text, int& value);

std::wstring CommunicationTypeToString(int value);
void StringToCommunicationType(const std::wstring& text, int& value);

std::wstring LevelOfSupportToString(int value);
void StringToLevelOfSupport(const std::wstring& text, int& value);

std::wstring AddressSettingModeToString(int value);
void StringToAddressSettingMode(const std::wstring& text, int& value);

std::wstring ApplicationIdToString(int value);
void StringToApplicationId(const std::wstring& text, int& value);

std::wstring DataTypeToString(int value);
void StringToDataType(const std::wstring& text, int& value);

std::wstring StatusFlagToString(int value);
void StringToStatusFlag(const std::wstring& text, int& value);

void StringToAccessResult(const std::wstring& text, int& value);

std::wstring ProfileKindToString(int value);
void StringToProfileKind(const std::wstring& text, int& value);

std::wstring FunctionBlockTypeToString(int value);
void StringToFunctionBlockType(const std::wstring& text, int& value);

std::wstring StatusQualityToString(int value);
void StringToStatusQuality(const std::wstring& text, int& value);

std::wstring LimitToString(int value);
void StringToLimit(const std::wstring& text, int& value);

std::wstring LockFailureToString(int value);
void StringToLockFailure(const std::wstring& text, int& value);

} // namespace fdtenums
