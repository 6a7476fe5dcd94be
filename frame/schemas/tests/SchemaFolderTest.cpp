#include "frame/schemas/SchemaFolder.h"

#include "platform/com/Bstr.h"
#include "platform/base/Text.h"
#include "platform/com/Apartment.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace frameschemas;

namespace {

const std::wstring kHart = L"036D1498-387B-11D4-86E1-00E0987270B9";

class SchemaFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        std::wstring reason;
        m_cache[Flavour::Fdt12] = LoadSchemaCache(Flavour::Fdt12, &reason);
        ASSERT_TRUE(m_cache[Flavour::Fdt12]) << text::ToUtf8(reason);
        m_cache[Flavour::Fdt121] = LoadSchemaCache(Flavour::Fdt121, &reason);
        ASSERT_TRUE(m_cache[Flavour::Fdt121]) << text::ToUtf8(reason);
    }
    void TearDown() override {
        m_cache.clear();
        CoUninitialize();
    }
    // Empty when the text validates, else the reason.
    std::string Check(Flavour f, const std::wstring& text) {
        std::wstring reason;
        return LoadValidated(m_cache[f], text, &reason) ? "" : text::ToUtf8(reason.empty() ? L"?" : reason);
    }
    std::map<Flavour, CComPtr<IXMLDOMSchemaCollection>> m_cache;
};

std::wstring Replace(std::wstring text, const std::wstring& mark, const std::wstring& with) {
    const auto at = text.find(mark);
    if (at != std::wstring::npos)
        text.replace(at, mark.size(), with);
    return text;
}

// Removes every {MARK} left in a fixture; the standard functions' id falls back to an old one.
std::wstring Clean(std::wstring text) {
    text = Replace(text, L"{SAPP}", L"fdtDiagnosis");
    for (auto open = text.find(L'{'); open != std::wstring::npos; open = text.find(L'{'))
        text.erase(open, text.find(L'}', open) - open + 1);
    return text;
}

const std::wstring kDeviceType =
    L"<fdt:DtmDeviceType manufacturerId='54' deviceTypeId='13' subDeviceType='' classificationId='pressure' "
    L"deviceTypeInformation=''{DT}><fdt:VersionInformation name='PT' vendor='V' version='1.0' "
    L"date='2026-12-26'/>"
    L"<fdt:SupportedLanguages><fdt:LanguageId languageId='1031'/></fdt:SupportedLanguages>"
    L"<fdt:BusCategories><fdt:BusCategory busCategory='" +
    kHart +
    L"' busCategoryName='HART'><fdt:CommunicationTypeEntry communicationType='required'/>{PHYS}"
    L"</fdt:BusCategory></fdt:BusCategories><fdt:DeviceIcon path='pt.ico'{ICONSTATE}/>{ICON2}{DTITEMS}"
    L"</fdt:DtmDeviceType>";

const std::wstring kParameters =
    L"<?xml version='1.0' ?>\n<FDT xmlns='x-schema:DTMParameterSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'\n fdt:storageState='persistent' "
    L"fdt:dataSetState='default'{MOD}>" +
    kDeviceType +
    L"<DtmDevice fdt:tag='PT-101'><fdt:ChannelReferences><fdt:ChannelReference idref='c1'>{CHINFO}"
    L"</fdt:ChannelReference></fdt:ChannelReferences>"
    L"<BusInformation{BUSCAT}>{REDUNDANCY}<SlaveAddress slaveAddress='0' fdt:readAccess='1'/>{BUS2}"
    L"</BusInformation>{BUSINFO2}"
    L"<ExportedVariables><fdt:DtmVariables><fdt:DtmVariable name='pressureValue'><fdt:Value><fdt:Variant "
    L"dataType='float'><fdt:NumberData "
    L"number='1.5'/></fdt:Variant></fdt:Value><fdt:Unit><fdt:EnumeratorVariable>"
    L"<fdt:Variable><fdt:EnumeratorEntry index='1' "
    L"name='kPa'/></fdt:Variable></fdt:EnumeratorVariable></fdt:Unit>"
    L"<fdt:Ranges><fdt:Range>{RAW}<fdt:LowerRange><fdt:NumberData number='0'/>{LOWERTEXT}</fdt:LowerRange>"
    L"<fdt:UpperRange><fdt:NumberData number='10'/>{UPPERTIME}</fdt:UpperRange></fdt:Range></fdt:Ranges>{SEM}"
    L"<fdt:StatusInformation readAccess='1' writeAccess='0'><fdt:EnumeratorEntry index='0' name=''/>"
    L"</fdt:StatusInformation></fdt:DtmVariable><fdt:DtmVariable name='tag'><fdt:Value><fdt:Variant "
    L"dataType='packedAscii'><fdt:StringData string='PT-101'/></fdt:Variant></fdt:Value></fdt:DtmVariable>"
    L"</fdt:DtmVariables></ExportedVariables></DtmDevice></FDT>\n";

