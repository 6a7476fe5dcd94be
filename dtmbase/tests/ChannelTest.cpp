// The channel object: interfaces by flags, its configuration and properties, the FDT channel,
// communication, scan and function-block operations with their one failure pattern.
#include "dtmbase/Channel.h"
#include "dtmbase/ChannelAdapter.h"
#include "dtmbase/documents/DTMParameterDocumentImpl.h"
#include "dtmbase/documents/DtmDeviceList.h"
#include "dtmbase/documents/tests/ParameterDocumentDoubles.h"
#include "dtmbase/Profibus/tests/OtherDtmDoubles.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "dtmbase/tests/ChannelDoubles.h"

#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

#include <functional>

using namespace channeltest;

namespace {

constexpr HRESULT kNotInitialized = static_cast<HRESULT>(0x80040210);
constexpr HRESULT kProtected = static_cast<HRESULT>(0x80040241);
constexpr HRESULT kInvalidXml = static_cast<HRESULT>(0x8004020E);
constexpr LONG kContext = 42;
const wchar_t* const kHart = L"036D1498-387B-11D4-86E1-00E0987270B9";

std::wstring Parameters(const std::wstring& tag, const std::wstring& id, const std::wstring& extra = L"") {
    return L"<FDT xmlns='x-schema:FDTBasicChannelParameterSchema.xml' "
           L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTBasicChannel fdt:tag='" +
           tag + L"' fdt:id='" + id + L"' " + extra + L"/></FDT>";
}

std::wstring Attribute(const std::wstring& xml, const std::wstring& query) {
    CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(xml, false, CNullNamespaceManager());
    return document ? CXMLUtilities::GetNodeValue(document, query, false) : L"<no document>";
}

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override { channel = Make(CChannel::FLAG_TOPOLOGY); }

    CComPtr<CChannel> Make(ULONG flags, bool handlers = true) {
        CComPtr<CChannel> made = MakeComObject<CChannel>();
        made->Initialize(flags, &dtm, &dataSet, handlers ? &communication : nullptr,
                         handlers ? &topology : nullptr, kContext);
        return made;
    }
    // Id "CH1" and the HART protocol: a channel as its creator leaves it.
    void Configure(CChannel* target = nullptr) {
        target = target ? target : channel.p;
        ASSERT_EQ(target->SetChannelId(CComBSTR(L"CH1")), S_OK);
        ASSERT_EQ(target->AddSupportedProtocol(CComBSTR(kHart), CComBSTR(L"HART")), S_OK);
    }
    std::vector<LogEntry> Entries(int level) {
        std::vector<LogEntry> found;
        for (const LogEntry& entry : logger.Entries())
            if (entry.level == level)
                found.push_back(entry);
        return found;
    }
    std::wstring Text(const std::function<HRESULT(BSTR*)>& call, HRESULT expected = S_OK) {
        CComBSTR out;
        EXPECT_EQ(call(&out), expected);
        return out.str();
    }
    std::wstring ParameterXML() {
        return Text([&](BSTR* out) { return channel->GetParameterXML(out); });
    }

    CRecordingLogger logger;
    CFakeLanguageTexts texts;
    doctest::CFrameSchemas schemas;
    CDTMObjectDouble dtm;
    CDataSetDouble dataSet;
    CRecordingCommunication communication;
    CRecordingTopology topology;
    CComPtr<CChannel> channel;
};

TEST_F(ChannelTest, AnswersTheInterfacesItsFlagsSelect) {
    const IID* const all[] = {&IID_IChannelConfiguration,  &IID_IFdtChannel,
                              &IID_IFdtCommunication,      &IID_IFdtChannelScan,
                              &IID_IFdtChannelSubTopology, &IID_IFdtChannelSubTopology2,
                              &IID_IFdtFunctionBlockData};
    struct Case {
        ULONG flags;
        std::vector<bool> answered; // in the order of all
    } cases[] = {
        {1, {true, true, true, true, true, true, true}},
        {2, {true, true, true, false, false, false, true}},
        {4, {true, true, false, false, false, false, false}},
        {3, {true, true, true, true, true, true, true}},
        {6, {true, true, true, false, false, false, true}},
        {0, {true, true, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        CComPtr<CChannel> made = Make(c.flags);
        for (size_t i = 0; i < std::size(all); ++i) {
            void* p = reinterpret_cast<void*>(1);
            const HRESULT hr = made->QueryInterface(*all[i], &p);
            EXPECT_EQ(hr, c.answered[i] ? S_OK : E_NOINTERFACE) << "flags " << c.flags << " interface " << i;
            EXPECT_EQ(p != nullptr, c.answered[i]);
            if (p)
                static_cast<IUnknown*>(p)->Release();
        }
        CComPtr<IUnknown> unknown;
        EXPECT_EQ(made->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&unknown)), S_OK);
    }
}

TEST_F(ChannelTest, ConfigurationRefusesEarlyWithoutLogging) {
    VARIANT_BOOL flag = VARIANT_TRUE;
    ULONG flags = 0;
    EXPECT_EQ(channel->GetParameterXML(nullptr), E_POINTER);
    EXPECT_EQ(channel->IsChannelProtected(nullptr), E_POINTER);
    EXPECT_EQ(channel->GetChannelFlags(nullptr), E_POINTER);
    EXPECT_EQ(channel->GetChannelId(nullptr), E_POINTER);
    EXPECT_EQ(channel->GetChannelTag(nullptr), E_POINTER);
    EXPECT_EQ(channel->GetSupportedProtocolsXML(nullptr), E_POINTER);
    EXPECT_EQ(channel->GetChannelFlags(&flags), S_OK);
    EXPECT_EQ(flags, 1u);

    // No id yet, no protocol yet.
    EXPECT_EQ(channel->SetParameterXML(CComBSTR(Parameters(L"T", L"CH1"))), kNotInitialized);
    EXPECT_EQ(Text([&](BSTR* out) { return channel->GetParameterXML(out); }, kNotInitialized), L"");
    EXPECT_EQ(Text([&](BSTR* out) { return channel->GetSupportedProtocolsXML(out); }, kNotInitialized), L"");
    EXPECT_EQ(Text([&](BSTR* out) { return channel->GetChannelId(out); }), L"");
    EXPECT_EQ(channel->ReservedWithFiveArguments(nullptr, nullptr, nullptr, nullptr, &flag), E_NOTIMPL);
    EXPECT_EQ(channel->ReservedWithTwoArguments(nullptr, nullptr), E_NOTIMPL);
    EXPECT_TRUE(logger.Entries().empty());
}

