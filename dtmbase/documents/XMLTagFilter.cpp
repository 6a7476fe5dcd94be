#include "dtmbase/documents/XMLTagFilter.h"

#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/BaseException.h"
#include "common/ExceptionGuards.h"
#include "common/Logger.h"
#include "common/NamespaceManager.h"
#include "common/Services.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/documents/DocumentXml.h"

#include <algorithm>
#include <array>

using fdtdoc::SelectNodes;
using xmlcom::SelectSingleNode;

namespace {

const wchar_t kParameterDocument[] = L"ParameterDocument";
const wchar_t kInformationDocument[] = L"InformationDocument";
const wchar_t kFunctionsDocument[] = L"FunctionsDocument";
const wchar_t kDeviceType[] = L"fdt:DtmDeviceType";

bool IsStandardApplicationId(const std::wstring& id) {
    return id == L"fdtIdentify" || id == L"fdtCalibration" || id == L"fdtMainOperation" ||
           id == L"fdtNetworkManagement";
}

// The classification ids an FDT 1.2 frame does not know.
bool IsNewClassification(const std::wstring& id) {
    static const std::array<const wchar_t*, 44> kNew = {L"universal",
                                                        L"analyser",
                                                        L"remoteIO",
                                                        L"analogCombinedIO",
                                                        L"digitalCombinedIO",
                                                        L"recorder",
                                                        L"controller",
                                                        L"angle",
                                                        L"limitSwitch",
                                                        L"converter",
                                                        L"motor",
                                                        L"switchboard",
                                                        L"circuitBreaker",
                                                        L"powerMonitoring",
                                                        L"distributionPanel",
                                                        L"contactor",
                                                        L"protectionStarter",
                                                        L"softStarter",
                                                        L"drive",
                                                        L"axisControl",
                                                        L"motorControlCenter",
                                                        L"controlValve",
                                                        L"electrical",
                                                        L"density",
                                                        L"quality",
                                                        L"speedOrRotaryFrequency",
                                                        L"radiation",
                                                        L"weightMass",
                                                        L"distanceOrPositionPresence",
                                                        L"pushButton",
                                                        L"joystick",
                                                        L"keypad",
                                                        L"pilotLight",
                                                        L"stackLight",
                                                        L"display",
                                                        L"combinedButtonsAndLights",
                                                        L"operatorStation",
                                                        L"generalInput",
                                                        L"generalOutput",
                                                        L"combinedInputOutput",
                                                        L"relay",
                                                        L"timer",
                                                        L"scanner",
                                                        L"programmableController"};
    return std::any_of(kNew.begin(), kNew.end(), [&](const wchar_t* value) { return id == value; });
}

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

std::wstring ApplicationIdOf(IXMLDOMNode* element) {
    return CXMLUtilities::GetNodeValue(element, L"./appId:ApplicationId/@applicationId", false);
}

} // namespace

// ---- primitives ----

std::wstring CXMLTagFilterBase::Category() {
    return m_status ? m_status->GetTag() : std::wstring();
}

void CXMLTagFilterBase::LogFailure(const wchar_t* sourceFile, int line) {
    LogCaughtException(L"", sourceFile, line, Category());
}

void CXMLTagFilterBase::LogChange(int level, const wchar_t* location, const std::wstring& message) {
    GetLogger().Log(level, Category(), location, message, L"");
}

void CXMLTagFilterBase::RemoveXMLAttribute(IXMLDOMNode* element, const std::wstring& name,
                                           const std::wstring& context, int level) {
    try {
        CXMLUtilities::RemoveXMLAttribute(element, name);
        LogChange(level, L"CXMLTagFilterBase::RemoveXMLAttribute",
                  L"Removed attribute " + Quoted(name) + L" from node " + Quoted(xmlcom::NodeName(element)) +
                      L" in " + context);
    } catch (...) {
        LogFailure(DTM_SOURCE_FILE, __LINE__);
    }
}

void CXMLTagFilterBase::RemoveXMLElement(IXMLDOMNode* node, const std::wstring& context, int level) {
    try {
        CXMLUtilities::RemoveXMLElement(node);
        LogChange(level, L"CXMLTagFilterBase::RemoveXMLElement",
                  L"Removed element " + Quoted(xmlcom::NodeName(node)) + L" from " + context);
    } catch (...) {
        LogFailure(DTM_SOURCE_FILE, __LINE__);
    }
}

