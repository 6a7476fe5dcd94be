// Every FDT entry point of the DTM in every state a frame can bring it to: refused exactly where the
// DTM's state table refuses it, carried out everywhere else. Each case starts from a new DTM.
#include "frame/tests/EndToEnd.h"

#include "platform/base/Text.h"
#include "platform/fdt/FdtDtm.h"

#include <algorithm>
#include <functional>
#include <set>

namespace endtoend {
namespace {

enum class State {
    Up,
    NewCreated,
    ExistingCreated,
    NewEnabled,
    Running,
    Configured,
    CommunicationSet,
    Online,
    Destroyed,
    Zombie
};

const char* Name(State s) {
    static const char* names[] = {"Up",        "NewCreated", "ExistingCreated",  "NewEnabled",
                                  "Running",   "Configured", "CommunicationSet", "Online",
                                  "Destroyed", "Zombie"};
    return names[static_cast<int>(s)];
}

using S = State;
const std::set<State> kWithCommunication = {S::CommunicationSet, S::Online};
const std::set<State> kConfiguredOn = {S::Configured, S::CommunicationSet, S::Online};
const std::set<State> kRunningOn = {S::Running, S::Configured, S::CommunicationSet, S::Online};
const std::set<State> kEnabledOn = {S::NewEnabled, S::Running, S::Configured, S::CommunicationSet, S::Online};

class EndToEndStateSweep : public EndToEnd {
public:
    // Brings a new DTM to the state; false when a step failed.
    bool Reach(Dtm& dtm, State state) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        CComPtr<IPersistStreamInit> persist = dtm.As<IPersistStreamInit>();
        if (state == S::Up)
            return true;
        if (state == S::ExistingCreated)
            return persist->Load(StreamOf(Saved())) == S_OK;
        if (persist->InitNew() != S_OK)
            return false;
        if (state == S::NewCreated)
            return true;
        Environment(dtm);
        if (state == S::NewEnabled)
            return true;
        if (dtm.Fdt()->InitNew(CComBSTR(DeviceType(dtm)), &ok) != S_OK || !ok)
            return false;
        if (state == S::Running)
            return true;
        if (dtm.Fdt()->Config(CComBSTR(UserInformation()), &ok) != S_OK || !ok)
            return false;
        if (state == S::CommunicationSet)
            return Connect(dtm);
        if (state == S::Online) {
            // Online once the device has been checked and uploaded, while the connection stays.
            if (!Connect(dtm) || !(m_online = OpenConsole(dtm, true)))
                return false;
            return m_online->WaitForConsistency() == L"success" &&
                   m_online->DtmInformation()[L"state"] == L"Online";
        }
        if (state == S::Destroyed)
            return dtm.Fdt()->PrepareToDelete(&ok) == S_OK && ok;
        if (state == S::Zombie)
            return dtm.Fdt()->PrepareToRelease(&ok) == S_OK && ok;
        return true;
    }

    // A stream saved by a configured DTM.
    const std::vector<std::uint8_t>& Saved() {
        if (m_saved.empty()) {
            Dtm dtm = Create(L"PT-SAVED");
            StartNew(dtm);
            Save(dtm);
            m_saved = dtm.saved;
            Release(dtm);
        }
        return m_saved;
    }

    // Lets go of a DTM in whatever state the case left it: its user interface, its communication
    // (a shutdown the case started still signals), its release (a zombie tells it first).
    void Discard(Dtm& dtm, bool communicationReleaseAsked, bool releaseAsked) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        CComPtr<IDtm> fdt = dtm.Fdt();
        if (m_online)
            CloseUserInterface(m_online->InvokeId());
        m_online = nullptr;
        if (!communicationReleaseAsked)
            communicationReleaseAsked = fdt->PrepareToReleaseCommunication(&ok) == S_OK && ok;
        if (communicationReleaseAsked) {
            const auto failure = dtm.container->WaitFor(L"OnPreparedToReleaseCommunication", kWait);
            EXPECT_FALSE(failure) << *failure;
        }
        fdt->ReleaseCommunication(&ok);
        if (!releaseAsked)
            releaseAsked = SUCCEEDED(fdt->PrepareToRelease(&ok)) && ok;
        if (releaseAsked) {
            const auto failure = dtm.container->WaitFor(L"OnPreparedToRelease", kWait);
            EXPECT_FALSE(failure) << *failure;
        }
        fdt = nullptr;
        dtm.container->SetDtm(nullptr);
        dtm.object.Release();
        m_objects.erase(dtm.tag);
        m_frame->RemoveContainer(dtm.tag);
    }