TEST_F(ChannelTest, TheFirstIdStaysAndKeepsTheStoredTag) {
    dataSet.repository.items[L"ChannelProperty::CH1::tag"] = CComVariant(L"Loaded tag");
    EXPECT_EQ(channel->SetChannelId(CComBSTR(L"CH1")), S_OK);
    EXPECT_EQ(channel->SetChannelId(CComBSTR(L"CH1")), S_OK);
    EXPECT_TRUE(logger.Entries().empty());
    EXPECT_EQ(channel->SetChannelId(CComBSTR(L"CH2")), S_OK);

    EXPECT_EQ(Text([&](BSTR* out) { return channel->GetChannelId(out); }), L"CH1");
    EXPECT_EQ(dataSet.repository.Value(L"ChannelProperty::CH1::tag"), L"Loaded tag");
    const auto warnings = Entries(LOG_LEVEL_WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, L"Channel ID ignored. Already set!");
    EXPECT_EQ(warnings[0].details, L"CH2");
    EXPECT_EQ(warnings[0].category, L"PT-101");

    // A channel whose data set holds nothing gets the default tag.
    CComPtr<CChannel> fresh = Make(1);
    EXPECT_EQ(fresh->SetChannelId(CComBSTR(L"CH9")), S_OK);
    EXPECT_EQ(dataSet.repository.Value(L"ChannelProperty::CH9::tag"), L"CHANNEL_TAG");
}

TEST_F(ChannelTest, ParameterDocumentIsRebuiltFromIdAndRepository) {
    Configure();
    ASSERT_EQ(channel->SetChannelTag(CComBSTR(L"Flow 1")), S_OK);
    EXPECT_EQ(Text([&](BSTR* out) { return channel->GetChannelTag(out); }), L"Flow 1");
    const std::wstring xml = ParameterXML();
    EXPECT_EQ(Attribute(xml, L"/FDT/FDTBasicChannel/@fdt:tag"), L"Flow 1");
    EXPECT_EQ(Attribute(xml, L"/FDT/FDTBasicChannel/@fdt:id"), L"CH1");
    EXPECT_EQ(Attribute(xml, L"/FDT/FDTChannelType/fdt:VersionInformation/@name"), L"");

    ASSERT_EQ(channel->SetParameterXML(CComBSTR(Parameters(L"Level", L"other id"))), S_OK);
    EXPECT_EQ(dataSet.repository.Value(L"ChannelProperty::CH1::tag"), L"Level");
    EXPECT_EQ(Attribute(ParameterXML(), L"/FDT/FDTBasicChannel/@fdt:id"), L"CH1");
    dataSet.repository.items[L"ChannelProperty::CH1::tag"] = CComVariant(L"Changed behind");
    EXPECT_EQ(Attribute(ParameterXML(), L"/FDT/FDTBasicChannel/@fdt:tag"), L"Changed behind");
    EXPECT_TRUE(Entries(LOG_LEVEL_ERROR).empty());
}

TEST_F(ChannelTest, TagWithSlashIsRefusedAndChangesNothing) {
    Configure();
    ASSERT_EQ(channel->SetParameterXML(CComBSTR(Parameters(L"Good", L"CH1"))), S_OK);
    const std::wstring before = ParameterXML();
    struct Case {
        const wchar_t* name;
        std::function<HRESULT()> call;
    } cases[] = {
        {L"SetParameterXML", [&] { return channel->SetParameterXML(CComBSTR(Parameters(L"a/b", L"CH1"))); }},
        {L"SetChannelTag", [&] { return channel->SetChannelTag(CComBSTR(L"a/b")); }},
    };
    for (const Case& c : cases) {
        const size_t logged = Entries(LOG_LEVEL_ERROR).size();
        EXPECT_EQ(c.call(), kInvalidXml) << c.name;
        const auto errors = Entries(LOG_LEVEL_ERROR);
        ASSERT_EQ(errors.size(), logged + 1) << c.name;
        EXPECT_EQ(errors.back().message, L"Tag contains an invalid character");
        EXPECT_EQ(errors.back().details, L"a/b");
        EXPECT_EQ(dataSet.repository.Value(L"ChannelProperty::CH1::tag"), L"Good");
        EXPECT_EQ(ParameterXML(), before);
    }
    EXPECT_EQ(channel->SetParameterXML(CComBSTR(L"<FDT")), kInvalidXml);
}

