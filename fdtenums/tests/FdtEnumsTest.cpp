#include "fdtenums/FdtEnums.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <vector>

using namespace fdtenums;

namespace {

using ToText = std::function<std::wstring(int)>;
using ToValue = std::function<void(const std::wstring&, int&)>;

struct Enumeration {
    const char* name;
    ToText toText;   // may be empty
    ToValue toValue; // may be empty
    std::vector<std::pair<int, const wchar_t*>> table;
    int outOfTable;          // a value outside the table
    const wchar_t* fallback; // its text
    int preset;              // what text -> value gives for an unknown text
};

std::vector<Enumeration> Enumerations() {
    return {
        {"communication error",
         CommunicationErrorToString,
         StringToCommunicationError,
         {{1, L"abort"},
          {2, L"noConnection"},
          {3, L"invalidCommunicationReference"},
          {4, L"notSupportedFeature"},
          {5, L"busy"},
          {6, L"noParallelServices"},
          {7, L"timeout"},
          {8, L"noPendingRequest"},
          {9, L"dtmSpecific"},
          {10, L"unknownError"},
          {11, L"sequenceTimeExpired"}},
         0,
         L"",
         0},
        {"message type",
         MessageTypeToString,
         nullptr,
         {{0, L"messageExclamation"},
          {1, L"messageInformation"},
          {2, L"messageQuestion"},
          {3, L"messageStop"}},
         7,
         L"messageInformation",
         0},
        {"message buttons",
         MessageButtonsToString,
         nullptr,
         {{0, L"buttonsAbortRetryIgnore"},
          {1, L"buttonsOk"},
          {2, L"buttonsOkCancel"},
          {3, L"buttonsRetryCancel"},
          {4, L"buttonsYesNo"},
          {5, L"buttonsYesNoCancel"}},
         -1,
         L"buttonsOk",
         0},
        {"message button out",
         MessageButtonToString,
         nullptr,
         {{0, L"buttonAbort"},
          {1, L"buttonRetry"},
          {2, L"buttonIgnore"},
          {3, L"buttonOk"},
          {4, L"buttonCancel"},
          {5, L"buttonYes"},
          {6, L"buttonNo"}},
         7,
         L"",
         0},
        {"message button in",
         nullptr,
         StringToMessageButton,
         {{0, L"nobutton"},
          {1, L"buttonAbort"},
          {2, L"buttonRetry"},
          {3, L"buttonIgnore"},
          {4, L"buttonOk"},
          {5, L"buttonCancel"},
          {6, L"buttonYes"},
          {7, L"buttonNo"}},
         0,
         L"",
         0},
        {"operation phase",
         OperationPhaseToString,
         StringToOperationPhase,
         {{0, L"notSupported"}, {1, L"engineering"}, {2, L"commissioning"}, {3, L"runtime"}, {4, L"service"}},
         5,
         L"notSupported",
         0},
        {"user level",
         UserLevelToString,
         StringToUserLevel,
         {{0, L"observer"}, {1, L"operator"}, {2, L"maintenance"}, {3, L"planningEngineer"}},
         4,
         L"observer",
         0},
        {"data-set state",
         DataSetStateToString,
         StringToDataSetState,
         {{0, L"default"}, {1, L"validModified"}, {2, L"invalidModified"}, {3, L"allDataLoaded"}},
         9,
         L"default",
         0},
        {"fdt version", FdtVersionToString, nullptr, {{0, L"Fdt 1.2"}, {1, L"Fdt 1.2.1"}}, 2, L"Fdt 1.2", 0},
        {"log level",
         nullptr,
         StringToLogLevel,
         {{1, L"LOG_LEVEL_ERROR"},
          {2, L"LOG_LEVEL_WARNING"},
          {3, L"LOG_LEVEL_INFO"},
          {4, L"LOG_LEVEL_TRACE"},
          {5, L"LOG_LEVEL_LIBRARY_TRACE"}},
         0,
         L"",
         1},
        {"device graphic state",
         DeviceGraphicStateToString,
         StringToDeviceGraphicState,
         {{0, L"device"}, {1, L"diagnosis"}, {2, L"oem"}},
         3,
         L"",
         0},
        {"document classification",
         DocumentClassificationToString,
         StringToDocumentClassification,
         {{0, L"help"}, {1, L"technicalDocumentation"}, {2, L"orderingInformation"}, {3, L"miscellaneous"}},
         4,
         L"",
         0},
        {"document kind",
         DocumentKindToString,
         StringToDocumentKind,
         {{0, L"file"}, {1, L"url"}, {2, L"exe"}},
         3,
         L"",
         0},
        {"address set result",
         AddressSetResultToString,
         nullptr,
         {{0, L"ok"},
          {1, L"failedToSet"},
          {2, L"failedDuplicateAddress"},
          {3, L"cancelled"},
          {4, L"dtmSpecificError"}},
         5,
         L"",
         0},
        {"address selection",
         AddressSelectionToString,
         StringToAddressSelection,
         {{1, L"allAddresses"}, {2, L"openGUI"}},
         0,
         L"",
         0},
        {"communication type",
         CommunicationTypeToString,
         StringToCommunicationType,
         {{0, L"supported"}, {1, L"required"}},
         2,
         L"",
         1},
        {"level of support",
         LevelOfSupportToString,
         StringToLevelOfSupport,
         {{0, L"full"}, {1, L"partial"}},
         2,
         L"",
         1},
        {"address setting mode",
         AddressSettingModeToString,
         StringToAddressSettingMode,
         {{0, L"openUserInterface"}, {1, L"noUserInterface"}, {2, L"setNextValidAddress"}},
         3,
         L"",
         1},
        {"application id",
         ApplicationIdToString,
         StringToApplicationId,
         {{1, L"fdtAdjustSetValue"},
          {2, L"fdtAssetManagement"},
          {3, L"fdtAuditTrail"},
          {4, L"fdtConfiguration"},
          {5, L"fdtDiagnosis"},
          {6, L"fdtForce"},
          {7, L"fdtManagement"},
          {8, L"fdtObserve"},
          {9, L"fdtOfflineCompare"},
          {10, L"fdtOfflineParameterize"},
          {11, L"fdtOnlineCompare"},
          {12, L"fdtOnlineParameterize"},
          {13, L"fdtIdentify"},
          {14, L"fdtCalibration"},
          {15, L"fdtMainOperation"},
          {16, L"fdtNetworkManagement"}},
         0,
         L"",
         0},
        {"data type",
         DataTypeToString,
         StringToDataType,
         {{1, L"byte"},       {2, L"float"},        {3, L"double"},        {4, L"int"},
          {5, L"unsigned"},   {6, L"enumerator"},   {7, L"bitEnumerator"}, {8, L"index"},
          {9, L"ascii"},      {10, L"packedAscii"}, {11, L"password"},     {12, L"bitString"},
          {13, L"hexString"}, {14, L"date"},        {15, L"time"},         {16, L"dateAndTime"},
          {17, L"duration"},  {18, L"binary"},      {19, L"structured"},   {20, L"dtmSpecific"}},
         21,
         L"",
         0},
        {"status flag",
         StatusFlagToString,
         StringToStatusFlag,
         {{1, L"ok"}, {2, L"warning"}, {3, L"error"}, {4, L"invalid"}},
         0,
         L"",
         1},
        {"access result",
         nullptr,
         StringToAccessResult,
         {{0, L"notSupported"}, {1, L"denied"}, {2, L"systemResponse"}, {3, L"ok"}},
         0,
         L"",
         0},
        {"profile kind",
         ProfileKindToString,
         StringToProfileKind,
         {{0, L"standard"}, {1, L"specific"}},
         2,
         L"",
         1},
        {"function block type",
         FunctionBlockTypeToString,
         StringToFunctionBlockType,
         {{0, L"alarm"},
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
          {25, L"tune"}},
         26,
         L"others",
         26},
        {"status quality",
         StatusQualityToString,
         StringToStatusQuality,
         {{0, L"bad"},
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
          {15, L"goodLocalOverride"}},
         16,
         L"",
         14},
        {"limit",
         LimitToString,
         StringToLimit,
         {{0, L"none"}, {1, L"low"}, {2, L"high"}, {3, L"constant"}},
         4,
         L"none",
         0},
        {"lock failure",
         LockFailureToString,
         StringToLockFailure,
         {{0, L"dtmSpecific"},
          {1, L"noLock"},
          {2, L"notLongerValid"},
          {3, L"outOfResources"},
          {4, L"invalidValue"}},
         -3,
         L"dtmSpecific",
         0},
    };
}

} // namespace

