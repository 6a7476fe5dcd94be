#include "DeviceModel/ChannelAdministrationInterfaces.h"
#include "DeviceModel/Command.h"
#include "DeviceModel/CommandAssembler.h"
#include "DeviceModel/CommandSelector.h"
#include "DeviceModel/CommunicationInterfaces.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/HARTExportService.h"
#include "DeviceModel/NumericParameter.h"
#include "DeviceModel/ParameterFactory.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/ServiceTestDoubles.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/tests/TestServices.h"
#include "platform/com/ComUtil.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class CTestChannel : public IChannel {
public:
    void SetChannelId(const std::wstring& newId) override {
        if (id.empty())
            id = newId;
    }
    void AddSupportedProtocol(const std::wstring& category, const std::wstring& name) override {
        protocols.emplace_back(category, name);
    }
    HRESULT SetParameterXML(const std::wstring& text) override {
        if (id.empty() || refuseXml)
            return E_FAIL;
        xml = text;
        return S_OK;
    }

    std::wstring id;
    std::vector<std::pair<std::wstring, std::wstring>> protocols;
    std::wstring xml;
    bool refuseXml = false;
};

class CTestChannelAdministration : public IChannelAdministration, public IChannelDictionary {
public:
    void AddChannel(const std::wstring& id, const std::shared_ptr<IChannel>& channel) override {
        channel->SetChannelId(id);
        order.push_back(id);
        channels[id] = std::static_pointer_cast<CTestChannel>(channel);
    }
    std::shared_ptr<IChannel> CreateChannelObject(LONG kind, CDTMBase*, LONG a, LONG b, LONG c) override {
        EXPECT_EQ(kind, 4);
        EXPECT_EQ(a + b + c, 0);
        auto channel = std::make_shared<CTestChannel>();
        channel->refuseXml = created++ == refuseXmlOfChannel;
        lastCreated = channel;
        return channel;
    }
    IChannelDictionary* GetChannelDictionary() override { return hasDictionary ? this : nullptr; }
    void RemoveAllChannels() override { RemoveAll(); }
    void RemoveAll() override {
        ++clears;
        channels.clear();
        order.clear();
    }
    LONG GetCount() override { return static_cast<LONG>(order.size()); }
    CComPtr<IFdtChannel> GetItem(LONG) override { return nullptr; }

    std::map<std::wstring, std::shared_ptr<CTestChannel>> channels;
    std::vector<std::wstring> order;
    std::weak_ptr<CTestChannel> lastCreated;
    bool hasDictionary = true;
    int clears = 0;
    int created = 0;
    int refuseXmlOfChannel = -1;
};

class CTestCommandBased : public ICommandBasedCommunication {
public:
    CTestCommandBased(ICommonServices* services, CParameters& registry)
        : selector(services), assembler(nullptr, services, registry) {}
    CCommandAssembler* GetCommandAssembler() override { return &assembler; }
    CCommandSelector* GetCommandSelector() override { return &selector; }
    void ExecuteReadCommand(const CCommandIdentifier&) override {}
    BYTE ExecuteWriteCommand(const CCommandIdentifier&) override { return 0; }
    CCommandIdentifier GetCommandIdentifierForParameterRead(LONG) override { return {}; }
    CCommandIdentifier GetCommandIdentifierForParameterWrite(LONG) override { return {}; }

    CCommandSelector selector;
    CCommandAssembler assembler;
};

class ChannelExportTest : public ::testing::Test {
protected:
    ChannelExportTest() {
        texts.AddText(L"RC_SUCCESS", L"Success");
        texts.AddText(L"RC_TOO_FEW", L"Too few data bytes");
        registry.AddStore(&store, CParameters::ONLINE_STORE);
        registry.SelectStore(CParameters::ONLINE_STORE);
        CParameterFactory factory(&store, &services);
        factory.CreateNumericParameter(20, L"pv", EFloat)->SetOptionFlag(1);
        factory.CreateNumericParameter(21, L"sv", EFloat)->SetOptionFlag(2);
        factory.CreateEnumParameter(22, L"unit", EEnum8);
        factory.CreateNumericParameter(23, L"counter", EUInt16)->SetOptionFlag(1);

        // Command 1 reads pv alone; command 3 reads unit, pv, sv after a constant; 35 writes pv.
        AddCommand(1)->AddResponseParameter(20, 0);
        CHARTCommand* three = AddCommand(3);
        three->AddResponseConstant(0x7F, 0);
        for (LONG id : {22, 20, 21})
            three->AddResponseParameter(id, 0);
        three->AddResponseCode(std::make_unique<CHARTResponseCode>(5, 1, L"RC_TOO_FEW", L""));
        CHARTCommand* write = AddCommand(35);
        write->AddRequestParameter(20, 0);
        write->AddResponseParameter(20, 0);
        AddCommand(36)->AddRequestParameter(23, 0);
        for (auto [id, command] : {std::pair{20, 1}, {20, 3}, {21, 3}, {22, 3}})
            communication.selector.AddCommandIdentifier(id, command, 0, 0);
        communication.selector.AddCommandIdentifier(20, 35, 0, 1);
        communication.selector.AddCommandIdentifier(23, 36, 0, 1); // written, never read
    }

