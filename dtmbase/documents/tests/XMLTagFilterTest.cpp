#include "dtmbase/documents/XMLTagFilter.h"

#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "common/tests/TestServices.h"
#include "dtmbase/documents/DocumentXml.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"

#include <gtest/gtest.h>

using doctest::Narrow;

namespace {

const std::wstring kFdt = L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";
const wchar_t kAttribute[] = L"3|CXMLTagFilterBase::RemoveXMLAttribute|";
const wchar_t kElement[] = L"3|CXMLTagFilterBase::RemoveXMLElement|";

// The text as this DOM writes it, so that fixtures compare whatever their quoting and spacing.
std::wstring Canonical(const std::wstring& xml) {
    return fdtdoc::NodeXml(GetXMLLoader().LoadFromString(xml, false, GetNullNamespaceManager()));
}

// "level|location|message" of every entry; the category must be the DTM's tag.
std::vector<std::wstring> Entries(CRecordingLogger& log) {
    std::vector<std::wstring> out;
    for (const LogEntry& entry : log.Entries()) {
        EXPECT_EQ(entry.category, L"PT-101") << Narrow(entry.message);
        // The location without its " (file:line)".
        const std::wstring location = entry.location.substr(0, entry.location.find(L" ("));
        out.push_back(std::to_wstring(entry.level) + L"|" + location + L"|" + entry.message);
    }
    return out;
}

std::wstring Attribute(const std::wstring& name, const std::wstring& node, const std::wstring& context,
                       const wchar_t* prefix = kAttribute) {
    return prefix + (L"Removed attribute \"" + name + L"\" from node \"" + node + L"\" in " + context);
}

std::wstring Element(const std::wstring& node, const std::wstring& context,
                     const wchar_t* prefix = kElement) {
    return prefix + (L"Removed element \"" + node + L"\" from " + context);
}

const wchar_t kWarnElement[] = L"2|CXMLTagFilterBase::RemoveXMLElement|";
const wchar_t kWarnAttribute[] = L"2|CXMLTagFilterBase::RemoveXMLAttribute|";

struct FilterCase {
    const char* name;
    std::wstring input;
    std::wstring expected;
    std::vector<std::wstring> log;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

using Filter = void (CXMLTagFilterBase::*)(std::wstring&);

void Check(Filter filter, const FilterCase& c) {
    doctest::CStatusDouble status;
    CXMLTagFilter_1_2 strict(&status);
    CRecordingLogger log;
    std::wstring text = c.input;
    (strict.*filter)(text);
    EXPECT_EQ(Canonical(text), Canonical(c.expected)) << c.name;
    const std::vector<std::wstring> entries = Entries(log);
    EXPECT_EQ(entries, c.log) << c.name;
}

const std::wstring kParameterModified = Attribute(L"fdt:modifiedInDevice", L"FDT", L"ParameterDocument");

std::wstring BusCategoryEntry(const std::wstring& bus = L"BusInformation") {
    return Attribute(L"fdt:busCategory", bus, L"ParameterDocument");
}

class ParameterFilter : public ::testing::TestWithParam<FilterCase> {};
TEST_P(ParameterFilter, Strips) {
    Check(&CXMLTagFilterBase::FilterParameterDocument, GetParam());
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterFilter,
    ::testing::Values(
        FilterCase{"modified_in_device",
                   L"<FDT " + kFdt + L" fdt:modifiedInDevice='1'><DtmDevice/></FDT>",
                   L"<FDT " + kFdt + L"><DtmDevice/></FDT>",
                   {kParameterModified}},
        FilterCase{"three_bus_informations",
                   L"<FDT " + kFdt +
                       L"><DtmDevice><BusInformation n='1'/><BusInformation n='2'/><BusInformation n='3'/>"
                       L"</DtmDevice></FDT>",
                   L"<FDT " + kFdt + L"><DtmDevice><BusInformation n='1'/></DtmDevice></FDT>",
                   {kParameterModified, Element(L"BusInformation", L"ParameterDocument", kWarnElement),
                    Element(L"BusInformation", L"ParameterDocument", kWarnElement), BusCategoryEntry()}},
        FilterCase{
            "bus_information_content",
            L"<FDT " + kFdt +
                L"><DtmDevice><BusInformation fdt:busCategory='x'><fdt:BusRedundancy/>"
                L"<SlaveAddress slaveAddress='1'/><UserDefinedBus/></BusInformation></DtmDevice></FDT>",
            L"<FDT " + kFdt +
                L"><DtmDevice><BusInformation><SlaveAddress slaveAddress='1'/></BusInformation></DtmDevice>"
                L"</FDT>",
            {kParameterModified, BusCategoryEntry(), Element(L"fdt:BusRedundancy", L"ParameterDocument"),
             Element(L"UserDefinedBus", L"ParameterDocument", kWarnElement)}},
        FilterCase{
            "variables",
            L"<FDT " + kFdt +
                L"><DtmDevice/><fdt:ChannelInformation/><V><fdt:SemanticInformation/><fdt:LowerRawValue/>"
                L"<fdt:UpperRawValue/><fdt:LowerRange><fdt:StringData/><fdt:NumberData/></fdt:LowerRange>"
                L"<fdt:UpperRange><fdt:TimeData/></fdt:UpperRange></V></FDT>",
            L"<FDT " + kFdt +
                L"><DtmDevice/><V><fdt:LowerRange><fdt:NumberData/></fdt:LowerRange><fdt:UpperRange/></V>"
                L"</FDT>",
            {kParameterModified, Element(L"fdt:ChannelInformation", L"ParameterDocument"),
             Element(L"fdt:SemanticInformation", L"ParameterDocument"),
             Element(L"fdt:LowerRawValue", L"ParameterDocument"),
             Element(L"fdt:UpperRawValue", L"ParameterDocument"),
             Element(L"fdt:StringData", L"ParameterDocument"),
             Element(L"fdt:TimeData", L"ParameterDocument")}},
        FilterCase{
            "device_type_inside",
            L"<FDT " + kFdt +
                L"><fdt:DtmDeviceType classificationId='universal' dtmDevTypeID='a'/><DtmDevice/></FDT>",
            L"<FDT " + kFdt + L"><fdt:DtmDeviceType/><DtmDevice/></FDT>",
            {kParameterModified,
             Attribute(L"deviceTypeInformationPath", L"fdt:DtmDeviceType", L"fdt:DtmDeviceType"),
             Attribute(L"classificationId", L"fdt:DtmDeviceType", L"fdt:DtmDeviceType"),
             Attribute(L"dtmDevTypeID", L"fdt:DtmDeviceType", L"fdt:DtmDeviceType"),
             Attribute(L"dtmDevTypeIDVersion", L"fdt:DtmDeviceType", L"fdt:DtmDeviceType")}}),
    [](const auto& info) { return std::string(info.param.name); });

class InformationFilter : public ::testing::TestWithParam<FilterCase> {};
TEST_P(InformationFilter, Strips) {
    Check(&CXMLTagFilterBase::FilterInformationDocument, GetParam());
}
const std::wstring kRelease = Attribute(L"release", L"FDTVersion", L"InformationDocument");
const std::wstring kBuild = Attribute(L"build", L"FDTVersion", L"InformationDocument");
std::vector<std::wstring> DeviceTypeAttributes() {
    std::vector<std::wstring> out;
    for (const wchar_t* name : {L"deviceTypeInformationPath", L"dtmDevTypeID", L"dtmDevTypeIDVersion"})
        out.push_back(Attribute(name, L"fdt:DtmDeviceType", L"fdt:DtmDeviceType"));
    return out;
}
std::vector<std::wstring> Joined(std::vector<std::wstring> a, const std::vector<std::wstring>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, InformationFilter,
    ::testing::Values(
        FilterCase{"version_and_schema_paths",
                   L"<FDT><DtmInfo><FDTVersion major='1' minor='2' release='1' build='0'/><DtmSchemaPaths>"
                   L"<DtmSchemaPath/></DtmSchemaPaths></DtmInfo></FDT>",
                   L"<FDT><DtmInfo><FDTVersion major='1' minor='2'/></DtmInfo></FDT>",
                   {Element(L"DtmSchemaPaths", L"InformationDocument"), kRelease, kBuild}},
        FilterCase{"missing_version_costs_one_error_per_attribute",
                   L"<FDT><DtmInfo/></FDT>",
                   L"<FDT><DtmInfo/></FDT>",
                   {L"1|CXMLUtilities::RemoveXMLAttribute|Invalid function argument",
                    L"1|CXMLUtilities::RemoveXMLAttribute|Invalid function argument"}},
        FilterCase{"icons_with_a_stateless_one",
                   L"<FDT " + kFdt +
                       L"><FDTVersion/><DtmDeviceTypes><fdt:DtmDeviceType classificationId='pressure'>"
                       L"<fdt:DeviceIcon deviceGraphicState='device' path='d'/><fdt:DeviceIcon path='s'/>"
                       L"<fdt:DeviceIcon deviceGraphicState='diagnosis' path='g'/></fdt:DtmDeviceType>"
                       L"</DtmDeviceTypes></FDT>",
                   L"<FDT " + kFdt +
                       L"><FDTVersion/><DtmDeviceTypes><fdt:DtmDeviceType classificationId='pressure'>"
                       L"<fdt:DeviceIcon path='s'/></fdt:DtmDeviceType></DtmDeviceTypes></FDT>",
                   Joined(Joined({kRelease, kBuild}, DeviceTypeAttributes()),
                          {Element(L"fdt:DeviceIcon", L"fdt:DtmDeviceType"),
                           Element(L"fdt:DeviceIcon", L"fdt:DtmDeviceType")})},
        FilterCase{
            "state_icons_and_1_2_1_content",
            L"<FDT " + kFdt +
                L"><FDTVersion/><DtmDeviceTypes><fdt:DtmDeviceType><fdt:BusCategories><fdt:BusCategory>"
                L"<fdt:PhysicalLayer/></fdt:BusCategory></fdt:BusCategories>"
                L"<fdt:DeviceIcon deviceGraphicState='device' path='d'/>"
                L"<fdt:DeviceIcon deviceGraphicState='diagnosis' path='g'/><fdt:DtmDocuments/>"
                L"<fdt:DeviceBitmap/><fdt:DeviceBitmap/><fdt:ClassificationIds/><fdt:DataSetFormats/>"
                L"<fdt:DeviceTypeVariants/></fdt:DtmDeviceType></DtmDeviceTypes></FDT>",
            L"<FDT " + kFdt +
                L"><FDTVersion/><DtmDeviceTypes><fdt:DtmDeviceType><fdt:BusCategories><fdt:BusCategory/>"
                L"</fdt:BusCategories><fdt:DeviceIcon path='d'/></fdt:DtmDeviceType></DtmDeviceTypes></FDT>",
            Joined(Joined({kRelease, kBuild}, DeviceTypeAttributes()),
                   {Element(L"fdt:PhysicalLayer", L"fdt:DtmDeviceType"),
                    Attribute(L"deviceGraphicState", L"fdt:DeviceIcon", L"fdt:DtmDeviceType"),
                    Element(L"fdt:DeviceIcon", L"fdt:DtmDeviceType"),
                    Element(L"fdt:DtmDocuments", L"fdt:DtmDeviceType"),
                    Element(L"fdt:DeviceBitmap", L"fdt:DtmDeviceType"),
                    Element(L"fdt:DeviceBitmap", L"fdt:DtmDeviceType"),
                    Element(L"fdt:ClassificationIds", L"fdt:DtmDeviceType"),
                    Element(L"fdt:DataSetFormats", L"fdt:DtmDeviceType"),
                    Element(L"fdt:DeviceTypeVariants", L"fdt:DtmDeviceType")})}),
    [](const auto& info) { return std::string(info.param.name); });

class FunctionsFilter : public ::testing::TestWithParam<FilterCase> {};
TEST_P(FunctionsFilter, Rewrites) {
    Check(&CXMLTagFilterBase::FilterFunctionsDocument, GetParam());
}
const std::wstring kAppId = L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml'";
const std::wstring kDefaultId = Attribute(L"defaultFunctionId", L"FDT", L"FunctionsDocument");
std::wstring ModuleId(const wchar_t* node) {
    return Attribute(L"moduleId", node, L"FunctionsDocument");
}
INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionsFilter,
    ::testing::Values(
        FilterCase{
            "calibration_becomes_a_function",
            L"<FDT " + kAppId +
                L" defaultFunctionId='3'><Functions moduleId='m'><StandardFunction functionId='4' "
                L"printableStandardFunction='1'><appId:ApplicationId applicationId='fdtCalibration'/>"
                L"<Status enabled='1'/></StandardFunction></Functions></FDT>",
            L"<FDT " + kAppId +
                L"><Functions><Function functionId='4' label='fdtCalibration' printable='1'>"
                L"<Status enabled='1'/></Function></Functions></FDT>",
            {kDefaultId, ModuleId(L"Functions"),
             Element(L"appId:ApplicationId", L"FunctionsDocument", kWarnElement),
             Attribute(L"printableStandardFunction", L"Function", L"FunctionsDocument", kWarnAttribute),
             L"2|CXMLTagFilterBase::ReplaceXMLElement|Replaced element \"StandardFunction\" with "
             L"\"Function\" from FunctionsDocument"}},
        FilterCase{"other_application_ids_stay",
                   L"<FDT " + kAppId +
                       L"><Functions><StandardFunction functionId='3' printableStandardFunction='1'>"
                       L"<appId:ApplicationId applicationId='fdtOnlineParameterize'/></StandardFunction>"
                       L"<StandardFunction functionId='5'/></Functions></FDT>",
                   L"<FDT " + kAppId +
                       L"><Functions><StandardFunction functionId='3' printableStandardFunction='1'>"
                       L"<appId:ApplicationId applicationId='fdtOnlineParameterize'/></StandardFunction>"
                       L"<StandardFunction functionId='5'/></Functions></FDT>",
                   {kDefaultId, ModuleId(L"Functions")}},
        FilterCase{
            "standard_functions_list_and_listed_ids",
            L"<FDT " + kAppId +
                L"><StandardFunctions><appId:ApplicationId applicationId='fdtIdentify'/>"
                L"<Function functionId='6'><appId:FDTApplicationIds>"
                L"<appId:ApplicationId applicationId='fdtMainOperation'/>"
                L"<appId:ApplicationId applicationId='fdtDiagnosis'/></appId:FDTApplicationIds></Function>"
                L"</StandardFunctions></FDT>",
            L"<FDT " + kAppId +
                L"><Functions label='fdtIdentify'><Function functionId='6'><appId:FDTApplicationIds>"
                L"<appId:ApplicationId applicationId='fdtDiagnosis'/></appId:FDTApplicationIds></Function>"
                L"</Functions></FDT>",
            {kDefaultId, ModuleId(L"StandardFunctions"),
             Element(L"appId:ApplicationId", L"FunctionsDocument", kWarnElement),
             L"2|CXMLTagFilterBase::ReplaceXMLElement|Replaced element \"StandardFunctions\" with "
             L"\"Functions\" from FunctionsDocument",
             Element(L"appId:ApplicationId", L"FunctionsDocument", kWarnElement)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XMLTagFilters, TextThatIsNoXMLComesBackWithOneError) {
    doctest::CStatusDouble status;
    CXMLTagFilter_1_2 strict(&status);
    for (Filter filter :
         {&CXMLTagFilterBase::FilterParameterDocument, &CXMLTagFilterBase::FilterInformationDocument,
          &CXMLTagFilterBase::FilterFunctionsDocument}) {
        CRecordingLogger log;
        std::wstring text = L"<FDT fdt:modifiedInDevice='1'";
        (strict.*filter)(text);
        EXPECT_EQ(text, L"<FDT fdt:modifiedInDevice='1'");
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, LOG_LEVEL_ERROR);
        EXPECT_EQ(log.Entries()[0].category, L"PT-101");
    }
}

TEST(XMLTagFilters, NewerFiltersChangeAndLogNothing) {
    doctest::CStatusDouble status;
    CXMLTagFilter_1_2_1 current(&status);
    CXMLTagFilterDummy dummy(&status);
    CRecordingLogger log;
    const std::wstring document = L"<FDT " + kFdt + L" fdt:modifiedInDevice='1'><DtmSchemaPaths/></FDT>";
    for (CXMLTagFilterBase* filter :
         {static_cast<CXMLTagFilterBase*>(&current), static_cast<CXMLTagFilterBase*>(&dummy)}) {
        for (Filter operation :
             {&CXMLTagFilterBase::FilterParameterDocument, &CXMLTagFilterBase::FilterInformationDocument,
              &CXMLTagFilterBase::FilterFunctionsDocument}) {
            std::wstring text = document;
            (filter->*operation)(text);
            EXPECT_EQ(text, document);
        }
    }
    EXPECT_TRUE(log.Entries().empty());
}

} // namespace