    // Online: a value read from the device comes over the parent channel, so the channel the DTM
    // was given is still its own.
    bool StillReadsTheDevice() {
        const auto transactions = [&] {
            const std::vector<channel::Record> records = Parent().Records();
            return std::count_if(records.begin(), records.end(), [](const channel::Record& r) {
                return !r.answer && r.method == L"TransactionRequest";
            });
        };
        const auto before = transactions();
        try {
            m_online->Read(m_online->AllParameters().front().id);
        } catch (const frameconsole::ConsoleError& e) {
            ADD_FAILURE() << e.what();
            return false;
        }
        return transactions() > before;
    }

    CComPtr<frameconsole::CConsoleControl> m_online;
    std::vector<std::uint8_t> m_saved;
};

struct EntryPoint {
    const char* name;
    std::set<State> allowed;
    // True when the DTM carried the call out.
    std::function<bool(EndToEndStateSweep&, Dtm&)> call;
};

// The call with a result flag: S_OK and VARIANT_TRUE.
bool Flag(const std::function<HRESULT(VARIANT_BOOL*)>& call) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = call(&ok);
    return hr == S_OK && ok == VARIANT_TRUE;
}

bool Text(HRESULT hr, const CComBSTR& text) {
    return hr == S_OK && text.Length() != 0;
}