const std::wstring kInformation =
    L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo>"
    L"<fdt:VersionInformation name='{key}' vendor='V' version='1.0' date='2026-12-26'/>"
    L"<FDTVersion major='1' minor='2'{RELEASE}{BUILD}/>{PATHS}<DtmDeviceTypes>" +
    kDeviceType + L"</DtmDeviceTypes></DtmInfo></FDT>";

const std::wstring kFunctions =
    L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml' {DEFAULT}>\t<Functions label='---' fdt:name='' "
    L"help=''"
    L"{MODULE}><Function fdt:name='10' help='' printable='0' label='About' hasGUI='1' resizable='1' "
    L"functionId='10'><Status toggle='0' checked='0' hidden='0' enabled='1' "
    L"separator='0'/>{FUNCAPP}</Function>"
    L"<StandardFunction fdt:name='3' help='' printableStandardFunction='1' functionId='3'><Status toggle='0' "
    L"checked='0' hidden='0' enabled='0' separator='0'/><appId:ApplicationId "
    L"applicationId='fdtOnlineParameterize'/>"
    L"</StandardFunction>{STDAPP}<StandardFunctions label='S' fdt:name='' help=''{SMODULE}>"
    L"<appId:ApplicationId applicationId='{SAPP}'/></StandardFunctions>\t</Functions></FDT>";

} // namespace

