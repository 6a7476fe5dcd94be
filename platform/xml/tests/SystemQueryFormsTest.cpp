// The query and document forms that the DTM's own code runs against the DOM, on documents shaped
// like the ones it exchanges with the frame: a default "x-schema:" namespace with "fdt:" (and other)
// prefixed elements and attributes, plus the DTM's own unqualified files.
#include "platform/xml/tests/XmlTestSupport.h"

#include <string>
#include <vector>

using namespace xmltest;
using Names = std::vector<std::wstring>;

namespace {

const wchar_t* kFdtNs = L"x-schema:FDTDataTypesSchema.xml";

// The five prefixes that the common FDT namespace manager hands to loaded documents.
const wchar_t* kCommonPrefixes = L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
                                 L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
                                 L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
                                 L"xmlns:func='x-schema:DTMFunctionsSchema.xml' "
                                 L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' ";

// DTM information with device types, in the default namespace of its schema.
const wchar_t* kInfo =
    L"<?xml version='1.0'?>"
    L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml'>"
    L"<DtmInfo><fdt:VersionInformation name='Dtm' vendor='V' version='1.0' date='2008-04-03'/>"
    L"<FDTVersion major='1' minor='2' release='0' build='7'/>"
    L"<DtmDeviceTypes>"
    L"<fdt:DtmDeviceType fdt:name='first'>"
    L"<fdt:VersionInformation name='Dev1'/>"
    L"<fdt:DeviceIcon fdt:path='i0'/><fdt:DeviceIcon deviceGraphicState='on' fdt:path='i1'/>"
    L"<fdt:DtmDocuments>"
    L"<fdt:DtmDocument documentClassification='manual' fdt:path='m'/>"
    L"<fdt:DtmDocument documentClassification='manual' documentLanguageId='1031' fdt:path='md'/>"
    L"</fdt:DtmDocuments>"
    L"<fdt:BusCategories>"
    L"<fdt:BusCategory busCategory='HART'><fdt:CommunicationTypeEntry communicationType='supported'/>"
    L"</fdt:BusCategory>"
    L"<fdt:BusCategory busCategory='P2'><fdt:CommunicationTypeEntry communicationType='required'/>"
    L"</fdt:BusCategory>"
    L"<fdt:BusCategory busCategory='P3'/>"
    L"</fdt:BusCategories>"
    L"<fdt:DataSetFormats><fdt:Current fdt:name='1'/></fdt:DataSetFormats>"
    L"<fdt:DeviceTypeVariants><fdt:DeviceTypeVariant fdt:name='v'/></fdt:DeviceTypeVariants>"
    L"<fdt:SupportedLanguages><fdt:LanguageId languageId='1033'/><fdt:LanguageId languageId='1031'/>"
    L"</fdt:SupportedLanguages>"
    L"</fdt:DtmDeviceType>"
    L"<fdt:DtmDeviceType fdt:name='second'><fdt:VersionInformation name='Dev2'/></fdt:DtmDeviceType>"
    L"</DtmDeviceTypes>"
    L"<Functions><Function><appId:FDTApplicationIds><appId:ApplicationId id='a1'/>"
    L"</appId:FDTApplicationIds></Function></Functions>"
    L"</DtmInfo></FDT>";

// HART channel parameters and communication answers.
const wchar_t* kChannel =
    L"<FDT xmlns='x-schema:FDTHARTChannelParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<FDTChannelType><fdt:VersionInformation name='Ch' date='2008-04-03'/></FDTChannelType>"
    L"<FDTChannel fdt:tag='PV' fdt:id='c1' protectedByChannelAssignment='0' fdt:dataType='float' "
    L"byteLength='4' fdt:signalType='input'>"
    L"<ReadCommand commandNumber='1'><Request/><Reply/><ResponseCodes/></ReadCommand>"
    L"<WriteCommand commandNumber='2'><Request/></WriteCommand>"
    L"<fdt:LowerRawValue/><fdt:UpperRawValue/>"
    L"<fdt:ChannelReference idref='r1'/><fdt:ChannelReference idref='r2'/>"
    L"</FDTChannel>"
    L"<DataExchangeResponse xmlns:fftypes='x-schema:FFTypes.xml' fftypes:communicationReference='ref7' "
    L"byteArray='0A0B'><fdt:CommunicationError/></DataExchangeResponse>"
    L"<Status deviceStatus='16'><CommandResponse value='0'/><CommunicationStatus value='2'/></Status>"
    L"</FDT>";

// A function call with its own prefixes for the function attributes.
const wchar_t* kFunctionCall =
    L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml' "
    L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml'>"
    L"<FDTFunctionCall func:functionId='42' ops:operationPhase='engineering'/></FDT>";

// The DTM's own unqualified files: branding with an embedded FDT document, layouts, settings.
const wchar_t* kBranding =
    L"<DTMBrandingData><CompanyLogo>logo.bmp</CompanyLogo>"
    L"<SupportedDeviceTypes>"
    L"<DeviceType name='PT-1'><DevicePicture>p.bmp</DevicePicture>"
    L"<DTMDeviceIdentInfoXML protocolId='HART'>"
    L"<FDT xmlns='x-schema:DTMIdentSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DeviceTypeInfoXML><fdt:DtmDeviceType fdt:name='ident'/></DeviceTypeInfoXML></FDT>"
    L"</DTMDeviceIdentInfoXML></DeviceType>"
    L"<DeviceType name=\"it's\"/>"
    L"</SupportedDeviceTypes>"
    L"<languages><language lcid='1033' code='en'/></languages>"
    L"<add key='Logger' value='x'/><add key='CyclicParameterReading' value='500'/>"
    L"</DTMBrandingData>";

const wchar_t* kLayout =
    L"<UILayoutDescription progId='Calderis.Ctrl'>"
    L"<NavigationArea hide='0'><Entry label='E1' assignedApplicationViewId='10'/></NavigationArea>"
    L"<ApplicationArea enableIconTooltip='1'>"
    L"<GenericView viewId='10' label='V'>"
    L"<ControlData tag='5' refreshing='1' parameterID='5' functionId='3'>"
    L"<Location x='1' y='2'/><Status enabled='1' checked='0'/>"
    L"<Validator/></ControlData>"
    L"<ControlData tag='6' editFormat='%f'><Validator/></ControlData>"
    L"</GenericView></ApplicationArea>"
    L"<WendrakeParams><Parameter parameterID='7'/></WendrakeParams>"
    L"</UILayoutDescription>";

struct QueryCase {
    const wchar_t* document;
    const wchar_t* selectionNamespaces; // null: none set
    const wchar_t* context;             // null: the document itself
    const wchar_t* query;
    Names expected;
};

std::string Narrow(const std::wstring& w) {
    return std::string(w.begin(), w.end());
}

} // namespace