void CXMLTagFilterBase::ReplaceXMLElement(IXMLDOMNode* oldNode, IXMLDOMNode* newNode,
                                          const std::wstring& context, int level) {
    try {
        CXMLUtilities::ReplaceXMLElement(oldNode, newNode);
        LogChange(level, L"CXMLTagFilterBase::ReplaceXMLElement",
                  L"Replaced element " + Quoted(xmlcom::NodeName(oldNode)) + L" with " +
                      Quoted(xmlcom::NodeName(newNode)) + L" from " + context);
    } catch (...) {
        LogFailure(DTM_SOURCE_FILE, __LINE__);
    }
}

// ---- FDT 1.2 ----

template <class Steps, class Next> void CXMLTagFilter_1_2::Filter(std::wstring& xml, Steps steps, Next next) {
    try {
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(xml, false, GetNullNamespaceManager());
        (this->*steps)(document);
        xml = fdtdoc::NodeXml(document);
    } catch (...) {
        LogFailure(DTM_SOURCE_FILE, __LINE__);
        return;
    }
    (m_next.*next)(xml);
}

void CXMLTagFilter_1_2::FilterParameterDocument(std::wstring& xml) {
    Filter(xml, &CXMLTagFilter_1_2::ParameterSteps, &CXMLTagFilter_1_2_1::FilterParameterDocument);
}

void CXMLTagFilter_1_2::FilterInformationDocument(std::wstring& xml) {
    Filter(xml, &CXMLTagFilter_1_2::InformationSteps, &CXMLTagFilter_1_2_1::FilterInformationDocument);
}

void CXMLTagFilter_1_2::FilterFunctionsDocument(std::wstring& xml) {
    Filter(xml, &CXMLTagFilter_1_2::FunctionsSteps, &CXMLTagFilter_1_2_1::FilterFunctionsDocument);
}

void CXMLTagFilter_1_2::KeepFirst(IXMLDOMNode* context, const std::wstring& query,
                                  const std::wstring& filterContext, int level) {
    const auto nodes = SelectNodes(context, query);
    for (size_t i = 1; i < nodes.size(); ++i)
        RemoveXMLElement(nodes[i], filterContext, level);
}

void CXMLTagFilter_1_2::ParameterSteps(IXMLDOMDocument2* document) {
    const std::wstring context = kParameterDocument;
    RemoveXMLAttribute(SelectSingleNode(document, L"//FDT"), L"fdt:modifiedInDevice", context,
                       LOG_LEVEL_INFO);
    FilterDeviceType(SelectSingleNode(document, L"//FDT/fdt:DtmDeviceType"));
    for (const auto& channel : SelectNodes(document, L"//fdt:ChannelInformation"))
        RemoveXMLElement(channel, context, LOG_LEVEL_INFO);
    KeepFirst(document, L"//DtmDevice/BusInformation", context, LOG_LEVEL_WARNING);
    for (const auto& bus : SelectNodes(document, L"//BusInformation")) {
        RemoveXMLAttribute(bus, L"fdt:busCategory", context, LOG_LEVEL_INFO);
        if (CComPtr<IXMLDOMNode> redundancy = SelectSingleNode(bus, L"fdt:BusRedundancy"))
            RemoveXMLElement(redundancy, context, LOG_LEVEL_INFO);
        KeepFirst(bus, L"(SlaveAddress|MasterSlaveBus|UserDefinedBus)", context, LOG_LEVEL_WARNING);
    }
    for (const wchar_t* query :
         {L"//fdt:SemanticInformation", L"(//fdt:LowerRawValue|//fdt:UpperRawValue)",
          L"(//fdt:LowerRange/fdt:StringData|//fdt:LowerRange/fdt:TimeData|//fdt:UpperRange/fdt:StringData|"
          L"//fdt:UpperRange/fdt:TimeData)"})
        for (const auto& node : SelectNodes(document, query))
            RemoveXMLElement(node, context, LOG_LEVEL_INFO);
}

void CXMLTagFilter_1_2::InformationSteps(IXMLDOMDocument2* document) {
    const std::wstring context = kInformationDocument;
    if (CComPtr<IXMLDOMNode> paths = SelectSingleNode(document, L"//DtmSchemaPaths"))
        RemoveXMLElement(paths, context, LOG_LEVEL_INFO);
    CComPtr<IXMLDOMNode> version = SelectSingleNode(document, L"//FDTVersion");
    RemoveXMLAttribute(version, L"release", context, LOG_LEVEL_INFO);
    RemoveXMLAttribute(version, L"build", context, LOG_LEVEL_INFO);
    for (const auto& deviceType : SelectNodes(document, L"//DtmDeviceTypes/fdt:DtmDeviceType"))
        FilterDeviceType(deviceType);
}

