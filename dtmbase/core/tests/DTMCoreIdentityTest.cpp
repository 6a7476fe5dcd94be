// The identity check before online work, the consistency read after it, closing the connection and
// the slave address in the model: the core on its worker against the simulated transmitter.
#include "DeviceModel/CommunicationInterfaces.h"
#include "DeviceModel/CommunicationService.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/OnlineConsistencyService.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/ValueWrapper.h"
#include "dtmbase/core/tests/OnlineCoreFixture.h"

using namespace onlinecore;

namespace {

using transmitter::Fault;

class CoreIdentity : public OnlineCoreFixture {
protected:
    // Runs the step of online work; a failure it lets out is caught here, as the edit step does.
    bool Ensure() {
        return OnWorker([&] {
            try {
                core->EnsureOnlineDataSet();
            } catch (...) {
                failures++;
            }
        });
    }
    // The identity and consistency notices the control heard since the last look.
    std::vector<std::wstring> Notices(CControlDouble& to, const wchar_t* key) {
        std::vector<std::wstring> notices;
        for (const std::wstring& text : Heard(to, key)) {
            const LONG id = std::stol(text);
            if (id == 150 || id == 151 || id == 141 || id == 142)
                notices.push_back(text);
            else if (id == 140 && (notices.empty() || notices.back() != L"140"))
                notices.push_back(L"140"); // the percentages themselves are the service's
        }
        return notices;
    }
    std::vector<CFrameContainerDouble::Call> Dialogs() { return Frame(L"UserDialog"); }

    int failures = 0;
};

const std::wstring kTitle = L"Device identity";
const std::wstring kErrorText =
    L"The connected device is not of the type this DTM was made for. The connection has been closed.";
const std::vector<std::wstring> kConfirmed = {L"150:", L"151:1", L"141:", L"140", L"142:success"};
const std::vector<std::wstring> kFailed = {L"150:", L"151:2"};

} // namespace

namespace {

struct IdentityCase {
    const char* name;
    bool startedModel;
    std::optional<Fault> fault;
    std::vector<std::wstring> notices;
    bool stopMessage;
    size_t disconnects;
    LONG state;
    bool failure;
};

class CoreIdentityCases : public CoreIdentity, public ::testing::WithParamInterface<IdentityCase> {};

const IdentityCase kIdentityCases[] = {
    {"RightDevice", true, std::nullopt, kConfirmed, false, 0, 1, false},
    {"WrongDevice", true, Fault{Fault::Kind::IdentityByte, 0, -1, 0x77, 2}, kFailed, true, 1, 2, false},
    // Never connected: closing sends nothing.
    {"NoIdentificationService", false, std::nullopt, kFailed, true, 0, 2, false},
    {"SilentTransmitter", true, Fault{Fault::Kind::NoDevice, std::nullopt, -1}, kFailed, false, 0, 0, true},
};

} // namespace

TEST_P(CoreIdentityCases, OnlineWorkChecksTheIdentityOnceAndTellsOnlyTheOnlineControl) {
    const IdentityCase& c = GetParam();
    RegisterControls();
    if (!c.startedModel)
        frame.Run([&] { core->UseUnstartedModel(); });
    if (c.fault)
        device.AddFault(*c.fault);
    ASSERT_TRUE(SetCommunication());
    ASSERT_TRUE(Ensure());
    EXPECT_EQ(c.notices, Notices(*control, kOnlineProgId));
    // The consistency read tells every control; the identity only the online one.
    for (const std::wstring& notice : Notices(*other, kOfflineProgId))
        EXPECT_EQ(std::wstring::npos, notice.find(L"15")) << text::ToUtf8(notice);
    EXPECT_EQ(c.state, core->IdentityState());
    EXPECT_EQ(c.failure ? 1 : 0, failures);
    const auto dialogs = Dialogs();
    ASSERT_EQ(c.stopMessage ? 1u : 0u, dialogs.size());
    if (c.stopMessage) {
        const std::wstring& message = dialogs[0].args.at(1);
        EXPECT_NE(std::wstring::npos, message.find(L"messageType=\"messageStop\"")) << text::ToUtf8(message);
        EXPECT_NE(std::wstring::npos, message.find(L"title=\"" + kTitle + L"\"")) << text::ToUtf8(message);
        EXPECT_NE(std::wstring::npos, message.find(kErrorText)) << text::ToUtf8(message);
        EXPECT_EQ(frame.ThreadId(), dialogs[0].thread);
    }
    EXPECT_EQ(c.disconnects, ChannelRecords(L"DisconnectRequest"));
    EXPECT_EQ(0u, ChannelRecords(L"Abort"));

    // The next online action: a known result is not checked again, an unknown one is.
    device.ClearFaults();
    ASSERT_TRUE(Ensure());
    const std::vector<std::wstring> again = Notices(*control, kOnlineProgId);
    if (c.state == 0)
        EXPECT_EQ(kConfirmed, again);
    else
        EXPECT_EQ(std::vector<std::wstring>{}, again);
    EXPECT_EQ(c.state == 0 ? 1 : c.state, core->IdentityState());
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreIdentityCases, ::testing::ValuesIn(kIdentityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreIdentity, AFailedConsistencyReadLetsTheNextOnlineActionCheckAgain) {
    RegisterControls();
    ASSERT_TRUE(SetCommunication());
    ASSERT_TRUE(OnWorker([&] { core->Hart().Reconnect(); }));
    core->SetIdentityState(1);
    device.AddFault({Fault::Kind::CommunicationStatus, std::nullopt, -1, 0x02});
    ASSERT_TRUE(Ensure());
    EXPECT_EQ(0, failures);
    const std::vector<std::wstring> notices = Notices(*control, kOnlineProgId);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(L"141:", notices.front());
    EXPECT_EQ(L"142:error", notices.back());
    EXPECT_EQ(0, core->IdentityState());

    device.ClearFaults();
    ASSERT_TRUE(Ensure());
    EXPECT_EQ(kConfirmed, Notices(*control, kOnlineProgId));
    EXPECT_EQ(1, core->IdentityState());
}

// Every road of the device model to the device passes the identity check: none reconnects to a
// device it found foreign.
TEST_F(CoreIdentity, NoDeviceWorkReconnectsToADeviceFoundForeign) {
    RegisterControls();
    device.AddFault({Fault::Kind::IdentityByte, 0, -1, 0x77, 2});
    ASSERT_TRUE(SetCommunication());
    ASSERT_TRUE(Ensure());
    ASSERT_EQ(CDTMCoreImpl::kIdentityFailed, core->IdentityState());
    const size_t connects = ChannelRecords(L"ConnectRequest");
    const size_t transactions = ChannelRecords(L"TransactionRequest");
    IDeviceModel* model = core->Model();
    const struct {
        const char* name;
        std::function<void()> run;
    } work[] = {
        {"online read",
         [&] {
             CCommunicationRequest read(REQUEST_READ, 35, std::wstring());
             model->GetCommunicationService()->HandleCommunicationRequest(&read);
         }},
        {"upload",
         [&] { EXPECT_FALSE(model->GetOnlineConsistencyService()->CreateConsistentOnlineDataSet()); }},
        {"pre-edit actions", [&] { core->RunPreEditActions(2, L""); }},
        {"device question",
         [&] { EXPECT_FALSE(model->GetIdentificationService()->IsExpectedDeviceTypeConnected()); }},
    };
    for (const auto& w : work) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(OnWorker([&] {
            try {
                w.run();
            } catch (...) {
            }
        }));
        EXPECT_EQ(connects, ChannelRecords(L"ConnectRequest"));
        EXPECT_EQ(transactions, ChannelRecords(L"TransactionRequest"));
    }
    EXPECT_EQ(CDTMCoreImpl::kIdentityFailed, core->IdentityState());
}