TEST(SystemQueryForms, EachFormSelectsWhatTheSystemExpects) {
    const wchar_t* none = nullptr;
    const QueryCase cases[] = {
        // Absolute paths through a default namespace, ending at prefixed elements and attributes.
        {kInfo, none, none, L"/FDT/DtmInfo", {L"DtmInfo"}},
        {kChannel, none, none, L"/FDT/FDTChannel/@fdt:tag", {L"@fdt:tag=PV"}},
        {kChannel, none, none, L"/FDT/FDTChannelType/fdt:VersionInformation/@name", {L"@name=Ch"}},
        {kChannel, none, none, L"/FDT/*/@fdt:id", {L"@fdt:id=c1"}},
        {kChannel, none, none, L"/FDT/FDTChannel/ReadCommand", {L"ReadCommand"}},
        {kBranding,
         none,
         none,
         L"/DTMBrandingData/SupportedDeviceTypes/DeviceType[@name='PT-1']/DTMDeviceIdentInfoXML"
         L"[@protocolId='HART']/FDT",
         {L"FDT"}},
        // Descendants: unprefixed names in a default namespace, also while other prefixes are bound.
        {kInfo, none, none, L"//FDTVersion/@major", {L"@major=1"}},
        {kInfo, kCommonPrefixes, none, L"//DtmDeviceTypes", {L"DtmDeviceTypes"}},
        {kInfo, kCommonPrefixes, none, L"//DtmInfo/fdt:VersionInformation/@name", {L"@name=Dtm"}},
        // A bound prefix matches by URI, also an element that the document writes unprefixed.
        {kInfo, kCommonPrefixes, none, L"//dtmInfo:FDTVersion/@build", {L"@build=7"}},
        {kInfo,
         kCommonPrefixes,
         none,
         L"//Function/appId:FDTApplicationIds/appId:ApplicationId/@id",
         {L"@id=a1"}},
        {kFunctionCall,
         L"xmlns:func='x-schema:DTMFunctionsSchema.xml'",
         none,
         L"//@func:functionId",
         {L"@func:functionId=42"}},
        // Prefixes written in the document and not bound.
        {kChannel, none, none, L"//fdt:CommunicationError", {L"fdt:CommunicationError"}},
        {kChannel,
         none,
         none,
         L"//@fftypes:communicationReference",
         {L"@fftypes:communicationReference=ref7"}},
        {kChannel, none, none, L"//@byteArray", {L"@byteArray=0A0B"}},
        {kInfo,
         kCommonPrefixes,
         none,
         L"//fdt:DtmDeviceType/fdt:BusCategories/fdt:BusCategory/@busCategory",
         {L"@busCategory=HART", L"@busCategory=P2", L"@busCategory=P3"}},
        {kInfo,
         kCommonPrefixes,
         none,
         L"//DtmDeviceTypes/fdt:DtmDeviceType[1]/@fdt:name",
         {L"@fdt:name=second"}},
        {kChannel, none, none, L"//fdt:ChannelReference[@idref='r2']/@idref", {L"@idref=r2"}},
        {kInfo,
         none,
         none,
         L"//fdt:SupportedLanguages/fdt:LanguageId[@languageId='1031']/@languageId",
         {L"@languageId=1031"}},
        {kChannel, none, none, L"//Status/*/@value", {L"@value=0", L"@value=2"}},
        {kChannel, none, none, L"//Status/@deviceStatus", {L"@deviceStatus=16"}},
        {kFunctionCall, none, none, L"//@*", {L"@func:functionId=42", L"@ops:operationPhase=engineering"}},
        // Unions in parentheses, absolute and relative.
        {kChannel,
         none,
         none,
         L"(//fdt:LowerRawValue|//fdt:UpperRawValue)",
         {L"fdt:LowerRawValue", L"fdt:UpperRawValue"}},
        {kInfo,
         none,
         L"//fdt:DtmDeviceType",
         L"(.//fdt:DeviceTypeVariants|.//fdt:DeviceTypeVariant)",
         {L"fdt:DeviceTypeVariants", L"fdt:DeviceTypeVariant"}},
        {kInfo, none, none, L"(//Functions|//StandardFunctions)", {L"Functions"}},
        // Relative queries below a selected element, with the predicates the builders use.
        {kInfo, kCommonPrefixes, L"//fdt:DtmDeviceType", L"fdt:VersionInformation/@name", {L"@name=Dev1"}},
        {kInfo,
         kCommonPrefixes,
         L"//fdt:DtmDeviceType",
         L"./fdt:VersionInformation",
         {L"fdt:VersionInformation"}},
        {kInfo, kCommonPrefixes, L"//fdt:DtmDeviceType", L"@fdt:name", {L"@fdt:name=first"}},
        {kInfo,
         kCommonPrefixes,
         L"//fdt:DtmDeviceType",
         L".//fdt:DeviceIcon[not(@deviceGraphicState)]/@fdt:path",
         {L"@fdt:path=i0"}},
        {kInfo,
         kCommonPrefixes,
         L"//fdt:DtmDeviceType",
         L".//fdt:DtmDocument[@documentLanguageId]/@fdt:path",
         {L"@fdt:path=md"}},
        {kInfo,
         kCommonPrefixes,
         L"//fdt:DtmDeviceType",
         L".//fdt:DtmDocument[@documentClassification='manual' and @documentLanguageId='1031']/@fdt:path",
         {L"@fdt:path=md"}},
        {kInfo,
         kCommonPrefixes,
         L"//fdt:DtmDeviceType",
         L".//fdt:BusCategory[fdt:CommunicationTypeEntry/@communicationType='required']/@busCategory",
         {L"@busCategory=P2"}},
        {kInfo,
         kCommonPrefixes,
         L"//fdt:DtmDeviceType",
         L".//fdt:BusCategory[not(fdt:CommunicationTypeEntry)]",
         {L"fdt:BusCategory"}},
        {kInfo,
         kCommonPrefixes,
         L"//fdt:DtmDeviceType",
         L".//fdt:DataSetFormats/fdt:Current/@fdt:name",
         {L"@fdt:name=1"}},
        {kBranding,
         none,
         L"/DTMBrandingData/SupportedDeviceTypes/DeviceType/DTMDeviceIdentInfoXML/FDT",
         L"./DeviceTypeInfoXML/fdt:DtmDeviceType/@fdt:name",
         {L"@fdt:name=ident"}},
        {kBranding, none, none, L"//languages/language[@lcid='1033']/@code", {L"@code=en"}},
        {kBranding, none, none, L"//add[@key='CyclicParameterReading']/@value", {L"@value=500"}},
        {kBranding, none, none, L"//DeviceType[@name=\"it's\"]/@name", {L"@name=it's"}},
        {kBranding,
         none,
         L"/DTMBrandingData/languages/language",
         L"../../add[@key='Logger']/@value",
         {L"@value=x"}},
        // The user-interface layouts.
        {kLayout, none, none, L"UILayoutDescription/NavigationArea/@hide", {L"@hide=0"}},
        {kLayout, none, none, L"//UILayoutDescription[@progId='Calderis.Ctrl']", {L"UILayoutDescription"}},
        {kLayout, none, none, L"//UILayoutDescription[not(@progId)]", {}},
        {kLayout,
         none,
         none,
         L"//UILayoutDescription/ApplicationArea/GenericView[@viewId='10']/@label",
         {L"@label=V"}},
        {kLayout, none, none, L"//*[@refreshing='1']/@parameterID", {L"@parameterID=5"}},
        {kLayout, none, none, L"//*[@functionId='3']", {L"ControlData"}},
        {kLayout, none, none, L"//WendrakeParams/Parameter[@parameterID=\"7\"]", {L"Parameter"}},
        {kLayout, none, L"//NavigationArea", L"./*/@label", {L"@label=E1"}},
        {kLayout, none, L"//ControlData", L".//Location/@x", {L"@x=1"}},
        {kLayout, none, L"//ControlData", L"Status/@checked", {L"@checked=0"}},
        {kLayout, none, L"//ControlData[@tag='6']/Validator", L"../@editFormat", {L"@editFormat=%f"}},
        {kLayout, none, L"//ControlData", L".", {L"ControlData"}},
        // "//" from an inner node searches its whole document.
        {kLayout, none, L"//ControlData", L"//ApplicationArea/@enableIconTooltip", {L"@enableIconTooltip=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.query));
        auto doc = Load(c.document);
        if (c.selectionNamespaces) {
            ASSERT_EQ(doc->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(c.selectionNamespaces)),
                      S_OK);
        }
        CComPtr<IXMLDOMNode> context = doc.p;
        if (c.context) {
            context = SelectOne(doc, c.context);
            ASSERT_TRUE(context) << Narrow(c.context);
        }
        EXPECT_EQ(Select(context, c.query), c.expected);
    }
}

TEST(SystemQueryForms, ParentOfASelectedAttributeIsItsOwnerElement) {
    auto doc = Load(kLayout);
    CComPtr<IXMLDOMNode> view = SelectOne(doc, L"//GenericView");
    CComPtr<IXMLDOMNodeList> tags;
    ASSERT_EQ(view->selectNodes(CComBSTR(L".//@tag"), &tags), S_OK);
    long n = 0;
    tags->get_length(&n);
    ASSERT_EQ(n, 2);
    CComPtr<IXMLDOMNode> tag;
    tags->get_item(1, &tag);
    EXPECT_EQ(Select(tag, L".."), Names{L"ControlData"});
    EXPECT_EQ(Select(tag, L"../@editFormat"), Names{L"@editFormat=%f"});
}

// Nodes the system creates in namespaced documents: they must be found by the same queries as
// loaded ones and serialise into text that loads back to the same tree.
TEST(SystemQueryForms, CreatedNamespacedNodesAreQueriedAndSerialisedLikeLoadedOnes) {
    auto doc = Load(kChannel);
    CComPtr<IXMLDOMNode> channel = SelectOne(doc, L"/FDT/FDTChannel");
    ASSERT_TRUE(channel);

    CComPtr<IXMLDOMNode> ref;
    ASSERT_EQ(doc->createNode(CComVariant(static_cast<int>(NODE_ELEMENT)), CComBSTR(L"fdt:ChannelReference"),
                              CComBSTR(kFdtNs), &ref),
              S_OK);
    CComQIPtr<IXMLDOMElement> refElement(ref);
    ASSERT_EQ(refElement->setAttribute(CComBSTR(L"idref"), CComVariant(L"r3")), S_OK);
    CComPtr<IXMLDOMNode> out;
    ASSERT_EQ(channel->appendChild(ref, &out), S_OK);
    // The type may be given as its name, and the namespace of the document element.
    CComPtr<IXMLDOMNode> entry;
    ASSERT_EQ(doc->createNode(CComVariant(L"element"), CComBSTR(L"WriteCommand"),
                              CComBSTR(L"x-schema:FDTHARTChannelParameterSchema.xml"), &entry),
              S_OK);
    out.Release();
    ASSERT_EQ(channel->appendChild(entry, &out), S_OK);
    // A prefixed attribute set by qualified name takes the namespace its prefix has in scope.
    CComQIPtr<IXMLDOMElement> channelElement(channel);
    ASSERT_EQ(channelElement->setAttribute(CComBSTR(L"fdt:busCategory"), CComVariant(L"HART")), S_OK);

    EXPECT_EQ(Select(doc, L"//fdt:ChannelReference/@idref"),
              (Names{L"@idref=r1", L"@idref=r2", L"@idref=r3"}));
    EXPECT_EQ(Select(doc, L"/FDT/FDTChannel/WriteCommand").size(), 2u);
    ASSERT_EQ(doc->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(kCommonPrefixes)), S_OK);
    EXPECT_EQ(Select(doc, L"//FDTChannel/@fdt:busCategory"), Names{L"@fdt:busCategory=HART"});
    EXPECT_EQ(Select(doc, L"//fdt:ChannelReference").size(), 3u);

    CComPtr<IXMLDOMNode> attr = SelectOne(doc, L"//@fdt:busCategory");
    ASSERT_TRUE(attr);
    CComBSTR uri;
    attr->get_namespaceURI(&uri);
    EXPECT_EQ(uri.str(), kFdtNs);

    // Nothing is declared again where the scope already declares it.
    const std::wstring text = Xml(channel);
    EXPECT_NE(text.find(L"<fdt:ChannelReference idref=\"r3\"/><WriteCommand/>"), std::wstring::npos)
        << Narrow(text);
    EXPECT_NE(text.find(L"fdt:busCategory=\"HART\""), std::wstring::npos);
    auto reloaded = Load(Xml(doc));
    EXPECT_EQ(Xml(reloaded), Xml(doc));
}