TEST_F(ChannelTest, ProtectionIsKeptOnlyWithItsFlag) {
    const std::wstring protectedDocument =
        Parameters(L"Tag", L"CH1", L"protectedByChannelAssignment='true' frameApplicationTag='App'");
    VARIANT_BOOL isProtected = VARIANT_TRUE;

    // Without the flag only the tag is kept.
    Configure();
    ASSERT_EQ(channel->SetParameterXML(CComBSTR(protectedDocument)), S_OK);
    EXPECT_EQ(channel->IsChannelProtected(&isProtected), S_OK);
    EXPECT_EQ(isProtected, VARIANT_FALSE);
    EXPECT_EQ(dataSet.repository.Value(L"ChannelProperty::CH1::protectedByChannelAssignment"), L"<missing>");
    EXPECT_EQ(channel->SetParameterXML(CComBSTR(protectedDocument)), S_OK);

    CComPtr<CChannel> guarded = Make(CChannel::FLAG_TOPOLOGY | CChannel::FLAG_PROTECTION);
    ASSERT_EQ(guarded->SetChannelId(CComBSTR(L"CH2")), S_OK);
    // No stored protection yet: not protected, the missing item logged.
    EXPECT_EQ(guarded->IsChannelProtected(&isProtected), S_OK);
    EXPECT_EQ(isProtected, VARIANT_FALSE);
    ASSERT_EQ(Entries(LOG_LEVEL_ERROR).size(), 1u);
    EXPECT_EQ(Entries(LOG_LEVEL_ERROR)[0].details, L"CRepository: Item not found");

    ASSERT_EQ(guarded->SetParameterXML(CComBSTR(protectedDocument)), S_OK);
    EXPECT_EQ(dataSet.repository.Value(L"ChannelProperty::CH2::protectedByChannelAssignment"), L"1");
    EXPECT_EQ(dataSet.repository.Value(L"ChannelProperty::CH2::frameApplicationTag"), L"App");
    EXPECT_EQ(guarded->IsChannelProtected(&isProtected), S_OK);
    EXPECT_EQ(isProtected, VARIANT_TRUE);
    EXPECT_EQ(guarded->SetParameterXML(CComBSTR(Parameters(L"New", L"CH2"))), kProtected);
    EXPECT_EQ(guarded->SetChannelTag(CComBSTR(L"New")), kProtected);
    EXPECT_EQ(dataSet.repository.Value(L"ChannelProperty::CH2::tag"), L"Tag");
    CComBSTR xml;
    ASSERT_EQ(guarded->GetParameterXML(&xml), S_OK);
    EXPECT_EQ(Attribute(xml.str(), L"//@protectedByChannelAssignment"), L"1");
    EXPECT_EQ(Attribute(xml.str(), L"//@frameApplicationTag"), L"App");
}

TEST_F(ChannelTest, ProtectionValueThatDoesNotConvertWritesNothing) {
    CComPtr<CChannel> guarded = Make(CChannel::FLAG_TOPOLOGY | CChannel::FLAG_PROTECTION);
    ASSERT_EQ(guarded->SetChannelId(CComBSTR(L"CH2")), S_OK);
    EXPECT_EQ(guarded->SetParameterXML(
                  CComBSTR(Parameters(L"Other", L"CH2", L"protectedByChannelAssignment='yes'"))),
              kInvalidXml);
    EXPECT_EQ(dataSet.repository.Value(L"ChannelProperty::CH2::tag"), L"CHANNEL_TAG");
}

TEST_F(ChannelTest, SupportedProtocolsValidateAndCompareIgnoringCase) {
    Configure();
    ASSERT_EQ(channel->AddSupportedProtocol(CComBSTR(kHart), CComBSTR(L"HART")), S_OK);
    const std::wstring protocols = Text([&](BSTR* out) { return channel->GetSupportedProtocolsXML(out); });
    std::wstring reason;
    EXPECT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt121, protocols, &reason))
        << doctest::Narrow(reason);
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(protocols, true, CNullNamespaceManager());
    ASSERT_TRUE(document);
    CComPtr<IXMLDOMNodeList> categories;
    ASSERT_EQ(document->selectNodes(CComBSTR(L"//fdt:BusCategory"), &categories), S_OK);
    long count = 0;
    categories->get_length(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Attribute(protocols, L"//fdt:BusCategory/@busCategoryName"), L"HART");
    EXPECT_EQ(Attribute(protocols, L"//fdt:BusCategory/fdt:CommunicationTypeEntry/@communicationType"),
              L"supported");

    VARIANT_BOOL accepted = VARIANT_FALSE;
    EXPECT_EQ(channel->ConnectRequest(nullptr, CComBSTR(L"i1"),
                                      CComBSTR(L"036d1498-387b-11d4-86e1-00e0987270b9"), CComBSTR(L"r"),
                                      &accepted),
              S_OK);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    EXPECT_TRUE(Entries(LOG_LEVEL_ERROR).empty());
}