TEST_F(CoreIdentity, CloseConnectionDisconnectsOrAbortsAndReportsNothing) {
    ASSERT_TRUE(SetCommunication());
    ASSERT_TRUE(OnWorker([&] { core->CloseConnection(); }));
    EXPECT_EQ(0u, ChannelRecords(L"DisconnectRequest")) << "not connected";
    EXPECT_EQ(0u, ChannelRecords(L"Abort"));

    using Kind = channel::ParentFault::Kind;
    // A disconnect the parent did not carry out, in whichever form it says so, ends in an abort.
    const std::pair<const char*, std::optional<Kind>> cases[] = {
        {"answered", std::nullopt},
        {"request refused", Kind::Refuse},
        {"error element", Kind::DisconnectError},
        {"error attribute", Kind::DisconnectRefusal}};
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(OnWorker([&] { core->Hart().Reconnect(); }));
        ASSERT_EQ(DTM_STATE_ONLINE, State());
        if (fault)
            m_host->AddFault({*fault, channel::RequestKind::Disconnect});
        const size_t disconnects = ChannelRecords(L"DisconnectRequest");
        const size_t aborts = ChannelRecords(L"Abort");
        ASSERT_TRUE(OnWorker([&] { core->CloseConnection(); }));
        EXPECT_EQ(disconnects + 1, ChannelRecords(L"DisconnectRequest"));
        EXPECT_EQ(aborts + (fault ? 1u : 0u), ChannelRecords(L"Abort"));
        EXPECT_EQ(DTM_STATE_COMMUNICATION_SET, State());
    }
    EXPECT_EQ(0u, FrameCalls(L"OnErrorMessage"));
}

TEST_F(CoreIdentity, TheSlaveAddressGoesIntoTheOfflineDataSetOrStaysAsItWas) {
    RegisterControls();
    auto address = [&] {
        CVirtualMemory* offline = core->Model()->GetParameters()->GetStore(CParameters::OFFLINE_STORE);
        return offline->GetCheckedParameter(1)->GetValueWrapper()->GetULong();
    };
    core->SlaveAddress().SetSlaveAddress(12);
    frame.Run([&] { core->LinkSlaveAddressWithDeviceModel(); });
    EXPECT_EQ(12u, address());
    EXPECT_EQ(0u, Errors());

    core->SlaveAddress().SetSlaveAddress(300);
    frame.Run([&] { core->LinkSlaveAddressWithDeviceModel(); });
    EXPECT_EQ(12u, address());
    const auto entries = log.Entries();
    ASSERT_EQ(1u, Errors());
    const LogEntry& entry =
        *std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.level == 1; });
    EXPECT_EQ(0u, entry.category.find(L"CDTMCoreImpl::LinkSlaveAddressWithDeviceModel ("));
    EXPECT_NE(std::wstring::npos, entry.location.find(L"CDTMCoreImpl::LinkSlaveAddressWithDeviceModel"));
    EXPECT_EQ(L"Value is out of range", entry.details);
}
