#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/tests/StoreFixture.h"

#include <stdexcept>

using PrimitiveParameterTest = StoreFixture;

namespace {

class CFakeChecker : public IValueChecker {
public:
    bool Check(CPrimitiveParameter&, std::wstring& message) override {
        ++checks;
        message = L"value looks wrong";
        return verdict;
    }
    bool Repair(CPrimitiveParameter&) override {
        ++repairs;
        return repairAnswer;
    }
    bool verdict = true;
    bool repairAnswer = false;
    int checks = 0;
    int repairs = 0;
};

class CRecordingListener : public IParameterListener {
public:
    void OnValueRead(LONG id, LONG storeId) override { calls.push_back({L"read", id, storeId}); }
    void OnValueWritten(LONG id, LONG storeId) override { calls.push_back({L"written", id, storeId}); }
    struct Call {
        std::wstring what;
        LONG id;
        LONG storeId;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
};

} // namespace

TEST_F(PrimitiveParameterTest, DefaultsAfterConstruction) {
    auto* p = Declare<CUInt8Parameter>(3);
    EXPECT_EQ(HANDLING_READ_WRITE, p->GetHandling());
    EXPECT_TRUE(p->IsVisible());
    EXPECT_FALSE(p->IsDynamic());
    EXPECT_FALSE(p->GetNotifyChanges());
    EXPECT_TRUE(p->GetExpiry());
    EXPECT_TRUE(p->IsValueValid());
    EXPECT_TRUE(p->GetUpdatersEnabled());
    EXPECT_EQ(0, p->GetTransmitAsIs());
    EXPECT_EQ(0, p->GetPreEditAction());
    EXPECT_EQ(L"<AdditionalDescription/>", p->GetAdditionalDescription());
    EXPECT_NEAR(static_cast<double>(CParameterBase::CurrentTimeStamp()),
                static_cast<double>(p->GetChangeTimeStamp()), 5.0);
    EXPECT_GT(p->GetChangeTimeStamp(), 1600000000);
}

TEST_F(PrimitiveParameterTest, AttributeSettersNotifyOnlyWhileSwitchedOn) {
    auto* p = Declare<CUInt8Parameter>(4);
    CFakeOperations operations;
    p->SetVisible(false);
    p->SetLabel(L"disp_unit_Label");
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(L"disp_unit_Label", p->GetLabel());
    EXPECT_TRUE(ui.notifications.empty());

    p->SetNotifyChanges(true);
    p->SetVisible(true);
    p->SetVisible(true);
    p->SetLabel(L"a");
    p->SetHelp(L"b");
    p->SetHandling(0);
    p->SetDynamic(true);
    p->SetUnit(L"UNIT_KPA");
    p->SetUnitParameter(nullptr);
    p->SetPreEditAction(20001, &operations);
    p->SetPostEditAction(20002, &operations);
    EXPECT_EQ(10u, CountEvents(110));
    EXPECT_EQ(ui.notifications.size(), CountEvents(110));
    EXPECT_EQ(L"4", ui.notifications.front().data);

    // These never notify.
    const size_t before = ui.notifications.size();
    p->SetPreReadAction(1);
    p->SetPreWriteAction(2);
    p->SetPostReadAction(3);
    p->SetPostWriteAction(4);
    p->SetOptionFlag(2);
    p->AddDependentParameter(p);
    EXPECT_EQ(before, ui.notifications.size());
    EXPECT_EQ(3, p->GetPostReadAction());
    EXPECT_EQ(2, p->GetOptionFlag());
}

TEST_F(PrimitiveParameterTest, SetValueBytesWritesAndRunsUpdatersOnlyOnChange) {
    auto* p = Declare<CUInt16Parameter>(1);
    int reads = 0, writes = 0;
    p->AddUpdater(new CCountingUpdater(&store, &reads, &writes));
    CRecordingListener listener;
    p->AddListener(&listener);
    store.SetId(1);

    const BYTE zero[2] = {0, 0};
    p->SetValueBytes(zero, 2);
    EXPECT_EQ(0, writes);
    EXPECT_TRUE(listener.calls.empty());

    const BYTE value[2] = {0x10, 0x00};
    p->SetValueBytes(value, 2);
    EXPECT_EQ(1, writes);
    EXPECT_EQ(0, reads);
    EXPECT_EQ(0x10, p->GetValueWrapper()->GetUShort());
    EXPECT_EQ((std::vector<CRecordingListener::Call>{{L"written", 1, 1}}), listener.calls);
    EXPECT_THROW(p->SetValueBytes(value, 1), std::invalid_argument);
    EXPECT_THROW(p->SetValueBytes(nullptr, 2), std::invalid_argument);
}

TEST_F(PrimitiveParameterTest, ReadNotificationsAnswerWhetherUpdatersAreAttached) {
    auto* p = Declare<CUInt8Parameter>(1);
    EXPECT_FALSE(p->RunReadNotifications());
    int reads = 0;
    p->AddUpdater(new CCountingUpdater(&store, &reads));
    p->AddUpdater(new CCountingUpdater(&store, &reads));
    EXPECT_TRUE(p->RunReadNotifications());
    EXPECT_EQ(2, reads);
    p->SetUpdatersEnabled(false);
    EXPECT_TRUE(p->RunReadNotifications());
    EXPECT_EQ(2, reads);
}

TEST_F(PrimitiveParameterTest, ValueCheckerDecidesAndRepairs) {
    auto* p = Declare<CUInt8Parameter>(1);
    std::wstring message;
    EXPECT_TRUE(p->CheckValue(message));

    auto* checker = new CFakeChecker;
    p->SetValueChecker(checker);
    EXPECT_TRUE(p->CheckValue(message));
    checker->verdict = false;
    // A failed check without repair still answers true; with repair the repair decides.
    EXPECT_TRUE(p->CheckValue(message));
    EXPECT_EQ(L"value looks wrong", message);
    p->SetCheckerRepair(true);
    EXPECT_FALSE(p->CheckValue(message));
    EXPECT_EQ(1, checker->repairs);
    p->SetCheckerEnabled(false);
    EXPECT_TRUE(p->CheckValue(message));
    EXPECT_EQ(3, checker->checks);

    // The read notifications run the check and ignore its answer.
    p->SetCheckerEnabled(true);
    EXPECT_FALSE(p->RunReadNotifications());
    EXPECT_EQ(4, checker->checks);
    // Replacing the checker deletes the old one (the sanitizer build would see a leak otherwise).
    p->SetValueChecker(new CFakeChecker);
}

TEST_F(PrimitiveParameterTest, UnitTextRules) {
    texts.AddText(L"UNIT_KPA", L"kPa");
    texts.AddText(L"UNIT_BAR", L"bar");
    texts.AddText(L"UNKNOWN_VALUE", L"unknown");
    auto* unitCode = Declare<CEnum8Parameter>(1);
    unitCode->AddPossibleValue(BYTE{7}, L"UNIT_BAR", L"");
    auto* pv = Declare<CFloatParameter>(2);
    auto* numericUnit = Declare<CUInt8Parameter>(3);

    EXPECT_EQ(L"", pv->GetUnitText());
    pv->SetUnitParameter(unitCode);
    EXPECT_EQ(L"unknown", pv->GetUnitText());
    unitCode->GetValueWrapper()->SetUChar(7);
    EXPECT_EQ(L"bar", pv->GetUnitText());
    pv->SetUnit(L"UNIT_KPA");
    EXPECT_EQ(L"kPa", pv->GetUnitText());

    auto* other = Declare<CFloatParameter>(4);
    other->SetUnitParameter(numericUnit);
    EXPECT_EQ(numericUnit->GetEngineeringValue(), other->GetUnitText());
}

TEST_F(PrimitiveParameterTest, EditActionsRunThroughTheExecutor) {
    auto* p = Declare<CUInt8Parameter>(1);
    EXPECT_TRUE(p->ExecutePreEditAction());
    CFakeOperations operations;
    p->SetPreEditAction(0, &operations);
    EXPECT_TRUE(p->ExecutePreEditAction());
    EXPECT_TRUE(operations.calls.empty());

    p->SetPreEditAction(20005, &operations);
    p->SetPostEditAction(20006, &operations);
    operations.answer = false;
    EXPECT_FALSE(p->ExecutePreEditAction());
    operations.answer = true;
    EXPECT_TRUE(p->ExecutePostEditAction());
    using Calls = std::vector<std::pair<LONG, std::wstring>>;
    EXPECT_EQ((Calls{{20005, L"Calderis.KorvanePyrel1Ctrl"}, {20006, L"Calderis.KorvanePyrel1Ctrl"}}),
              operations.calls);

    // A method-layer failure is logged and answers false.
    operations.throwBaseException = true;
    EXPECT_FALSE(p->ExecutePostEditAction());
    const LogEntry entry = log.Entries().back();
    EXPECT_EQ(LOG_LEVEL_ERROR, entry.level);
    EXPECT_EQ(L"", entry.category);
    EXPECT_EQ(L"CMethod::Run (Method.cpp:1)", entry.location);
    EXPECT_EQ(L"method failed", entry.message);
    EXPECT_EQ(L"details", entry.details);

    // Without notification keys the argument is empty.
    CVirtualMemory keyless(nullptr, &services, L"WorkingVM", false);
    auto* local = new CUInt8Parameter(&keyless, 1, L"local");
    keyless.Add(local, 1);
    operations.throwBaseException = false;
    local->SetPreEditAction(20007, &operations);
    EXPECT_TRUE(local->ExecutePreEditAction());
    EXPECT_EQ(L"", operations.calls.back().second);
}

namespace {
LONGLONG g_now = 0;
LONGLONG FakeNow() {
    return g_now;
}
} // namespace

TEST_F(PrimitiveParameterTest, ChangeTimeStampsReadTheReplaceableClock) {
    g_now = 1000;
    CParameterBase::SetClock(&FakeNow);
    auto* p = Declare<CUInt8Parameter>(5);
    EXPECT_EQ(1000, p->GetChangeTimeStamp());
    g_now = 1042;
    const BYTE value = 7;
    store.SetValue(5, &value, 1);
    EXPECT_EQ(1042, p->GetChangeTimeStamp());
    CParameterBase::SetClock(nullptr);
    EXPECT_GT(CParameterBase::CurrentTimeStamp(), 1600000000);
}