TEST(SystemQueryForms, CopiedElementsCarryTheirNamespacesIntoOtherDocuments) {
    auto source = Load(kInfo);
    CComPtr<IXMLDOMNode> type = SelectOne(source, L"//fdt:DtmDeviceType");
    ASSERT_TRUE(type);

    // The text of an inner element declares what its names need, so it loads on its own.
    const std::wstring typeXml = Xml(type);
    auto alone = Load(typeXml);
    CComPtr<IXMLDOMElement> aloneRoot = Root(alone);
    CComBSTR uri;
    aloneRoot->get_namespaceURI(&uri);
    EXPECT_EQ(uri.str(), kFdtNs);
    EXPECT_EQ(Select(alone, L"//fdt:BusCategory").size(), 3u);

    // A deep copy moved into a document that writes other declarations keeps its names.
    CComPtr<IXMLDOMNode> copy;
    ASSERT_EQ(type->cloneNode(VARIANT_TRUE, &copy), S_OK);
    EXPECT_EQ(Xml(copy), typeXml);
    auto target = Load(L"<FDT xmlns='x-schema:DTMParameterSchema.xml'><DtmDevice/></FDT>");
    CComPtr<IXMLDOMNode> device = SelectOne(target, L"/FDT/DtmDevice");
    CComPtr<IXMLDOMNode> out;
    ASSERT_EQ(device->appendChild(copy, &out), S_OK);
    CComPtr<IXMLDOMDocument> owner;
    out->get_ownerDocument(&owner);
    EXPECT_TRUE(owner.IsEqualObject(target));
    ASSERT_EQ(target->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(kCommonPrefixes)), S_OK);
    EXPECT_EQ(Select(target, L"/FDT/DtmDevice/fdt:DtmDeviceType/@fdt:name"), Names{L"@fdt:name=first"});
    auto reloaded = Load(Xml(target));
    ASSERT_EQ(reloaded->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(kCommonPrefixes)), S_OK);
    EXPECT_EQ(Select(reloaded, L"//fdt:DtmDeviceType//fdt:BusCategory").size(), 3u);
    EXPECT_EQ(Xml(reloaded), Xml(target));
}