std::vector<EntryPoint> EntryPoints() {
    using T = EndToEndStateSweep;
    return {
        {"IPersistStreamInit::InitNew",
         {S::Up, S::Zombie},
         [](T&, Dtm& d) { return d.As<IPersistStreamInit>()->InitNew() == S_OK; }},
        {"IPersistStreamInit::Load",
         {S::Up, S::Zombie},
         [](T& t, Dtm& d) { return d.As<IPersistStreamInit>()->Load(T::StreamOf(t.Saved())) == S_OK; }},
        {"IPersistStreamInit::Save", kConfiguredOn, [](T& t, Dtm& d) { return t.Save(d, false) == S_OK; }},
        {"IDtm::Environment",
         {S::NewCreated, S::ExistingCreated},
         [](T&, Dtm& d) {
             return Flag(
                 [&](VARIANT_BOOL* ok) { return d.Fdt()->Environment(CComBSTR(d.tag), d.container, ok); });
         }},
        {"IDtm::InitNew",
         {S::NewEnabled},
         [](T& t, Dtm& d) {
             return Flag([&](VARIANT_BOOL* ok) { return d.Fdt()->InitNew(CComBSTR(t.DeviceType(d)), ok); });
         }},
        {"IDtm::Config",
         {S::Running},
         [](T&, Dtm& d) {
             return Flag(
                 [&](VARIANT_BOOL* ok) { return d.Fdt()->Config(CComBSTR(T::UserInformation()), ok); });
         }},
        {"IDtm::SetCommunication", {S::Configured}, [](T& t, Dtm& d) { return t.Connect(d); }},
        {"IDtm::ReleaseCommunication",
         {S::CommunicationSet},
         [](T&, Dtm& d) {
             return Flag([&](VARIANT_BOOL* ok) { return d.Fdt()->ReleaseCommunication(ok); });
         }},
        {"IDtm::PrepareToDelete",
         {S::Configured},
         [](T&, Dtm& d) { return Flag([&](VARIANT_BOOL* ok) { return d.Fdt()->PrepareToDelete(ok); }); }},
        {"IDtm::PrepareToRelease",
         {S::NewEnabled, S::Configured, S::Destroyed},
         [](T&, Dtm& d) { return Flag([&](VARIANT_BOOL* ok) { return d.Fdt()->PrepareToRelease(ok); }); }},
        {"IDtm::SetLanguage",
         {S::NewEnabled, S::Running, S::Configured, S::CommunicationSet},
         [](T&, Dtm& d) { return Flag([&](VARIANT_BOOL* ok) { return d.Fdt()->SetLanguage(1031, ok); }); }},
        {"IDtm::PrepareToReleaseCommunication", kWithCommunication,
         [](T&, Dtm& d) {
             return Flag([&](VARIANT_BOOL* ok) { return d.Fdt()->PrepareToReleaseCommunication(ok); });
         }},
        {"IDtm::PrivateDialogEnabled", kConfiguredOn,
         [](T&, Dtm& d) {
             return Flag([&](VARIANT_BOOL* ok) { return d.Fdt()->PrivateDialogEnabled(VARIANT_TRUE, ok); });
         }},
        {"IDtm::GetFunctions", kRunningOn,
         [](T&, Dtm& d) {
             CComBSTR text;
             return Text(d.Fdt()->GetFunctions(CComBSTR(kEngineering), &text), text);
         }},
        {"IDtm2::Environment2",
         {S::NewCreated, S::ExistingCreated},
         [](T&, Dtm& d) {
             return Flag([&](VARIANT_BOOL* ok) {
                 return d.As<IDtm2>()->Environment2(CComBSTR(d.tag), d.container, CComBSTR(L"1.2.1"), ok);
             });
         }},
        {"IDtm2::SetSystemGuiLabel", kEnabledOn,
         [](T&, Dtm& d) {
             return Flag(
                 [&](VARIANT_BOOL* ok) { return d.As<IDtm2>()->SetSystemGuiLabel(CComBSTR(L"PT 1"), ok); });
         }},
        {"IDtmInformation::GetInformation", kEnabledOn,
         [](T&, Dtm& d) {
             CComBSTR text;
             return Text(d.As<IDtmInformation>()->GetInformation(&text), text);
         }},
        {"IDtmActiveXInformation::GetActiveXProgId", kRunningOn,
         [](T&, Dtm& d) {
             CComBSTR text;
             return Text(
                 d.As<IDtmActiveXInformation>()->GetActiveXProgId(CComBSTR(FunctionCallOf(L"3")), &text),
                 text);
         }},
        {"IDtmChannel::GetChannels", kRunningOn,
         [](T&, Dtm& d) {
             CComPtr<IDispatch> channels;
             return d.As<IDtmChannel>()->GetChannels(&channels) == S_OK && channels;
         }},
        {"IDtmParameter::GetParameters", kConfiguredOn,
         [](T&, Dtm& d) {
             CComBSTR text;
             return Text(d.As<IDtmParameter>()->GetParameters(nullptr, &text), text);
         }},
    };
}

TEST_P(EndToEndStateSweep, EveryEntryPointIsRefusedExactlyWhereTheStateTableRefusesIt) {
    const std::vector<EntryPoint> entries = EntryPoints();
    ASSERT_FALSE(Saved().empty()) << "a configured DTM saves its data set";
    for (const State state : {S::Up, S::NewCreated, S::ExistingCreated, S::NewEnabled, S::Running,
                              S::Configured, S::CommunicationSet, S::Online, S::Destroyed, S::Zombie}) {
        for (const EntryPoint& entry : entries) {
            SCOPED_TRACE(std::string(entry.name) + " in " + Name(state));
            Dtm dtm = Create(L"PT-SWEEP");
            ASSERT_NE(dtm.object, nullptr);
            ASSERT_TRUE(Reach(dtm, state));
            const bool done = entry.call(*this, dtm);
            EXPECT_EQ(done, entry.allowed.count(state) != 0)
                << (entry.allowed.count(state) ? "refused where allowed" : "carried out where refused");
            // A refusal changes nothing: the DTM keeps its channel to the device.
            if (state == S::Online && !done) {
                EXPECT_TRUE(StillReadsTheDevice()) << "the refused call cut the DTM off the device";
            }
            const std::string name = entry.name;
            Discard(dtm, done && name == "IDtm::PrepareToReleaseCommunication",
                    state == S::Zombie || (done && name == "IDtm::PrepareToRelease"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fdt, EndToEndStateSweep, ::testing::Values("1.2", "1.2.1"), [](const auto& info) {
    return std::string(info.param) == "1.2" ? "Fdt12" : "Fdt121";
});

} // namespace
} // namespace endtoend