    CHARTCommand* AddCommand(LONG number) {
        auto command = std::make_unique<CHARTCommand>(number);
        CHARTCommand* raw = command.get();
        communication.assembler.AddCommand(std::move(command), number);
        raw->AddResponseCode(std::make_unique<CHARTResponseCode>(0, 0, L"RC_SUCCESS", L""));
        return raw;
    }

    // The channel's parameter document.
    CComPtr<IXMLDOMDocument2> Document(const std::wstring& channelId) {
        auto it = admin.channels.find(channelId);
        if (it == admin.channels.end())
            return nullptr;
        return GetXMLLoader().LoadFromString(it->second->xml, false, GetNullNamespaceManager());
    }
    static std::wstring Attr(IXMLDOMNode* document, const std::wstring& query, const std::wstring& name) {
        return CXMLUtilities::GetAttributeValue(document, query, name, false);
    }
    static long Count(IXMLDOMNode* document, const std::wstring& query) {
        CComPtr<IXMLDOMNodeList> list;
        CComBSTR text(query);
        document->selectNodes(text, &list);
        long count = 0;
        list->get_length(&count);
        return count;
    }

    CFakeLanguageTexts texts;
    CRecordingLogger processLog;
    CTestCommonServices services;
    CRecordingFrame frame;
    CParameters registry;
    CVirtualMemory store{nullptr, &services, L"OnlineParameters", true};
    CTestCommandBased communication{&services, registry};
    CTestChannelAdministration admin;
    CHARTExportService service{&services, nullptr, &registry, &frame, nullptr, &admin, &communication};
};

TEST_F(ChannelExportTest, WithoutRegisteredParametersNothingChanges) {
    EXPECT_FALSE(service.ResolveChannelCommands());
    EXPECT_EQ(admin.clears, 0);
    EXPECT_EQ(admin.created, 0);
}