// Each item that the FDT 1.2 schemas lack: refused under 1.2, taken under 1.2.1, and the same
// document without it is taken by both.
TEST_F(SchemaFolderTest, ItemsNewerThanFdt12FailOnlyUnderFdt12) {
    struct Case {
        const wchar_t* name;
        const std::wstring* fixture;
        const wchar_t* mark;
        std::wstring item;
    };
    const Case cases[] = {
        {L"modifiedInDevice", &kParameters, L"{MOD}", L" fdt:modifiedInDevice='1'"},
        {L"deviceTypeInformationPath", &kParameters, L"{DT}", L" deviceTypeInformationPath='dt.xml'"},
        {L"dtmDevTypeID", &kParameters, L"{DT}", L" dtmDevTypeID='PT'"},
        {L"dtmDevTypeIDVersion", &kParameters, L"{DT}", L" dtmDevTypeIDVersion='1'"},
        {L"PhysicalLayer", &kParameters, L"{PHYS}", L"<fdt:PhysicalLayer/>"},
        {L"icon with state", &kParameters, L"{ICONSTATE}", L" deviceGraphicState='device'"},
        {L"second icon", &kParameters, L"{ICON2}", L"<fdt:DeviceIcon path='b.ico'/>"},
        {L"DtmDocuments", &kParameters, L"{DTITEMS}",
         L"<fdt:DtmDocuments><fdt:DtmDocument label='M' documentClassification='manual'>"
         L"<fdt:DocumentFile file='m.pdf'/></fdt:DtmDocument></fdt:DtmDocuments>"},
        {L"DeviceBitmap", &kParameters, L"{DTITEMS}",
         L"<fdt:DeviceBitmap deviceGraphicState='' path='b.bmp'/>"},
        {L"ClassificationIds", &kParameters, L"{DTITEMS}", L"<fdt:ClassificationIds/>"},
        {L"DataSetFormats", &kParameters, L"{DTITEMS}",
         L"<fdt:DataSetFormats><fdt:Current dataSetID='1'/><fdt:Supported dataSetID='1' "
         L"levelOfSupport='full' "
         L"description=''/></fdt:DataSetFormats>"},
        {L"DeviceTypeVariants", &kParameters, L"{DTITEMS}", L"<fdt:DeviceTypeVariants/>"},
        {L"DeviceTypeVariant", &kParameters, L"{DTITEMS}", L"<fdt:DeviceTypeVariant/>"},
        {L"ChannelInformation", &kParameters, L"{CHINFO}",
         L"<fdt:ChannelInformation><fdt:ChannelModes><fdt:ChannelMode channelMode='communication'/>"
         L"</fdt:ChannelModes></fdt:ChannelInformation>"},
        {L"second BusInformation", &kParameters, L"{BUSINFO2}",
         L"<BusInformation><SlaveAddress slaveAddress='1'/></BusInformation>"},
        {L"busCategory", &kParameters, L"{BUSCAT}", L" fdt:busCategory='" + kHart + L"'"},
        {L"BusRedundancy", &kParameters, L"{REDUNDANCY}", L"<fdt:BusRedundancy/>"},
        {L"second bus", &kParameters, L"{BUS2}", L"<UserDefinedBus/>"},
        {L"SemanticInformation", &kParameters, L"{SEM}", L"<fdt:SemanticInformation/>"},
        {L"LowerRawValue", &kParameters, L"{RAW}", L"<fdt:LowerRawValue/>"},
        {L"UpperRawValue", &kParameters, L"{RAW}", L"<fdt:UpperRawValue/>"},
        {L"range as string", &kParameters, L"{LOWERTEXT}", L"<fdt:StringData string='low'/>"},
        {L"range as time", &kParameters, L"{UPPERTIME}", L"<fdt:TimeData time='12:00'/>"},
        {L"DtmSchemaPaths", &kInformation, L"{PATHS}",
         L"<DtmSchemaPaths><DtmSchemaPath fdt:busCategory='" + kHart + L"' fdt:path='x'/></DtmSchemaPaths>"},
        {L"release", &kInformation, L"{RELEASE}", L" release='1'"},
        {L"build", &kInformation, L"{BUILD}", L" build='0'"},
        {L"information device type", &kInformation, L"{DT}", L" dtmDevTypeID='PT'"},
        {L"defaultFunctionId", &kFunctions, L"{DEFAULT}", L"defaultFunctionId='10'"},
        {L"Functions moduleId", &kFunctions, L"{MODULE}", L" moduleId='m'"},
        {L"StandardFunctions moduleId", &kFunctions, L"{SMODULE}", L" moduleId='m'"},
        {L"standard id on StandardFunctions", &kFunctions, L"{SAPP}", L"fdtIdentify"},
        {L"standard id on StandardFunction", &kFunctions, L"{STDAPP}",
         L"<StandardFunction fdt:name='4' help='' printableStandardFunction='1' functionId='4'>"
         L"<appId:ApplicationId applicationId='fdtCalibration'/></StandardFunction>"},
        {L"standard id on Function", &kFunctions, L"{FUNCAPP}",
         L"<appId:FDTApplicationIds><appId:ApplicationId "
         L"applicationId='fdtMainOperation'/></appId:FDTApplicationIds>"},
    };
    for (const Case& c : cases) {
        const std::string name = text::ToUtf8(c.name);
        std::wstring with = Clean(Replace(*c.fixture, c.mark, c.item));
        std::wstring without = Clean(*c.fixture);
        EXPECT_EQ(Check(Flavour::Fdt121, with), "") << name;
        EXPECT_NE(Check(Flavour::Fdt12, with), "") << name;
        EXPECT_EQ(Check(Flavour::Fdt12, without), "") << name;
        EXPECT_EQ(Check(Flavour::Fdt121, without), "") << name;
    }
}

