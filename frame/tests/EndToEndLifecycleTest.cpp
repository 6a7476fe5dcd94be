// A DTM's life in the frame under both FDT versions: new, edited, saved, connected, released; a
// second DTM from the saved stream; every entry point in every state a frame can reach.
#include "frame/tests/EndToEnd.h"

#include "platform/base/Text.h"
#include "platform/fdt/FdtDtm.h"

#include <algorithm>

namespace endtoend {
namespace {

// The names appear in this order among the calls, others between them.
::testing::AssertionResult InOrder(const std::vector<std::wstring>& calls,
                                   const std::vector<std::wstring>& names) {
    auto at = calls.begin();
    for (const std::wstring& name : names) {
        at = std::find(at, calls.end(), name);
        if (at == calls.end()) {
            std::string all;
            for (const std::wstring& c : calls)
                all += text::ToUtf8(c) + " ";
            return ::testing::AssertionFailure()
                   << "\"" << text::ToUtf8(name) << "\" missing or out of order in: " << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

size_t Count(const std::vector<std::wstring>& calls, const std::wstring& name) {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), name));
}

// A writable number of the offline menus, and a new value for it inside its range.
std::optional<std::pair<frameconsole::ParameterValue, std::wstring>>
EditableNumber(frameconsole::CConsoleControl& ui) {
    for (const frameconsole::ParameterValue& p : ui.AllParameters()) {
        wchar_t* end = nullptr;
        const double value = std::wcstod(p.value.c_str(), &end);
        if (p.value.empty() || *end != 0 || !p.available)
            continue;
        for (const double candidate : {value + 1, value - 1, value / 2})
            if (ui.Set(p.id, std::to_wstring(candidate)).empty())
                return std::pair{p, std::to_wstring(candidate)};
    }
    return std::nullopt;
}

// The parameter document without what only says whether it was loaded.
std::wstring Stored(std::wstring document) {
    for (const std::wstring state : {L" fdt:storageState=\"transient\"", L" fdt:storageState=\"persistent\""})
        if (const size_t at = document.find(state); at != std::wstring::npos)
            document.erase(at, state.size());
    return document;
}

class EndToEndLifecycle : public EndToEnd {
protected:
    void NewPath(bool online);
};

// From a new DTM to its release, with an offline edit and, when online, the identity check and upload
// of the online user interface between SetCommunication and the release of the communication.
void EndToEndLifecycle::NewPath(bool online) {
    const Residue before = Held();
    {
        Dtm dtm = Create(L"PT-101");
        ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
        if (IsSkipped())
            return;
        EXPECT_TRUE(InOrder(dtm.container->CallNames(), {L"GetXMLSchemaPath"}));
        EXPECT_EQ(Count(dtm.container->CallNames(), L"LockDataSet"), 0u);

        const std::wstring functions =
            Text([&](BSTR* t) { return dtm.Fdt()->GetFunctions(CComBSTR(kEngineering), t); });
        EXPECT_NE(functions.find(L"functionId"), std::wstring::npos) << text::ToUtf8(functions);
        const std::wstring parameters =
            Text([&](BSTR* t) { return dtm.As<IDtmParameter>()->GetParameters(nullptr, t); });
        EXPECT_NE(parameters.find(L"DtmDevice"), std::wstring::npos) << text::ToUtf8(parameters);

        // An offline edit, committed: the DTM asks for the save; the frame's own save after it.
        CComPtr<frameconsole::CConsoleControl> offline = OpenConsole(dtm, false);
        ASSERT_NE(offline, nullptr);
        ASSERT_TRUE(EditableNumber(*offline));
        offline->Close();
        offline = nullptr;
        EXPECT_TRUE(WaitForCall(dtm, L"SaveRequest", 0));
        EXPECT_EQ(Save(dtm), S_OK);
        EXPECT_EQ(dtm.As<IPersistStreamInit>()->IsDirty(), S_FALSE);

        ASSERT_TRUE(Connect(dtm));
        if (online) {
            CComPtr<frameconsole::CConsoleControl> ui = OpenConsole(dtm, true);
            ASSERT_NE(ui, nullptr);
            EXPECT_EQ(ui->WaitForConsistency(), L"success");
            EXPECT_TRUE(CloseUserInterface(ui->InvokeId()));
            const wchar_t* told = FdtVersion() == "1.2" ? L"OnOnlineStateChanged" : L"OnStateChanged";
            EXPECT_TRUE(InOrder(dtm.container->CallNames(), {L"SaveRequest", told}));
        }
        ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
        EXPECT_TRUE(
            InOrder(dtm.container->CallNames(), {L"GetXMLSchemaPath", L"LockDataSet", L"SaveRequest",
                                                 L"UnlockDataSet", L"OnPreparedToReleaseCommunication"}));
        if (FdtVersion() == "1.2") {
            EXPECT_EQ(Count(dtm.container->CallNames(), L"OnStateChanged"), 0u) << "no IDtmEvents2 under 1.2";
        }
        EXPECT_EQ(Save(dtm), S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(dtm.Fdt()->PrepareToDelete(&ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
        const size_t mark = dtm.container->CallNames().size();
        ASSERT_NO_FATAL_FAILURE(Release(dtm));
        EXPECT_TRUE(InOrder(dtm.CallsFrom(mark), {L"OnPreparedToRelease"}));
    }
    EXPECT_EQ(Registration().Call("DllCanUnloadNow"), S_OK) << "the object is gone at the last release";
    const Residue after = HeldOnceSettled(before);
    EXPECT_EQ(after.threads, before.threads) << "no DTM thread left";
    EXPECT_EQ(after.windows, before.windows) << "no DTM window left";
}

TEST_P(EndToEndLifecycle, NewPathFromInitNewToPrepareToReleaseCallsAndEventsInOrder) {
    NewPath(false);
}

TEST_P(EndToEndLifecycle, NewPathWithOnlineWorkLeavesNothingAfterTheRelease) {
    NewPath(true);
}

TEST_P(EndToEndLifecycle, AnOfflineEditIsCommittedAndTheDtmAsksForTheSave) {
    Dtm dtm = Create(L"PT-103");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    const size_t mark = dtm.container->CallNames().size();
    CComPtr<frameconsole::CConsoleControl> offline = OpenConsole(dtm, false);
    ASSERT_NE(offline, nullptr);
    EXPECT_TRUE(offline->IsEditingAllowed());
    std::optional<std::pair<frameconsole::ParameterValue, std::wstring>> edited;
    ENDTOEND_DTM_PART(edited = EditableNumber(*offline));
    ASSERT_TRUE(edited) << "no writable number in the offline menus";
    offline->Close();
    // The audit trail and the save request come from the DTM's threads, in their own time.
    for (const wchar_t* call :
         {L"OnAuditTrailEvent", L"OnEndTransaction", L"SaveRequest", L"OnParameterChanged"})
        EXPECT_TRUE(WaitForCall(dtm, call, mark)) << text::ToUtf8(call);
    EXPECT_TRUE(InOrder(dtm.CallsFrom(mark),
                        {L"LockDataSet", L"OnStartTransaction", L"OnAuditTrailEvent", L"OnEndTransaction"}));
    EXPECT_TRUE(
        InOrder(dtm.CallsFrom(mark), {L"LockDataSet", L"CloseActiveXControlRequest", L"UnlockDataSet"}));
    EXPECT_FALSE(Frame().Project().Find(dtm.tag)->stream.empty()) << "the frame saved on the DTM's request";
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

TEST_P(EndToEndLifecycle, ASecondDtmLoadsTheStreamAsItWasAndSavesTheSameBytes) {
    Dtm first = Create(L"PT-102");
    ASSERT_NO_FATAL_FAILURE(StartNew(first));
    if (IsSkipped())
        return;
    std::vector<frameconsole::ParameterValue> values;
    {
        CComPtr<frameconsole::CConsoleControl> offline = OpenConsole(first, false);
        ASSERT_NE(offline, nullptr);
        values = offline->AllParameters();
        ASSERT_FALSE(values.empty());
        CloseUserInterface(offline->InvokeId());
    }
    ASSERT_EQ(Save(first), S_OK);
    const std::wstring document =
        Stored(Text([&](BSTR* t) { return first.As<IDtmParameter>()->GetParameters(nullptr, t); }));
    const std::vector<std::uint8_t> stream = first.saved;
    ASSERT_NO_FATAL_FAILURE(Release(first));

    Dtm second = Create(L"PT-102");
    ASSERT_NO_FATAL_FAILURE(StartExisting(second, stream));
    EXPECT_EQ(Stored(Text([&](BSTR* t) { return second.As<IDtmParameter>()->GetParameters(nullptr, t); })),
              document)
        << "tag, slave address, data-set state and modified flag as saved";
    EXPECT_EQ(second.As<IPersistStreamInit>()->IsDirty(), S_FALSE);
    {
        CComPtr<frameconsole::CConsoleControl> offline = OpenConsole(second, false);
        ASSERT_NE(offline, nullptr);
        const std::vector<frameconsole::ParameterValue> loaded = offline->AllParameters();
        ASSERT_EQ(loaded.size(), values.size()) << "the same items";
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(loaded[i].id, values[i].id);
            EXPECT_EQ(loaded[i].value, values[i].value) << text::ToUtf8(values[i].label);
        }
        CloseUserInterface(offline->InvokeId());
    }
    ASSERT_EQ(Save(second, false), S_OK);
    EXPECT_EQ(second.saved, stream) << "saved unchanged, the same bytes";
    ASSERT_NO_FATAL_FAILURE(Release(second));
}

INSTANTIATE_TEST_SUITE_P(Fdt, EndToEndLifecycle, ::testing::Values("1.2", "1.2.1"), [](const auto& info) {
    return std::string(info.param) == "1.2" ? "Fdt12" : "Fdt121";
});

} // namespace
} // namespace endtoend