// Every operation under a state check: a refusal is one error entry under the DTM's tag with the
// operation's log name, the out flag stays false and the frame gets S_OK.
TEST_F(ChannelTest, RefusedStateIsLoggedOnceAndAnswersFalse) {
    Configure();
    CComBSTR a(L"a"), b(L"b");
    struct Case {
        LONG condition;
        const wchar_t* logName;
        bool writesFlag;
        std::function<HRESULT(VARIANT_BOOL*, BSTR*)> call;
    } cases[] = {
        {27, L"CChannel::GetChannelPath", false,
         [&](VARIANT_BOOL*, BSTR* t) { return channel->GetChannelPath(t); }},
        {27, L"CChannel::GetChannelParameters", false,
         [&](VARIANT_BOOL*, BSTR* t) { return channel->GetChannelParameters(a, CComBSTR(kHart), t); }},
        {27, L"CChannel::SetChannelParameters", true,
         [&](VARIANT_BOOL* f, BSTR*) {
             return channel->SetChannelParameters(a, CComBSTR(kHart), CComBSTR(Parameters(L"T", L"CH1")), f);
         }},
        {29, L"CChannel::OnAddChild", false, [&](VARIANT_BOOL*, BSTR*) { return channel->OnAddChild(a); }},
        {30, L"CChannel::OnRemoveChild", false,
         [&](VARIANT_BOOL*, BSTR*) { return channel->OnRemoveChild(a); }},
        {32, L"CChannel::ValidateAddChild", true,
         [&](VARIANT_BOOL* f, BSTR*) { return channel->ValidateAddChild(a, f); }},
        {33, L"CChannel::ValidateRemoveChild", true,
         [&](VARIANT_BOOL* f, BSTR*) { return channel->ValidateRemoveChild(a, f); }},
        {48, L"CChannel::SetChildrenAdresses", false,
         [&](VARIANT_BOOL*, BSTR* t) { return channel->SetChildrenAddresses(a, t); }},
        {31, L"CChannel::ScanRequest", true,
         [&](VARIANT_BOOL* f, BSTR*) { return channel->ScanRequest(a, f); }},
        {49, L"CChannel::ScanRequest", true,
         [&](VARIANT_BOOL* f, BSTR*) { return channel->ScanRequest(a, b, f); }},
        {50, L"", true, [&](VARIANT_BOOL* f, BSTR*) { return channel->CancelAction(a, f); }},
        {42, L"", true, [&](VARIANT_BOOL* f, BSTR*) { return channel->HasFunctionBlockData(a, f); }},
        {42, L"", false, [&](VARIANT_BOOL*, BSTR* t) { return channel->GetFailSafeData(a, t); }},
        {34, L"CChannel::Abort", false, [&](VARIANT_BOOL*, BSTR*) { return channel->Abort(a); }},
        {35, L"CChannel::ConnectRequest", true,
         [&](VARIANT_BOOL* f, BSTR*) { return channel->ConnectRequest(nullptr, a, CComBSTR(kHart), b, f); }},
        {36, L"CChannel::DisconnectRequest", true,
         [&](VARIANT_BOOL* f, BSTR*) { return channel->DisconnectRequest(a, b, f); }},
        {37, L"CChannel::TransactionRequest", true,
         [&](VARIANT_BOOL* f, BSTR*) { return channel->TransactionRequest(a, b, f); }},
        {38, L"CChannel::GetSupportedProtocols", false,
         [&](VARIANT_BOOL*, BSTR* t) { return channel->GetSupportedProtocols(t); }},
    };
    for (const bool failInstead : {false, true}) {
        dtm.status.failInstead = failInstead;
        for (const Case& c : cases) {
            dtm.status.refused = {c.condition};
            const size_t before = logger.Entries().size();
            VARIANT_BOOL flag = VARIANT_TRUE;
            BSTR text = nullptr;
            EXPECT_EQ(c.call(&flag, &text), S_OK) << c.condition;
            const auto entries = logger.Entries();
            ASSERT_EQ(entries.size(), before + 1) << c.condition;
            const LogEntry& entry = entries.back();
            EXPECT_EQ(entry.level, LOG_LEVEL_ERROR);
            EXPECT_EQ(entry.category, L"PT-101");
            if (failInstead) {
                // Failures of other kinds carry the operation's own location.
                EXPECT_EQ(entry.location.rfind(std::wstring(c.logName) + L" (", 0), 0u) << entry.location;
                EXPECT_EQ(entry.details, L"state machine failed");
            } else {
                EXPECT_EQ(entry.message, L"Operation rejected by the state machine");
            }
            // Operations without an out flag leave it alone.
            EXPECT_EQ(flag, c.writesFlag ? VARIANT_FALSE : VARIANT_TRUE) << c.condition;
            if (c.condition == 42 || c.condition == 27) {
                EXPECT_TRUE(!text || !*text) << c.condition;
            }
            SysFreeString(text);
        }
    }
    EXPECT_TRUE(communication.calls.empty());
    EXPECT_TRUE(topology.calls.empty());
    EXPECT_EQ(dataSet.lockCalls, 0);
}

TEST_F(ChannelTest, SequencesAreRefusedWithoutCheckOrEntry) {
    dtm.status.refuseAll = true;
    const std::function<HRESULT(BSTR, VARIANT_BOOL*)> sequences[] = {
        [&](BSTR id, VARIANT_BOOL* f) { return channel->SequenceBegin(id, f); },
        [&](BSTR id, VARIANT_BOOL* f) { return channel->SequenceStart(id, f); },
        [&](BSTR id, VARIANT_BOOL* f) { return channel->SequenceEnd(id, f); },
    };
    for (const auto& sequence : sequences) {
        VARIANT_BOOL flag = VARIANT_TRUE;
        EXPECT_EQ(sequence(CComBSTR(L"i"), &flag), S_OK);
        EXPECT_EQ(flag, VARIANT_FALSE);
        EXPECT_EQ(sequence(CComBSTR(L"i"), nullptr), E_POINTER);
    }
    EXPECT_TRUE(dtm.status.checked.empty());
    EXPECT_TRUE(logger.Entries().empty());
}

TEST_F(ChannelTest, ChannelPathJoinsSystemTagAndIdWithOneSlash) {
    Configure();
    for (const wchar_t* systemTag : {L"Root/PT-101", L"Root/PT-101/"}) {
        dtm.status.systemTag = systemTag;
        EXPECT_EQ(Text([&](BSTR* out) { return channel->GetChannelPath(out); }), L"Root/PT-101/CH1");
    }
}

TEST_F(ChannelTest, ChannelParametersComeFromHandlerChannelOrBasicDocument) {
    auto get = [&](const std::wstring& protocol) {
        return Text(
            [&](BSTR* out) { return channel->GetChannelParameters(nullptr, CComBSTR(protocol), out); });
    };
    // Before any protocol the protocol check fails.
    ASSERT_EQ(channel->SetChannelId(CComBSTR(L"CH1")), S_OK);
    EXPECT_EQ(get(kHart), L"");
    ASSERT_EQ(Entries(LOG_LEVEL_ERROR).size(), 1u);
    EXPECT_EQ(Entries(LOG_LEVEL_ERROR)[0].message, L"Invalid XML format");

    ASSERT_EQ(channel->AddSupportedProtocol(CComBSTR(kHart), CComBSTR(L"HART")), S_OK);
    ASSERT_EQ(channel->SetChannelTag(CComBSTR(L"Stored")), S_OK);
    topology.parameters = L"<handler/>";
    for (const wchar_t* unsupported : {L"UNSUPPORTED", L"unsupported", L"UnSupported"})
        EXPECT_EQ(get(unsupported), L"");
    EXPECT_EQ(get(kHart), L"<handler/>");
    EXPECT_EQ(topology.calls.back(), std::wstring(L"Get CH1 ") + kHart);

    topology.parameters.clear();
    EXPECT_EQ(get(kHart), ParameterXML());
    EXPECT_TRUE(Entries(LOG_LEVEL_WARNING).empty());

    const std::wstring basic = get(L"other protocol");
    EXPECT_EQ(Attribute(basic, L"/FDT/FDTBasicChannel/@fdt:tag"), L"Stored");
    EXPECT_EQ(Attribute(basic, L"/FDT/FDTBasicChannel/@fdt:id"), L"CH1");
    const auto warnings = Entries(LOG_LEVEL_WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message,
              L"Protocol is not supported. Did you forget to call AddSupportedProtocol()?");
    EXPECT_EQ(warnings[0].details, L"other protocol");
    EXPECT_EQ(Entries(LOG_LEVEL_ERROR).size(), 1u);
}