// Documents after the templates the DTM and the frame write; none carries an item newer than 1.2.
TEST_F(SchemaFolderTest, TemplatesValidateUnderBothFlavours) {
    const std::wstring hart =
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";
    const std::wstring ref = L"communicationReference='0C5E4D51-9E0B-4B39-9B5D-3A4F2C9D1E7A'";
    const std::pair<const char*, std::wstring> cases[] = {
        {"connect request", L"<?xml version='1.0'?>\t\t" + hart +
                                L"\t\t<ConnectRequest fdt:tag='PT-101' >\t\t<ShortAddress shortAddress='0' />"
                                L"\t\t</ConnectRequest>\t\t</FDT>"},
        {"disconnect request", hart + L"<DisconnectRequest " + ref + L" /></FDT>"},
        {"exchange request", hart + L"<DataExchangeRequest commandNumber='0' " + ref +
                                 L" ><fdt:CommunicationData byteArray='0102'/></DataExchangeRequest></FDT>"},
        {"exchange without data", hart + L"<DataExchangeRequest commandNumber='13' " + ref + L"/></FDT>"},
        {"abort", L"<?xml version='1.0' ?>" + hart + L"<Abort " + ref + L" /></FDT>"},
        {"connect response", hart + L"<ConnectResponse " + ref + L"/></FDT>"},
        {"exchange response", hart + L"<DataExchangeResponse commandNumber='0' " + ref +
                                  L"><fdt:CommunicationData byteArray='FE360D'/><Status deviceStatus='64'>"
                                  L"<CommandResponse value='0'/></Status></DataExchangeResponse></FDT>"},
        {"exchange status", hart + L"<DataExchangeResponse commandNumber='1' " + ref +
                                L"><Status deviceStatus='0'><CommunicationStatus value='130'/></Status>"
                                L"</DataExchangeResponse></FDT>"},
        {"communication error",
         hart + L"<fdt:CommunicationError communicationError='noConnection' tag=''/></FDT>"},
        {"protocols",
         L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
         L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories><fdt:BusCategory "
         L"busCategory='" +
             kHart +
             L"' busCategoryName='HART'><fdt:CommunicationTypeEntry communicationType='supported'/>"
             L"</fdt:BusCategory></fdt:BusCategories></FDT>"},
        {"error document", L"<FDT><CommunicationError xmlns='x-schema:FDTDataTypesSchema.xml' "
                           L"communicationError='abort' tag='PT-101'/></FDT>"},
        {"function call",
         L"<?xml version='1.0'?>\t\t <FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
         L"xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
         L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' >\t\t <FDTFunctionCall func:functionId='3' "
         L"ops:operationPhase='notSupported' ><appId:ApplicationId applicationId='fdtOnlineParameterize'/>"
         L"</FDTFunctionCall>\t\t </FDT>"},
        {"operation phase",
         L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='engineering'/>"},
        {"user information", L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation "
                             L"userLevel='planningEngineer' administrator='1' oemService='0'/></FDT>"},
        {"documentation",
         L"<?xml version='1.0'?>\t\t<FDT xmlns='x-schema:DTMDocumentationSchema.xml' "
         L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
         L"title='T'>\t\t<fdt:VersionInformation name='' vendor='' version='' date=''/>\t\t"
         L"<DocumentVariables fdt:name='root'><DocumentVariables fdt:name='sub'/><DocumentVariable "
         L"fdt:name='p' fdt:display='1.5' fdt:statusFlag='invalid'><fdt:Unit><fdt:EnumeratorVariable>"
         L"<fdt:Variable><fdt:EnumeratorEntry index='1' name='kPa'/></fdt:Variable>"
         L"</fdt:EnumeratorVariable></fdt:Unit><fdt:Ranges><fdt:Range><fdt:LowerRange><fdt:NumberData "
         L"number='0'/></fdt:LowerRange><fdt:UpperRange><fdt:NumberData number='1'/></fdt:UpperRange>"
         L"</fdt:Range></fdt:Ranges></DocumentVariable></DocumentVariables>\t\t</FDT>"},
        {"device list", L"<FDT xmlns='x-schema:DTMDeviceListSchema.xml'><DeviceList><Device address='1'/>"
                        L"</DeviceList></FDT>"},
        {"channel parameters",
         L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTBasicChannelParameterSchema.xml' "
         L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\t<FDTChannelType>\t\t"
         L"<fdt:VersionInformation name=''/></FDTChannelType>\t<FDTBasicChannel "
         L"fdt:tag='CHANNEL_TAG' fdt:id='CHANNEL_ID'/></FDT>"},
        {"fail-safe data", L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTFailSafeDataSchema.xml' "
                           L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>"},
        {"parameter template",
         L"<?xml version='1.0' ?>\n<FDT xmlns='x-schema:DTMParameterSchema.xml' "
         L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'\n fdt:storageState='persistent' "
         L"fdt:dataSetState='default' >\n<fdt:DtmDeviceType>\n</fdt:DtmDeviceType>\n<DtmDevice "
         L"fdt:tag=''>\n</DtmDevice>\n</FDT>\n"},
        {"functions template",
         L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
         L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml' >\t<Functions label='---' fdt:name='' "
         L"help=''>\t</Functions></FDT>"},
    };
    for (const auto& [name, text] : cases) {
        EXPECT_EQ(Check(Flavour::Fdt121, text), "") << name;
        EXPECT_EQ(Check(Flavour::Fdt12, text), "") << name;
    }
}

TEST_F(SchemaFolderTest, HartCommunicationDiffersInVersionDefaultAndSystemTag) {
    const std::wstring request =
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<ConnectRequest fdt:tag='tag'{SYS}><ShortAddress shortAddress='1'/></ConnectRequest></FDT>";
    const auto version = [&](Flavour f) {
        CComPtr<IXMLDOMDocument2> doc = LoadValidated(m_cache[f], Clean(request));
        if (!doc)
            return std::wstring(L"not loaded");
        CComPtr<IXMLDOMElement> root;
        doc->get_documentElement(&root);
        CComVariant value;
        root->getAttribute(CComBSTR(L"schemaVersion"), &value);
        return value.vt == VT_BSTR ? std::wstring(value.bstrVal) : std::wstring(L"none");
    };
    EXPECT_EQ(version(Flavour::Fdt121), L"1.21");
    EXPECT_EQ(version(Flavour::Fdt12), L"none");
    const std::wstring withTag = Clean(Replace(request, L"{SYS}", L" fdt:systemTag='sys'"));
    EXPECT_EQ(Check(Flavour::Fdt121, withTag), "");
    EXPECT_NE(Check(Flavour::Fdt12, withTag), "");
}

// Every load answers a collection of its own: what one holder changes, no other load sees.
TEST_F(SchemaFolderTest, EachLoadIsACollectionOfItsOwn) {
    const CComBSTR hart(L"x-schema:FDTHARTCommunicationSchema.xml");
    CComPtr<IXMLDOMSchemaCollection> mine = LoadSchemaCache(Flavour::Fdt121);
    ASSERT_TRUE(mine);
    long files = 0;
    ASSERT_EQ(mine->get_length(&files), S_OK);
    ASSERT_EQ(mine->remove(hart), S_OK);
    CComPtr<IXMLDOMSchemaCollection> next = LoadSchemaCache(Flavour::Fdt121);
    ASSERT_TRUE(next);
    long held = 0;
    ASSERT_EQ(next->get_length(&held), S_OK);
    EXPECT_EQ(held, files);
    CComPtr<IXMLDOMNode> schema;
    EXPECT_EQ(next->get(hart, &schema), S_OK);
    EXPECT_TRUE(schema);
}
