#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/tests/StoreFixture.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

using VirtualMemoryTest = StoreFixture;

namespace {

class CKeyFilter : public INotificationFilter {
public:
    explicit CKeyFilter(std::wstring accepted) : m_accepted(std::move(accepted)) {}
    bool ShouldNotify(LONG, const std::wstring& key) override { return key == m_accepted; }

private:
    std::wstring m_accepted;
};

// Kind 4 without a value, as the records are.
class CRecordParameter : public CParameterBase {
public:
    CRecordParameter(CVirtualMemory* store, LONG id) : CParameterBase(KIND_RECORD, store, id) {}
    void SetValueBytes(const BYTE*, ULONG) override {}
    LONG GetSize() const override { return 0; }
    const BYTE* GetValueData() const override { return nullptr; }
    const BYTE* GetData() const override { return nullptr; }
    CValueWrapper* GetValueWrapper() const override { return nullptr; }
    std::wstring GetEngineeringValue() const override { return std::wstring(); }
    bool SetFromEngineeringValue(const std::wstring&, std::wstring&) override { return false; }
};

} // namespace

TEST_F(VirtualMemoryTest, DuplicateIdsAreLoggedAndTheNewParameterWins) {
    auto* first = Declare<CUInt8Parameter>(5);
    auto* second = Declare<CUInt8Parameter>(5);
    EXPECT_EQ(second, store.GetParameter(5));
    // Both additions count: index 1 is inside the count although no parameter has id 1.
    EXPECT_EQ(nullptr, store.GetAt(1));
    EXPECT_THROW(store.GetAt(2), std::out_of_range);
    // The displaced one stays alive for those that still refer to it.
    EXPECT_EQ(L"p5", first->GetName());

    auto entries = log.Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(LOG_LEVEL_ERROR, entries.back().level);
    EXPECT_EQ(L"Access violation!", entries.back().message);
    EXPECT_EQ(L"Parameter id 5 is used twice", entries.back().details);
    EXPECT_EQ(L">>DeviceModel<<", entries.back().category);

    Declare<CUInt8Parameter>(-1);
    Declare<CUInt8Parameter>(-1);
    entries = log.Entries();
    EXPECT_EQ(LOG_LEVEL_WARNING, entries.back().level);
    EXPECT_EQ(L"Parameter with unknwon address used. Is this is a local varisble in a method?",
              entries.back().message);
    EXPECT_EQ(L"Parameter id -1 is used twice", entries.back().details);
}

// Ids in any order are all found and visited in ascending order; a parameter added under two ids
// is deleted once with the store (the sanitizers see a second delete).
TEST(VirtualMemoryOrder, IdsInAnyOrderAndOneParameterUnderTwoIds) {
    auto store = std::make_unique<CVirtualMemory>(nullptr, nullptr, L"OfflineParameters", false);
    for (const LONG id : {7, 3, 9, 1, 8}) {
        auto* parameter = new CUInt8Parameter(store.get(), id, L"p" + std::to_wstring(id));
        store->Add(parameter, id);
        if (id == 9)
            store->Add(parameter, 10);
    }
    for (const LONG id : {1, 3, 7, 8, 9, 10})
        ASSERT_NE(store->GetParameter(id), nullptr) << id;
    EXPECT_EQ(store->GetParameter(9), store->GetParameter(10));
    std::vector<LONG> readable;
    store->GetReadableParameters(readable);
    EXPECT_TRUE(std::is_sorted(readable.begin(), readable.end()));
    store.reset();
}

TEST_F(VirtualMemoryTest, LookupErrors) {
    Declare<CUInt16Parameter>(0);
    auto* record = new CRecordParameter(&store, 9);
    store.Add(record, 9);
    const size_t before = log.Entries().size();

    EXPECT_EQ(nullptr, store.GetParameter(77));
    EXPECT_EQ(L"Parameter id 77 not found", log.Entries().back().details);
    try {
        store.GetPrimitiveParameter(77);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Parameter is unknown", e.what());
    }
    EXPECT_EQ(L"Access violation!", log.Entries().back().message);
    try {
        store.GetPrimitiveParameter(9);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Parameter is not of type primitive", e.what());
    }
    EXPECT_EQ(L"Type violation!", log.Entries().back().message);
    EXPECT_EQ(before + 3, log.Entries().size());

    try {
        store.GetAt(5);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ("Invalid index", e.what());
    }
    EXPECT_THROW(store.GetAt(-1), std::out_of_range);
    EXPECT_EQ(nullptr, store.GetAt(1));
    EXPECT_NE(nullptr, store.GetAt(0));
    EXPECT_THROW(store.GetCheckedParameter(9), std::runtime_error);
    const BYTE one = 1;
    EXPECT_THROW(store.SetValue(77, &one, 1), std::runtime_error);
    EXPECT_THROW(store.SetValue(0, &one, 1), std::invalid_argument);
    EXPECT_TRUE(store.Contains(9));
    EXPECT_FALSE(store.Contains(10));
}