TEST_F(ChannelTest, RefusedChannelParametersUnlockWhatWasLockedAndTellTheFrame) {
    Configure();
    texts.AddText(L"ERROR_TEXT_569", L"Kanalparameter abgelehnt");
    struct Case {
        const wchar_t* name;
        std::wstring xml;
        std::wstring protocol = kHart;
        bool refuseLock = false;
        bool handlerRefuses = false;
        std::wstring logged;
        bool handlerCalled = false;
    } cases[] = {
        {L"lock refused", Parameters(L"T", L"CH1"), kHart, true, false, L"DataSet cannot be locked"},
        {L"no XML", L"<FDT", kHart, false, false, L"Invalid XML format"},
        {L"other id", Parameters(L"T", L"CH2"), kHart, false, false, L"Invalid XML format"},
        {L"tag with slash", Parameters(L"a/b", L"CH1"), kHart, false, false,
         L"Tag contains an invalid character"},
        {L"protocol", Parameters(L"T", L"CH1"), L"other", false, false, L"Protocol is not supported"},
        {L"handler", Parameters(L"T", L"CH1"), kHart, false, true, L"Kanalparameter abgelehnt", true},
    };
    for (const Case& c : cases) {
        CDataSetDouble data;
        data.repository.items[L"ChannelProperty::CH1::tag"] = CComVariant(L"Old");
        CComPtr<CChannel> target = MakeComObject<CChannel>();
        target->Initialize(1, &dtm, &data, &communication, &topology, kContext);
        Configure(target);
        data.refuseLock = c.refuseLock;
        topology.accept = !c.handlerRefuses;
        topology.calls.clear();
        dtm.notification.errors.clear();
        const size_t logged = Entries(LOG_LEVEL_ERROR).size();

        VARIANT_BOOL result = VARIANT_TRUE;
        EXPECT_EQ(target->SetChannelParameters(nullptr, CComBSTR(c.protocol), CComBSTR(c.xml), &result),
                  S_OK);
        EXPECT_EQ(result, VARIANT_FALSE) << c.name;
        EXPECT_EQ(data.unlockCalls, c.refuseLock ? 0 : 1) << c.name;
        EXPECT_EQ(data.lockCount, 0) << c.name;
        EXPECT_EQ(data.saveRequests, 0) << c.name;
        EXPECT_EQ(data.repository.Value(L"ChannelProperty::CH1::tag"), L"Old") << c.name;
        EXPECT_EQ(dtm.notification.errors, std::vector<std::wstring>{L"Kanalparameter abgelehnt"}) << c.name;
        EXPECT_EQ(!topology.calls.empty(), c.handlerCalled) << c.name;
        const auto errors = Entries(LOG_LEVEL_ERROR);
        ASSERT_EQ(errors.size(), logged + 1) << c.name;
        EXPECT_EQ(errors.back().message, c.logged) << c.name;
    }

    // Without a language text the frame gets the default text.
    texts.Clear();
    dtm.notification.errors.clear();
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(channel->SetChannelParameters(nullptr, CComBSTR(kHart), CComBSTR(L"<FDT"), &result), S_OK);
    EXPECT_EQ(dtm.notification.errors, std::vector<std::wstring>{L"Channel parameters not accepted"});
}