TEST_F(ChannelExportTest, ParametersAreGroupedUnderTheCommandThatReadsMostOfThem) {
    service.RegisterParameter(20);
    service.RegisterParameter(21);
    ASSERT_TRUE(service.ResolveChannelCommands());
    // sv and unit come in as parameters of command 3's reply; unit is not registered.
    EXPECT_EQ(admin.order, (std::vector<std::wstring>{L"pv_Id", L"unit_Id", L"sv_Id"}));
    EXPECT_EQ(admin.channels[L"pv_Id"]->protocols, (std::vector<std::pair<std::wstring, std::wstring>>{
                                                       {L"036D1498-387B-11D4-86E1-00E0987270B9", L"HART"}}));

    auto pv = Document(L"pv_Id");
    ASSERT_TRUE(pv);
    EXPECT_EQ(Attr(pv, L"/FDT/FDTChannelType/fdt:VersionInformation", L"name"), L"pv_ProcessChannel");
    EXPECT_EQ(Attr(pv, L"/FDT/FDTChannel", L"fdt:tag"), L"pv_Tag");
    EXPECT_EQ(Attr(pv, L"/FDT/FDTChannel", L"fdt:id"), L"pv_Id");
    EXPECT_EQ(Attr(pv, L"/FDT/FDTChannel", L"fdt:dataType"), L"float");
    EXPECT_EQ(Attr(pv, L"/FDT/FDTChannel", L"byteLength"), L"4");
    EXPECT_EQ(Attr(pv, L"/FDT/FDTChannel", L"fdt:signalType"), L"input");
    EXPECT_EQ(Attr(pv, L"/FDT/FDTChannel/ReadCommand", L"commandNumber"), L"3");
    EXPECT_EQ(Count(pv, L"//ReadCommand/Request"), 0) << "no request items";
    EXPECT_EQ(Count(pv, L"//ReadCommand/Reply/fdt:ChannelReference"), 3) << "the constant adds nothing";
    EXPECT_EQ(Attr(pv, L"//ReadCommand/Reply/fdt:ChannelReference", L"idref"), L"unit_Id");
    EXPECT_EQ(Count(pv, L"//ReadCommand/ResponseCodes/fdt:EnumeratorEntry"), 2);
    EXPECT_EQ(Attr(pv, L"//ReadCommand/ResponseCodes/fdt:EnumeratorEntry[1]", L"index"), L"5");
    EXPECT_EQ(Attr(pv, L"//ReadCommand/ResponseCodes/fdt:EnumeratorEntry[1]", L"name"),
              L"Too few data bytes");
    EXPECT_EQ(Attr(pv, L"/FDT/FDTChannel/WriteCommand", L"commandNumber"), L"35");
    EXPECT_EQ(Count(pv, L"//WriteCommand/Request/fdt:ChannelReference"), 1);
    CComPtr<IXMLDOMNode> reference =
        xmlcom::SelectSingleNode(pv, L"//WriteCommand/Request/fdt:ChannelReference");
    CComBSTR ns;
    reference->get_namespaceURI(&ns);
    EXPECT_EQ(ns.str(), L"x-schema:FDTDataTypesSchema.xml");

    auto sv = Document(L"sv_Id");
    EXPECT_EQ(Attr(sv, L"/FDT/FDTChannel/ReadCommand", L"commandNumber"), L"3");
    EXPECT_EQ(Count(sv, L"//FDTChannel/WriteCommand"), 0) << "sv has no write command";
    EXPECT_EQ(Attr(sv, L"/FDT/FDTChannel", L"fdt:signalType"), L"output");

    auto unit = Document(L"unit_Id");
    EXPECT_EQ(Attr(unit, L"/FDT/FDTChannel", L"fdt:dataType"), L"enumerator");
    EXPECT_EQ(Attr(unit, L"/FDT/FDTChannel", L"byteLength"), L"1");
    EXPECT_EQ(Attr(unit, L"/FDT/FDTChannel", L"fdt:signalType"), L"output");
    auto warnings = services.logger.WithMessage(L"No signal type defined for the process channel parameter.");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, 1);
    EXPECT_EQ(warnings[0].details, L"We set it to output by default.");
}

TEST_F(ChannelExportTest, ParametersWithoutReadCommandGetNoChannel) {
    service.RegisterParameter(23);
    EXPECT_TRUE(service.ResolveChannelCommands()) << "nothing handled, nothing failed";
    EXPECT_TRUE(admin.channels.empty());

    // Registered alone, pv is read by commands 1 and 3 equally: the lower number wins.
    CHARTExportService alone(&services, nullptr, &registry, &frame, nullptr, &admin, &communication);
    alone.RegisterParameter(20);
    ASSERT_TRUE(alone.ResolveChannelCommands());
    EXPECT_EQ(Attr(Document(L"pv_Id"), L"/FDT/FDTChannel/ReadCommand", L"commandNumber"), L"1");
    EXPECT_EQ(admin.order, std::vector<std::wstring>{L"pv_Id"});
}

TEST_F(ChannelExportTest, ARefusedChannelFailsTheRunButNotTheOthers) {
    service.RegisterParameter(20);
    service.RegisterParameter(21);
    admin.refuseXmlOfChannel = 0;
    EXPECT_FALSE(service.ResolveChannelCommands());
    EXPECT_EQ(admin.order, (std::vector<std::wstring>{L"unit_Id", L"sv_Id"}));
    EXPECT_TRUE(admin.lastCreated.lock()) << "the last channel is kept by the dictionary";

    // A second run starts from an empty dictionary and rebuilds every channel.
    admin.refuseXmlOfChannel = -1;
    EXPECT_TRUE(service.ResolveChannelCommands());
    EXPECT_EQ(admin.order.size(), 3u);
    EXPECT_EQ(admin.clears, 2);
}

TEST_F(ChannelExportTest, MissingDictionaryIsLeftToTheCaller) {
    service.RegisterParameter(20);
    admin.hasDictionary = false;
    try {
        service.ResolveChannelCommands();
        FAIL() << "expected a COM error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

} // namespace