TEST_F(VirtualMemoryTest, CheckedParameterNeedsANumericWrapper) {
    struct CStringLike : CPrimitiveParameter {
        struct Wrapper : CValueWrapper {
            Wrapper(CVirtualMemory* s, LONG id) : CValueWrapper(81, s, id) { ReserveBytes(nullptr, 0); }
            LONG GetSize(USHORT = CURRENT_BUFFER) const override { return 0; }
        };
        CStringLike(CVirtualMemory* s, LONG id) : CPrimitiveParameter(s, id) {
            SetValueWrapper(std::make_unique<Wrapper>(s, id));
        }
    };
    auto* number = Declare<CUInt16Parameter>(1);
    store.Add(new CStringLike(&store, 2), 2);
    EXPECT_EQ(number, store.GetCheckedParameter(1));
    EXPECT_THROW(store.GetCheckedParameter(2), std::exception);
    EXPECT_NE(nullptr, store.GetPrimitiveParameterChecked(2));
}

TEST_F(VirtualMemoryTest, SetValueNotifiesTheParameterAlwaysAndItsDependentsOnChange) {
    auto* unit = Declare<CUInt8Parameter>(10);
    auto* pv = Declare<CFloatParameter>(11);
    auto* sv = Declare<CFloatParameter>(12);
    unit->AddDependentParameter(pv);
    unit->AddDependentParameter(sv);
    int writes = 0;
    unit->AddUpdater(new CCountingUpdater(&store, nullptr, &writes));

    const BYTE seven = 7;
    store.SetValue(10, &seven, 1);
    EXPECT_EQ(7, unit->GetValueWrapper()->GetUChar());
    EXPECT_EQ(1, writes);
    EXPECT_EQ((std::vector<std::pair<LONG, std::wstring>>{{100, L"10"}, {100, L"11"}, {100, L"12"}}),
              ui.Events());

    ui.notifications.clear();
    store.SetValue(10, &seven, 1);
    EXPECT_EQ(1, writes);
    EXPECT_EQ((std::vector<std::pair<LONG, std::wstring>>{{100, L"10"}}), ui.Events());

    // Without a UI manager the value is still written.
    store.SetUIManager(nullptr);
    ui.notifications.clear();
    const BYTE eight = 8;
    store.SetValue(10, &eight, 1);
    EXPECT_EQ(8, unit->GetValueWrapper()->GetUChar());
    EXPECT_TRUE(ui.notifications.empty());
}

TEST_F(VirtualMemoryTest, ReadNotificationsRaise130OnlyWithUpdaters) {
    auto* plain = Declare<CUInt8Parameter>(1);
    auto* watched = Declare<CUInt8Parameter>(2);
    auto* disabled = Declare<CUInt8Parameter>(3);
    int reads = 0;
    watched->AddUpdater(new CCountingUpdater(&store, &reads));
    disabled->AddUpdater(new CCountingUpdater(&store, &reads));
    disabled->SetUpdatersEnabled(false);
    (void)plain;

    store.RunReadNotifications(1);
    store.RunReadNotifications(2);
    store.RunReadNotifications(3);
    store.RunReadNotifications(99);
    EXPECT_EQ(1, reads);
    EXPECT_EQ((std::vector<std::pair<LONG, std::wstring>>{{130, L"2"}, {130, L"3"}}), ui.Events());
}

TEST_F(VirtualMemoryTest, NotificationKeysFilterAndIdText) {
    store.AddNotificationKey(L"Wendrake.UICtrl");
    store.NotifyChange(110, -1);
    ASSERT_EQ(2u, ui.notifications.size());
    EXPECT_EQ((Notification{L"Calderis.KorvanePyrel1Ctrl", 110, L"4294967295"}), ui.notifications[0]);
    EXPECT_EQ(L"Wendrake.UICtrl", ui.notifications[1].key);

    CKeyFilter filter(L"Wendrake.UICtrl");
    store.SetNotificationFilter(&filter);
    ui.notifications.clear();
    store.NotifyChangeText(100, L"42");
    ASSERT_EQ(1u, ui.notifications.size());
    EXPECT_EQ((Notification{L"Wendrake.UICtrl", 100, L"42"}), ui.notifications[0]);
}

TEST_F(VirtualMemoryTest, WorkingCopyLifecycle) {
    auto* p = Declare<CUInt16Parameter>(1);
    auto* q = Declare<CUInt16Parameter>(2);
    IParameterBufferAdministration* admin = store.GetBufferAdministration();

    EXPECT_FALSE(admin->DiscardChanges());
    EXPECT_FALSE(admin->Commit());
    EXPECT_FALSE(admin->HasChanges());

    admin->CreateWorkingCopy();
    EXPECT_FALSE(admin->HasChanges());
    EXPECT_FALSE(admin->Commit());
    EXPECT_FALSE(admin->IsModified());

    q->GetValueWrapper()->SetUShort(5);
    std::vector<LONG> modified;
    store.GetModifiedParameters(modified);
    EXPECT_EQ((std::vector<LONG>{2}), modified);
    EXPECT_TRUE(admin->HasChanges());
    EXPECT_TRUE(admin->DiscardChanges());
    EXPECT_EQ(0, q->GetValueWrapper()->GetUShort());
    EXPECT_FALSE(admin->HasChanges());

    p->GetValueWrapper()->SetUShort(9);
    EXPECT_TRUE(admin->Commit());
    EXPECT_TRUE(admin->IsModified());
    EXPECT_EQ((std::vector<BYTE>{9, 0, 0, 0}), ValueBytes());
    // The working copy stays after a commit.
    EXPECT_NE(store.GetBuffer(false), store.GetBuffer(true));
    EXPECT_FALSE(admin->Commit());
    EXPECT_TRUE(admin->IsModified());
    admin->ResetModified();
    EXPECT_FALSE(admin->IsModified());
}