TEST_F(ChannelTest, AcceptedChannelParametersUpdateTheRepositoryOnly) {
    Configure();
    const std::wstring before = ParameterXML();
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(channel->SetChannelParameters(nullptr, CComBSTR(kHart), CComBSTR(Parameters(L"New", L"CH1")),
                                            &result),
              S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(dataSet.repository.Value(L"ChannelProperty::CH1::tag"), L"New");
    EXPECT_EQ(dataSet.saveRequests, 1);
    EXPECT_EQ(dataSet.lockCalls, 1);
    EXPECT_EQ(dataSet.unlockCalls, 1);
    EXPECT_TRUE(dtm.notification.errors.empty());
    EXPECT_EQ(topology.calls, std::vector<std::wstring>{std::wstring(L"Set CH1 ") + kHart});
    // The kept document is the old one with the new tag read into it.
    std::wstring expected = before;
    expected.replace(expected.find(L"CHANNEL_TAG"), 11, L"New");
    EXPECT_EQ(ParameterXML(), expected);
    EXPECT_EQ(channel->SetChannelParameters(nullptr, nullptr, nullptr, nullptr), E_POINTER);
}

class CSink : public CComObjectBase<CSink, IFdtCommunicationEvents> {
public:
    HRESULT OnAbort(BSTR) override { return S_OK; }
    HRESULT OnConnectResponse(BSTR, BSTR) override { return S_OK; }
    HRESULT OnDisconnectResponse(BSTR, BSTR) override { return S_OK; }
    HRESULT OnTransactionResponse(BSTR, BSTR) override { return S_OK; }
};

TEST_F(ChannelTest, CommunicationGoesToTheHandlerWithTheContext) {
    Configure();
    CComPtr<CSink> sink = MakeComObject<CSink>();
    const long references = sink->RefCountForTest();
    CComBSTR i(L"i1"), r(L"req");
    struct Case {
        std::function<HRESULT(VARIANT_BOOL*)> call;
        std::wstring recorded;
    } cases[] = {
        {[&](VARIANT_BOOL* f) { return channel->ConnectRequest(sink, i, CComBSTR(kHart), r, f); },
         std::wstring(L"Connect i1 ") + kHart + L" req #42"},
        {[&](VARIANT_BOOL* f) { return channel->DisconnectRequest(i, r, f); }, L"Disconnect i1 req #42"},
        {[&](VARIANT_BOOL* f) { return channel->TransactionRequest(i, r, f); }, L"Transaction i1 req #42"},
        {[&](VARIANT_BOOL* f) { return channel->ScanRequest(i, f); }, L"SubTopologyScan i1 #42"},
        {[&](VARIANT_BOOL* f) { return channel->ScanRequest(i, CComBSTR(kHart), f); },
         std::wstring(L"Scan i1 ") + kHart + L" #42"},
        {[&](VARIANT_BOOL* f) { return channel->CancelAction(i, f); }, L"Cancel i1 #42"},
    };
    for (VARIANT_BOOL answer : {VARIANT_TRUE, VARIANT_FALSE}) {
        communication.answer = answer;
        for (const Case& c : cases) {
            communication.calls.clear();
            VARIANT_BOOL flag = answer == VARIANT_TRUE ? VARIANT_FALSE : VARIANT_TRUE;
            EXPECT_EQ(c.call(&flag), S_OK);
            EXPECT_EQ(flag, answer);
            EXPECT_EQ(communication.calls, std::vector<std::wstring>{c.recorded});
            EXPECT_EQ(c.call(nullptr), E_POINTER);
        }
    }
    EXPECT_EQ(communication.lastSink, static_cast<IFdtCommunicationEvents*>(sink.p));
    EXPECT_EQ(sink->RefCountForTest(), references);
    communication.calls.clear();
    EXPECT_EQ(channel->Abort(CComBSTR(L"ref")), S_OK);
    EXPECT_EQ(communication.calls, std::vector<std::wstring>{L"Abort ref #42"});
    EXPECT_TRUE(logger.Entries().empty());
}

TEST_F(ChannelTest, CommunicationFailuresAreLoggedWithoutHandlerCall) {
    VARIANT_BOOL flag = VARIANT_TRUE;
    // Before any protocol the check itself fails.
    ASSERT_EQ(channel->SetChannelId(CComBSTR(L"CH1")), S_OK);
    EXPECT_EQ(channel->ConnectRequest(nullptr, CComBSTR(L"i"), CComBSTR(kHart), CComBSTR(L"r"), &flag), S_OK);
    EXPECT_EQ(Entries(LOG_LEVEL_ERROR).back().message, L"Invalid XML format");
    ASSERT_EQ(channel->AddSupportedProtocol(CComBSTR(kHart), CComBSTR(L"HART")), S_OK);
    EXPECT_EQ(channel->ConnectRequest(nullptr, CComBSTR(L"i"), CComBSTR(L"other"), CComBSTR(L"r"), &flag),
              S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(Entries(LOG_LEVEL_ERROR).back().message, L"Protocol is not supported");
    EXPECT_EQ(Entries(LOG_LEVEL_ERROR).back().details, L"i");
    EXPECT_TRUE(communication.calls.empty());

    CComPtr<CChannel> bare = Make(1, false);
    Configure(bare);
    const std::function<HRESULT(VARIANT_BOOL*)> calls[] = {
        [&](VARIANT_BOOL* f) {
            return bare->ConnectRequest(nullptr, CComBSTR(L"i"), CComBSTR(kHart), nullptr, f);
        },
        [&](VARIANT_BOOL* f) { return bare->DisconnectRequest(CComBSTR(L"i"), nullptr, f); },
        [&](VARIANT_BOOL* f) { return bare->TransactionRequest(CComBSTR(L"i"), nullptr, f); },
        [&](VARIANT_BOOL* f) { return bare->ScanRequest(CComBSTR(L"i"), f); },
        [&](VARIANT_BOOL* f) { return bare->ScanRequest(CComBSTR(L"i"), nullptr, f); },
        [&](VARIANT_BOOL* f) { return bare->CancelAction(CComBSTR(L"i"), f); },
        [&](VARIANT_BOOL*) { return bare->Abort(CComBSTR(L"i")); },
    };
    for (const auto& call : calls) {
        const size_t logged = Entries(LOG_LEVEL_ERROR).size();
        flag = VARIANT_TRUE;
        EXPECT_EQ(call(&flag), S_OK);
        ASSERT_EQ(Entries(LOG_LEVEL_ERROR).size(), logged + 1);
        EXPECT_EQ(Entries(LOG_LEVEL_ERROR).back().message, L"Class is not initialized");
    }
}

TEST_F(ChannelTest, SupportedProtocolsOfTheCommunicationInterface) {
    ASSERT_EQ(channel->SetChannelId(CComBSTR(L"CH1")), S_OK);
    CComBSTR protocols;
    EXPECT_EQ(channel->GetSupportedProtocols(&protocols), S_OK);
    ASSERT_TRUE(protocols.m_str);
    EXPECT_EQ(protocols.str(), L"");
    ASSERT_EQ(channel->AddSupportedProtocol(CComBSTR(kHart), CComBSTR(L"HART")), S_OK);
    EXPECT_EQ(Text([&](BSTR* out) { return channel->GetSupportedProtocols(out); }),
              Text([&](BSTR* out) { return channel->GetSupportedProtocolsXML(out); }));
    EXPECT_EQ(channel->GetSupportedProtocols(nullptr), E_POINTER);
}

TEST_F(ChannelTest, FunctionBlockDataIsEmpty) {
    VARIANT_BOOL available = VARIANT_TRUE;
    EXPECT_EQ(channel->HasFunctionBlockData(nullptr, &available), S_OK);
    EXPECT_EQ(available, VARIANT_FALSE);
    const std::wstring data = Text([&](BSTR* out) { return channel->GetFailSafeData(nullptr, out); });
    std::wstring reason;
    EXPECT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt121, data, &reason))
        << doctest::Narrow(reason);
    CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(data, false, CNullNamespaceManager());
    ASSERT_TRUE(document);
    CComPtr<IXMLDOMElement> root;
    ASSERT_EQ(document->get_documentElement(&root), S_OK);
    EXPECT_EQ(xmlcom::NodeName(root), L"FDT");
    CComPtr<IXMLDOMNode> child;
    root->get_firstChild(&child);
    EXPECT_FALSE(child);
    EXPECT_TRUE(logger.Entries().empty());
}