TEST(SystemQueryForms, NodesTakenOutOfTheirScopeKeepTheirNamespaces) {
    auto NamespaceOf = [](IXMLDOMNode* n) {
        CComBSTR uri;
        n->get_namespaceURI(&uri);
        return uri.str();
    };
    auto doc = Load(kInfo);
    CComPtr<IXMLDOMNode> types = SelectOne(doc, L"//DtmDeviceTypes");
    CComPtr<IXMLDOMNode> second = SelectOne(doc, L"//fdt:DtmDeviceType[1]");
    CComPtr<IXMLDOMNode> out;
    ASSERT_EQ(types->removeChild(second, &out), S_OK);
    EXPECT_EQ(NamespaceOf(second), kFdtNs);
    EXPECT_EQ(NamespaceOf(SelectOne(second, L"fdt:VersionInformation")), kFdtNs);
    EXPECT_EQ(Xml(second),
              L"<fdt:DtmDeviceType xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:name=\"second\">"
              L"<fdt:VersionInformation name=\"Dev2\"/></fdt:DtmDeviceType>");

    // Attributes copied or taken off their element.
    CComPtr<IXMLDOMNode> name = SelectOne(doc, L"//fdt:DtmDeviceType/@fdt:name");
    ASSERT_TRUE(name);
    CComPtr<IXMLDOMNode> nameCopy;
    ASSERT_EQ(name->cloneNode(VARIANT_TRUE, &nameCopy), S_OK);
    EXPECT_EQ(NamespaceOf(nameCopy), kFdtNs);
    CComQIPtr<IXMLDOMAttribute> nameAttr(name);
    CComPtr<IXMLDOMNode> owner;
    name->selectSingleNode(CComBSTR(L".."), &owner);
    CComQIPtr<IXMLDOMElement> ownerElement(owner);
    CComPtr<IXMLDOMAttribute> removed;
    ASSERT_EQ(ownerElement->removeAttributeNode(nameAttr, &removed), S_OK);
    EXPECT_EQ(NamespaceOf(removed), kFdtNs);

    // Moved within the document to a place where the prefix means something else.
    auto moving = Load(L"<a xmlns:p='urn:one'><p:x/><b xmlns:p='urn:two'/></a>");
    CComPtr<IXMLDOMNode> x = SelectOne(moving, L"/a/p:x");
    CComPtr<IXMLDOMNode> b = SelectOne(moving, L"/a/b");
    out.Release();
    ASSERT_EQ(b->appendChild(x, &out), S_OK);
    EXPECT_EQ(NamespaceOf(x), L"urn:one");
    EXPECT_EQ(Xml(moving),
              L"<a xmlns:p=\"urn:one\"><b xmlns:p=\"urn:two\"><p:x xmlns:p=\"urn:one\"/></b></a>\r\n");
}