TEST(FdtEnums, EveryTableInBothDirections) {
    for (const Enumeration& e : Enumerations()) {
        SCOPED_TRACE(e.name);
        for (const auto& [value, text] : e.table) {
            if (e.toText) {
                EXPECT_EQ(text, e.toText(value)) << value;
            }
            if (e.toValue) {
                int read = -12345;
                e.toValue(text, read);
                EXPECT_EQ(value, read) << std::wstring(text);
            }
        }
    }
}

TEST(FdtEnums, FallbacksAndPresets) {
    for (const Enumeration& e : Enumerations()) {
        SCOPED_TRACE(e.name);
        if (e.toText) {
            EXPECT_EQ(e.fallback, e.toText(e.outOfTable));
            EXPECT_EQ(e.fallback, e.toText(1000000));
        }
        if (e.toValue) {
            // Matching is exact: other capitals, blanks or an empty text are unknown.
            const std::wstring known = e.table.back().second;
            std::wstring otherCase = known;
            otherCase[0] =
                std::iswupper(otherCase[0]) ? std::towlower(otherCase[0]) : std::towupper(otherCase[0]);
            for (const std::wstring& unknown :
                 {std::wstring(L""), L" " + known, otherCase, std::wstring(L"unknown")}) {
                int read = -12345;
                e.toValue(unknown, read);
                EXPECT_EQ(e.preset, read) << unknown;
            }
        }
    }
}

TEST(FdtEnums, DirectionsWithOwnNumberings) {
    int value = -1;
    StringToMessageButton(L"buttonOk", value);
    EXPECT_EQ(4, value);
    EXPECT_EQ(L"buttonOk", MessageButtonToString(3));
    StringToFunctionBlockType(L"others", value);
    EXPECT_EQ(26, value);
    StringToStatusQuality(L"", value);
    EXPECT_EQ(14, value);
    EXPECT_EQ(L"Fdt 1.2.1", FdtVersionToString(1));
}