TEST_F(ChannelTest, ChildrenAddressesAreTheHandlersInPlaceChanges) {
    Configure();
    const std::wstring list = L"<FDT xmlns='x-schema:DTMDeviceListSchema.xml'><DeviceList>"
                              L"<Device id='1'/><Device id='2'/></DeviceList></FDT>";
    auto set = [&](CChannel* target) {
        return Text([&](BSTR* out) { return target->SetChildrenAddresses(CComBSTR(list), out); });
    };
    topology.changeDevices = [](CDtmDeviceList& devices) {
        int address = 5;
        for (const auto& device : devices.GetDevices())
            CXMLUtilities::SetAttributeValue(device->GetElement(), L"", L"address",
                                             std::to_wstring(address++));
    };
    const std::wstring changed = set(channel);
    EXPECT_NE(changed.find(L"<Device id=\"1\" address=\"5\"/><Device id=\"2\" address=\"6\"/>"),
              std::wstring::npos)
        << doctest::Narrow(changed);
    EXPECT_EQ(topology.calls, std::vector<std::wstring>{L"Addresses CH1"});
    EXPECT_TRUE(logger.Entries().empty());

    // A result that no longer validates is logged and not handed out.
    topology.changeDevices = [](CDtmDeviceList& devices) {
        CComPtr<IXMLDOMNode> deviceList;
        ASSERT_EQ(devices.GetDevices().front()->GetElement()->get_parentNode(&deviceList), S_OK);
        CXMLUtilities::RemoveXMLElement(deviceList);
    };
    EXPECT_EQ(set(channel), L"");
    EXPECT_EQ(Entries(LOG_LEVEL_ERROR).size(), 1u);
    EXPECT_EQ(Entries(LOG_LEVEL_ERROR).back().message, L"Invalid XML format");

    CComPtr<CChannel> bare = Make(1, false);
    Configure(bare);
    CComBSTR none;
    EXPECT_EQ(bare->SetChildrenAddresses(CComBSTR(list), &none), S_OK);
    ASSERT_TRUE(none.m_str);
    EXPECT_EQ(none.str(), L"");
    EXPECT_EQ(Entries(LOG_LEVEL_ERROR).back().message, L"Class is not initialized");
    EXPECT_EQ(Entries(LOG_LEVEL_ERROR).back().location.rfind(L"CChannel::SetChildrenAdresses (", 0), 0u);
    EXPECT_EQ(channel->SetChildrenAddresses(CComBSTR(list), nullptr), E_POINTER);
}

TEST_F(ChannelTest, ChannelsAppearInTheDTMsParameterDocument) {
    Configure();
    CComPtr<CChannel> values = Make(CChannel::FLAG_TOPOLOGY | CChannel::FLAG_PROTECTION);
    ASSERT_EQ(values->SetChannelId(CComBSTR(L"PV")), S_OK);
    ASSERT_EQ(values->AddSupportedProtocol(CComBSTR(kHart), CComBSTR(L"HART")), S_OK);
    CComPtr<CChannel> bare = Make(CChannel::FLAG_COMMUNICATION);
    ASSERT_EQ(bare->SetChannelId(CComBSTR(L"NoProtocol")), S_OK);

    doctest::CDocumentDTM owner;
    for (CChannel* each : {channel.p, values.p, bare.p})
        owner.channels.push_back(CComPtr<IUnknown>(static_cast<IFdtChannel*>(each)));
    CDTMParameterDocumentImpl document;
    document.Initialize(&owner, L"");
    const std::wstring xml = document.GetParameters();
    std::wstring reason;
    EXPECT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt121, xml, &reason))
        << doctest::Narrow(reason);

    CComPtr<IXMLDOMDocument2> parsed = GetXMLLoader().LoadFromString(xml, false, CNullNamespaceManager());
    ASSERT_TRUE(parsed);
    auto modes = [&](const std::wstring& id) {
        std::wstring found;
        CComPtr<IXMLDOMNodeList> nodes;
        parsed->selectNodes(CComBSTR(L"//fdt:ChannelReference[@idref='" + id + L"']//@channelMode"), &nodes);
        long count = 0;
        nodes->get_length(&count);
        for (long n = 0; n < count; ++n) {
            CComPtr<IXMLDOMNode> node;
            nodes->get_item(n, &node);
            found += (found.empty() ? L"" : L" ") + xmlcom::NodeValueText(node);
        }
        return found;
    };
    EXPECT_EQ(modes(L"CH1"), L"communication");
    EXPECT_EQ(modes(L"PV"), L"communication processValue");
    EXPECT_EQ(
        CXMLUtilities::GetNodeValue(parsed, L"//fdt:ChannelReference[@idref='PV']//@busCategory", false),
        kHart);
    EXPECT_TRUE(xmlcom::SelectSingleNode(parsed, L"//fdt:ChannelReference[@idref='NoProtocol']"));
    EXPECT_FALSE(xmlcom::SelectSingleNode(parsed, L"//fdt:ChannelReference[@idref='NoProtocol']/*"));
}

std::wstring ChildDocument(const std::wstring& categories) {
    return L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<fdt:DtmDeviceType><fdt:BusCategories>" +
           categories + L"</fdt:BusCategories></fdt:DtmDeviceType><DtmDevice fdt:tag='Child'/></FDT>";
}

std::wstring Category(const std::wstring& id, const std::wstring& type) {
    return L"<fdt:BusCategory busCategory='" + id + L"'>" +
           (type.empty() ? L"" : L"<fdt:CommunicationTypeEntry communicationType='" + type + L"'/>") +
           L"</fdt:BusCategory>";
}