void CXMLTagFilter_1_2::FunctionsSteps(IXMLDOMDocument2* document) {
    const std::wstring context = kFunctionsDocument;
    RemoveXMLAttribute(SelectSingleNode(document, L"//FDT"), L"defaultFunctionId", context, LOG_LEVEL_INFO);
    for (const auto& list : SelectNodes(document, L"(//Functions|//StandardFunctions)"))
        RemoveXMLAttribute(list, L"moduleId", context, LOG_LEVEL_INFO);
    for (const auto& list : SelectNodes(document, L"//StandardFunctions"))
        if (IsStandardApplicationId(ApplicationIdOf(list)))
            TurnInto(list, L"Functions", false);
    for (const auto& function : SelectNodes(document, L"//StandardFunction"))
        if (IsStandardApplicationId(ApplicationIdOf(function)))
            TurnInto(function, L"Function", true);
    for (const auto& id : SelectNodes(document, L"//Function/appId:FDTApplicationIds/appId:ApplicationId"))
        if (IsStandardApplicationId(CXMLUtilities::GetNodeValue(id, L"@applicationId", false)))
            RemoveXMLElement(id, context, LOG_LEVEL_WARNING);
}

void CXMLTagFilter_1_2::TurnInto(IXMLDOMNode* element, const std::wstring& newName, bool renameFlags) {
    const std::wstring context = kFunctionsDocument;
    const std::wstring applicationId = ApplicationIdOf(element);
    CComPtr<IXMLDOMElement> copy = CXMLUtilities::CloneNode(element, newName);
    CXMLUtilities::SetAttributeValue(copy, L"", L"label", applicationId);
    RemoveXMLElement(SelectSingleNode(copy, L"./appId:ApplicationId"), context, LOG_LEVEL_WARNING);
    if (renameFlags) {
        for (const auto& [from, to] : {std::pair{L"printableStandardFunction", L"printable"},
                                       std::pair{L"resizableStandardFunction", L"resizable"}}) {
            if (!SelectSingleNode(copy, std::wstring(L"@") + from))
                continue;
            CXMLUtilities::SetAttributeValue(copy, L"", to,
                                             CXMLUtilities::GetAttributeValue(copy, L"", from, false));
            RemoveXMLAttribute(copy, from, context, LOG_LEVEL_WARNING);
        }
    }
    ReplaceXMLElement(element, copy, context, LOG_LEVEL_WARNING);
}

void CXMLTagFilter_1_2::FilterDeviceType(IXMLDOMNode* deviceType) {
    if (!deviceType)
        return;
    try {
        const std::wstring context = kDeviceType;
        RemoveXMLAttribute(deviceType, L"deviceTypeInformationPath", context, LOG_LEVEL_INFO);
        if (IsNewClassification(
                CXMLUtilities::GetAttributeValue(deviceType, L"", L"classificationId", false)))
            RemoveXMLAttribute(deviceType, L"classificationId", context, LOG_LEVEL_INFO);
        RemoveXMLAttribute(deviceType, L"dtmDevTypeID", context, LOG_LEVEL_INFO);
        RemoveXMLAttribute(deviceType, L"dtmDevTypeIDVersion", context, LOG_LEVEL_INFO);
        for (const auto& layer :
             SelectNodes(deviceType, L".//fdt:BusCategories/fdt:BusCategory/fdt:PhysicalLayer"))
            RemoveXMLElement(layer, context, LOG_LEVEL_INFO);

        const auto icons = SelectNodes(deviceType, L".//fdt:DeviceIcon");
        CComPtr<IXMLDOMNode> keep =
            SelectSingleNode(deviceType, L".//fdt:DeviceIcon[not(@deviceGraphicState)]");
        if (!keep && !icons.empty()) {
            keep = icons.front();
            RemoveXMLAttribute(keep, L"deviceGraphicState", context, LOG_LEVEL_INFO);
        }
        for (const auto& icon : icons)
            if (!icon.IsEqualObject(keep.p))
                RemoveXMLElement(icon, context, LOG_LEVEL_INFO);

        if (CComPtr<IXMLDOMNode> documents = SelectSingleNode(deviceType, L".//fdt:DtmDocuments"))
            RemoveXMLElement(documents, context, LOG_LEVEL_INFO);
        for (const auto& bitmap : SelectNodes(deviceType, L".//fdt:DeviceBitmap"))
            RemoveXMLElement(bitmap, context, LOG_LEVEL_INFO);
        for (const wchar_t* query : {L".//fdt:ClassificationIds", L".//fdt:DataSetFormats",
                                     L"(.//fdt:DeviceTypeVariants|.//fdt:DeviceTypeVariant)"})
            if (CComPtr<IXMLDOMNode> node = SelectSingleNode(deviceType, query))
                RemoveXMLElement(node, context, LOG_LEVEL_INFO);
    } catch (...) {
        LogFailure(DTM_SOURCE_FILE, __LINE__);
    }
}