TEST_F(VirtualMemoryTest, CopyToAndFromUseTheWorkingCopyWhenPresent) {
    auto* p = Declare<CUInt16Parameter>(1);
    p->GetValueWrapper()->SetUShort(0x0201);
    IParameterBufferAdministration* admin = store.GetBufferAdministration();

    CBinaryBuffer out;
    admin->CopyTo(out);
    EXPECT_TRUE(out == *store.GetBuffer(false));

    admin->CreateWorkingCopy();
    p->GetValueWrapper()->SetUShort(0x0403);
    admin->CopyTo(out);
    EXPECT_EQ(0x03, out.GetData()[0]);

    CBinaryBuffer in;
    const BYTE bytes[2] = {0x0A, 0x0B};
    in.SetData(bytes, 2);
    admin->CopyFrom(in);
    EXPECT_EQ(0x0B0A, p->GetValueWrapper()->GetUShort());
    EXPECT_EQ((std::vector<BYTE>{0x01, 0x02}), ValueBytes());
    EXPECT_TRUE(admin->Commit());
    EXPECT_EQ((std::vector<BYTE>{0x0A, 0x0B}), ValueBytes());
}

TEST_F(VirtualMemoryTest, IdListsInAscendingIdOrder) {
    CVirtualMemory online(nullptr, &services, L"OnlineParameters", true);
    auto* p3 = Declare<CUInt8Parameter>(3);
    auto* p1 = Declare<CUInt8Parameter>(1);
    auto* p2 = Declare<CUInt8Parameter>(2);
    for (LONG id : {3L, 1L, 2L})
        online.Add(new CUInt8Parameter(&online, id, L"o"), id);
    p3->GetValueWrapper()->SetUChar(1);
    p1->GetValueWrapper()->SetUChar(1);
    p2->SetHandling(1);
    p3->SetHandling(5);
    p1->AddUpdater(new CCountingUpdater(&store));
    p3->AddUpdater(new CCountingUpdater(&store));

    std::vector<LONG> ids;
    store.GetDifferingParameters(ids, &online);
    EXPECT_EQ((std::vector<LONG>{1, 3}), ids);
    ids.clear();
    store.GetReadableParameters(ids);
    EXPECT_EQ((std::vector<LONG>{1}), ids);
    ids.clear();
    store.GetParametersWithUpdaters(ids);
    EXPECT_EQ((std::vector<LONG>{1, 3}), ids);

    // A parameter the other store lacks fails the comparison.
    Declare<CUInt8Parameter>(4);
    ids.clear();
    EXPECT_THROW(store.GetDifferingParameters(ids, &online), std::runtime_error);
}

TEST_F(VirtualMemoryTest, RunUpdatersHandsTheExtraContextToEveryUpdater) {
    auto* a = Declare<CUInt8Parameter>(1);
    auto* b = Declare<CUInt8Parameter>(2);
    int reads = 0;
    auto* ua = new CCountingUpdater(&store, &reads);
    auto* ub = new CCountingUpdater(&store, &reads);
    a->AddUpdater(ua);
    b->AddUpdater(ub);
    b->SetUpdatersEnabled(false);

    int marker = 0;
    store.RunUpdaters(&marker);
    EXPECT_EQ(1, reads);
    EXPECT_EQ(&marker, ua->lastExtraContext);
    EXPECT_EQ(&marker, ub->GetExtraContext());

    store.RunAllUpdaters();
    EXPECT_EQ(2, reads);
    EXPECT_TRUE(ui.notifications.empty());
}

TEST_F(VirtualMemoryTest, LockAndCopiesComeFromTheOwningRegistry) {
    auto* p = Declare<CUInt16Parameter>(1);
    p->GetValueWrapper()->SetUShort(0x0102);
    EXPECT_EQ(nullptr, store.GetLock());
    EXPECT_EQ((std::vector<BYTE>{0x02, 0x01}), store.CopyValueBytes(1));

    CParameters registry;
    ASSERT_TRUE(registry.AddStore(&store, 1));
    EXPECT_EQ(registry.GetLock(), store.GetLock());
    EXPECT_EQ(1, store.GetId());
    EXPECT_EQ((std::vector<BYTE>{0x02, 0x01}), store.CopyValueBytes(1));
}