TEST_F(ChannelTest, ChildIsAcceptedForAProtocolItRequiresAndTheHandlerAgrees) {
    Configure();
    linktest::CContainerDouble container;
    dtm.containerServices = &container;
    const std::wstring lower = L"036d1498-387b-11d4-86e1-00e0987270b9";
    struct Case {
        const wchar_t* name;
        std::wstring categories;
        bool handler;
        VARIANT_BOOL expected;
        std::wstring logged; // empty: nothing logged
    } cases[] = {
        {L"only supported", Category(kHart, L"supported"), true, VARIANT_FALSE, L"Protocol is not supported"},
        {L"no type", Category(kHart, L""), true, VARIANT_TRUE, L""},
        {L"no type, no handler", Category(kHart, L""), false, VARIANT_FALSE, L""},
        {L"required, other case", Category(L"other", L"supported") + Category(lower, L"required"), true,
         VARIANT_TRUE, L""},
        {L"required elsewhere", Category(L"other", L"required"), true, VARIANT_FALSE,
         L"Protocol is not supported"},
        {L"no categories", L"", true, VARIANT_FALSE, L"Protocol is not supported"},
    };
    for (const Case& c : cases) {
        container.Add(L"child", ChildDocument(c.categories));
        CComPtr<CChannel> target = Make(CChannel::FLAG_TOPOLOGY, c.handler);
        Configure(target);
        const size_t asked = topology.calls.size();
        const size_t logged = Entries(LOG_LEVEL_ERROR).size();
        VARIANT_BOOL allowed = VARIANT_TRUE;
        EXPECT_EQ(target->ValidateAddChild(CComBSTR(L"child"), &allowed), S_OK);
        EXPECT_EQ(allowed, c.expected) << c.name;
        EXPECT_EQ(topology.calls.size() - asked, c.handler && c.logged.empty() ? 1u : 0u) << c.name;
        const auto errors = Entries(LOG_LEVEL_ERROR);
        ASSERT_EQ(errors.size(), logged + (c.logged.empty() ? 0 : 1)) << c.name;
        if (!c.logged.empty()) {
            EXPECT_EQ(errors.back().message, c.logged) << c.name;
        }
        EXPECT_TRUE(container.Balanced()) << c.name;
    }
    EXPECT_EQ(topology.calls, (std::vector<std::wstring>{L"ValidateAdd CH1", L"ValidateAdd CH1"}));
}

TEST_F(ChannelTest, ChildThatCannotBeReadIsRefusedAndReleased) {
    Configure();
    linktest::CContainerDouble container;
    dtm.containerServices = &container;
    container.AddBare(L"bare");
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"unknown", L"DTM is not found in the topology"},
        {L"bare", L"Requested interface is not supported"},
    };
    for (const auto& [tag, logged] : cases) {
        VARIANT_BOOL allowed = VARIANT_TRUE;
        EXPECT_EQ(channel->ValidateAddChild(CComBSTR(tag), &allowed), S_OK);
        EXPECT_EQ(allowed, VARIANT_FALSE);
        EXPECT_EQ(Entries(LOG_LEVEL_ERROR).back().message, logged);
        EXPECT_EQ(container.fetches[tag], 1);
    }
    EXPECT_TRUE(container.Balanced());
    EXPECT_TRUE(topology.calls.empty());
    EXPECT_EQ(channel->ValidateAddChild(CComBSTR(L"child"), nullptr), E_POINTER);
}

TEST_F(ChannelTest, RemovalsAndNoticesGoToTheHandlerWithoutLoadingTheChild) {
    Configure();
    linktest::CContainerDouble container;
    dtm.containerServices = &container;
    for (const bool accept : {true, false}) {
        topology.accept = accept;
        VARIANT_BOOL allowed = accept ? VARIANT_FALSE : VARIANT_TRUE;
        EXPECT_EQ(channel->ValidateRemoveChild(CComBSTR(L"child"), &allowed), S_OK);
        EXPECT_EQ(allowed, accept ? VARIANT_TRUE : VARIANT_FALSE);
    }
    EXPECT_EQ(channel->OnAddChild(CComBSTR(L"child")), S_OK);
    EXPECT_EQ(channel->OnRemoveChild(CComBSTR(L"child")), S_OK);
    EXPECT_EQ(topology.calls, (std::vector<std::wstring>{L"ValidateRemove CH1", L"ValidateRemove CH1",
                                                         L"Added CH1", L"Removed CH1"}));
    EXPECT_TRUE(container.fetches.empty());

    CComPtr<CChannel> bare = Make(CChannel::FLAG_TOPOLOGY, false);
    Configure(bare);
    VARIANT_BOOL allowed = VARIANT_TRUE;
    EXPECT_EQ(bare->ValidateRemoveChild(CComBSTR(L"child"), &allowed), S_OK);
    EXPECT_EQ(allowed, VARIANT_FALSE);
    EXPECT_EQ(bare->OnAddChild(CComBSTR(L"child")), S_OK);
    EXPECT_TRUE(logger.Entries().empty());
}

TEST_F(ChannelTest, AdapterFillsTheChannelAsTheExportDoes) {
    auto adapter = std::make_shared<CChannelAdapter>(static_cast<IChannelConfiguration*>(channel.p));
    adapter->SetChannelId(L"PV_Id");
    adapter->SetChannelId(L"Other_Id");
    adapter->AddSupportedProtocol(kHart, L"HART");
    EXPECT_EQ(adapter->SetParameterXML(Parameters(L"PV_Tag", L"PV_Id")), S_OK);
    EXPECT_EQ(Text([&](BSTR* out) { return channel->GetChannelId(out); }), L"PV_Id");
    EXPECT_EQ(dataSet.repository.Value(L"ChannelProperty::PV_Id::tag"), L"PV_Tag");
    EXPECT_EQ(Attribute(Text([&](BSTR* out) { return channel->GetSupportedProtocolsXML(out); }),
                        L"//fdt:BusCategory/@busCategory"),
              kHart);
    EXPECT_TRUE(FAILED(CChannelAdapter(MakeComObject<CChannel>()).SetParameterXML(Parameters(L"T", L"X"))));
}

} // namespace