TEST(SystemQueryForms, CDataSectionsKeepTheirTextAndForm) {
    auto doc = Load(L"<Method><Script><![CDATA[if (a < b && c) { x = \"]\"; }]]></Script></Method>");
    EXPECT_EQ(Text(SelectOne(doc, L"//Script")), L"if (a < b && c) { x = \"]\"; }");
    EXPECT_EQ(Xml(SelectOne(doc, L"//Script")),
              L"<Script><![CDATA[if (a < b && c) { x = \"]\"; }]]></Script>");
    CComPtr<IXMLDOMCDATASection> cdata;
    ASSERT_EQ(doc->createCDATASection(CComBSTR(L"<raw/>"), &cdata), S_OK);
    CComPtr<IXMLDOMNode> out;
    ASSERT_EQ(Root(doc)->appendChild(cdata, &out), S_OK);
    EXPECT_EQ(Select(doc, L"/Method/text()").size(), 1u);
    EXPECT_EQ(Text(Root(doc)), L"if (a < b && c) { x = \"]\"; }<raw/>");
}

// Documents the system stores or hands on are kept as text; loading that text and writing it
// again must give it back unchanged.
TEST(SystemQueryForms, StoredDocumentsRoundTripByteForByte) {
    const wchar_t* documents[] = {
        // The device-model data set, with an item's text (itself XML, with line breaks) in an attribute.
        L"<?xml version=\"1.0\"?>\r\n"
        L"<DeviceModel version=\"1\"><OnlineData>0102</OnlineData><OfflineData/>"
        L"<AdditionalData><SlaveInfo SlaveInfo=\"&lt;BusInformation "
        L"xmlns=&quot;x-schema:DTMParameterSchema.xml&quot;"
        L"&gt;&#13;&#10;&lt;SlaveAddress slaveAddress='3' /&gt;&#9;&amp;&lt;/BusInformation&gt;\"/>"
        L"</AdditionalData></DeviceModel>\r\n",
        // An FDT document with a default namespace and prefixed elements and attributes.
        L"<?xml version=\"1.0\"?>\r\n"
        L"<FDT xmlns=\"x-schema:DTMParameterSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
        L"fdt:storageState=\"persistent\" fdt:dataSetState=\"default\"><fdt:DtmDeviceType>"
        L"<fdt:VersionInformation name=\"A &amp; B\" vendor=\"V\" version=\"1.0\" date=\"2008-04-03\"/>"
        L"</fdt:DtmDeviceType><DtmDevice fdt:tag=\"PT&lt;1&gt;\"><fdt:Value>1 &lt; "
        L"2</fdt:Value></DtmDevice></FDT>\r\n",
        // Without declaration, with a comment and a processing instruction.
        L"<!-- saved -->\r\n<?app run?>\r\n<FDT xmlns=\"x-schema:DTMStateSchema.xml\"><a "
        L"b=\"&quot;'\">x&gt;y</a>"
        L"<b><![CDATA[<c>]]></b></FDT>\r\n",
    };
    for (const wchar_t* text : documents) {
        auto doc = Load(text);
        EXPECT_EQ(Xml(doc), text);
        auto again = Load(Xml(doc));
        EXPECT_EQ(Xml(again), text);
    }
    // The attribute's text comes back exactly as the item wrote it.
    auto model = Load(documents[0]);
    CComPtr<IXMLDOMNode> item = SelectOne(model, L"//@SlaveInfo");
    ASSERT_TRUE(item);
    EXPECT_EQ(Text(item), L"<BusInformation xmlns=\"x-schema:DTMParameterSchema.xml\">\r\n"
                          L"<SlaveAddress slaveAddress='3' />\t&</BusInformation>");
}

TEST(SystemQueryForms, DataSetWrittenIntoTheTemplateReloadsToTheSameValues) {
    // The writer's template separates its children by tabs and spaces, then fills them.
    auto doc = Load(L"<?xml version='1.0'?>\t<DeviceModel version='0'>\t\t<OnlineData/> <OfflineData/>"
                    L"\t<AdditionalData/></DeviceModel>");
    CComQIPtr<IXMLDOMElement> root(Root(doc));
    ASSERT_EQ(root->setAttribute(CComBSTR(L"version"), CComVariant(L"1")), S_OK);
    ASSERT_EQ(SelectOne(doc, L"//OnlineData")->put_text(CComBSTR(L"0A0B")), S_OK);
    CComPtr<IXMLDOMElement> item;
    ASSERT_EQ(doc->createElement(CComBSTR(L"Item"), &item), S_OK);
    const std::wstring value = L"<x a=\"1\">\r\n\t'q' & done</x>";
    ASSERT_EQ(item->setAttribute(CComBSTR(L"Item"), CComVariant(value.c_str())), S_OK);
    CComPtr<IXMLDOMNode> out;
    ASSERT_EQ(SelectOne(doc, L"//AdditionalData")->appendChild(item, &out), S_OK);

    const std::wstring text = Xml(doc);
    auto reloaded = Load(text);
    EXPECT_EQ(Xml(reloaded), text);
    EXPECT_EQ(Select(reloaded, L"/DeviceModel/@version"), Names{L"@version=1"});
    EXPECT_EQ(Text(SelectOne(reloaded, L"//OnlineData")), L"0A0B");
    EXPECT_EQ(Text(SelectOne(reloaded, L"//OfflineData")), L"");
    EXPECT_EQ(Text(SelectOne(reloaded, L"//@Item")), value);
}
