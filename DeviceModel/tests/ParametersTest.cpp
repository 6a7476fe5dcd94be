#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/tests/StoreFixture.h"
#include "common/AutoLock.h"

#include <atomic>
#include <stdexcept>
#include <thread>

class ParametersTest : public StoreFixture {
protected:
    ParametersTest() {
        offline = Declare<CUInt16Parameter>(1);
        online.Add(new CUInt16Parameter(&online, 1, L"p1"), 1);
        EXPECT_TRUE(registry.AddStore(&online, CParameters::ONLINE_STORE));
        EXPECT_TRUE(registry.AddStore(&store, CParameters::OFFLINE_STORE));
    }

    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CUInt16Parameter* offline = nullptr;
    CParameters registry;
};

TEST_F(ParametersTest, RegistersStoresOnceUnderTheirIds) {
    EXPECT_EQ(&store, registry.GetStore(1));
    EXPECT_EQ(&online, registry.GetStore(2));
    EXPECT_EQ(1, store.GetId());
    EXPECT_EQ(2, online.GetId());

    CVirtualMemory third(nullptr, &services, L"Third", false);
    EXPECT_FALSE(registry.AddStore(&third, 1));
    EXPECT_EQ(&store, registry.GetStore(1));
    EXPECT_EQ(0, third.GetId());
    EXPECT_EQ(nullptr, third.GetLock());
    EXPECT_EQ(registry.GetLock(), store.GetLock());
}

TEST_F(ParametersTest, ForwardingFaceWorksOnTheCurrentStore) {
    IVirtualMemory& face = registry;
    EXPECT_EQ(nullptr, registry.GetCurrentStore());
    EXPECT_THROW(face.GetParameter(1), std::runtime_error);

    registry.SelectStore(1);
    EXPECT_EQ(&store, registry.GetCurrentStore());
    EXPECT_EQ(1, registry.GetCurrentStoreId());
    EXPECT_EQ(L"OfflineParameters", face.GetName());
    EXPECT_FALSE(face.IsOnline());
    const BYTE bytes[2] = {0x34, 0x12};
    face.SetValue(1, bytes, 2);
    EXPECT_EQ(0x1234, offline->GetValueWrapper()->GetUShort());
    EXPECT_EQ(0, online.GetPrimitiveParameter(1)->GetValueWrapper()->GetUShort());
    EXPECT_EQ(offline, face.GetAt(1));
    EXPECT_EQ(store.GetBufferAdministration(), face.GetBufferAdministration());
    EXPECT_EQ(registry.GetLock(), face.GetLock());
    face.SetOwner(nullptr);
    EXPECT_EQ(registry.GetLock(), store.GetLock());

    registry.SelectStore(2);
    EXPECT_TRUE(face.IsOnline());
    EXPECT_EQ(0, face.GetPrimitiveParameter(1)->GetValueWrapper()->GetUShort());
    EXPECT_EQ(registry.GetLock(), face.GetLock());
}

TEST_F(ParametersTest, UnknownStoresThrowAndKeepTheCurrentOne) {
    registry.SelectStore(2);
    try {
        registry.SelectStore(3);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Unknown data set", e.what());
    }
    EXPECT_EQ(&online, registry.GetCurrentStore());
    EXPECT_THROW(registry.GetStore(0), std::runtime_error);
    EXPECT_THROW(registry.IsStoreModified(7), std::runtime_error);

    CVirtualMemory stranger(nullptr, &services, L"Stranger", false);
    EXPECT_THROW(registry.SelectStoreByName(&stranger), std::runtime_error);
    EXPECT_EQ(&online, registry.GetCurrentStore());
    CVirtualMemory namesake(nullptr, &services, L"OfflineParameters", false);
    registry.SelectStoreByName(&namesake);
    EXPECT_EQ(&store, registry.GetCurrentStore());
    EXPECT_EQ(1, registry.GetCurrentStoreId());
}

TEST_F(ParametersTest, StoreModifiedUntilReset) {
    EXPECT_FALSE(registry.IsStoreModified(1));
    store.CreateWorkingCopy();
    offline->GetValueWrapper()->SetUShort(3);
    EXPECT_FALSE(registry.IsStoreModified(1));
    ASSERT_TRUE(store.Commit());
    {
        // The lock is re-entrant for its owner.
        CAutoLock lock(registry.GetLock());
        EXPECT_TRUE(registry.IsStoreModified(1));
    }
    EXPECT_FALSE(registry.IsStoreModified(2));
    store.ResetModified();
    EXPECT_FALSE(registry.IsStoreModified(1));
}

TEST_F(ParametersTest, CopiesForAnotherThreadWaitForTheLock) {
    registry.SelectStore(1);
    offline->GetValueWrapper()->SetUShort(0x0A0B);
    std::atomic<bool> copied{false};
    std::vector<BYTE> bytes;
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread reader;
    {
        CAutoLock lock(registry.GetLock());
        reader = std::thread([&] {
            SetEvent(started);
            bytes = registry.CopyValueBytes(1);
            copied = true;
        });
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started, 10000));
        // While the lock is held the reader cannot have copied, whatever the scheduling.
        EXPECT_FALSE(copied.load());
        offline->GetValueWrapper()->SetUShort(0x0C0D);
    }
    reader.join();
    CloseHandle(started);
    EXPECT_TRUE(copied.load());
    EXPECT_EQ((std::vector<BYTE>{0x0D, 0x0C}), bytes);
}

// A device reply written on the command worker, and a discarded edit session, wait while the frame
// thread holds the lock to read values for a view.
TEST_F(ParametersTest, WritesAndDiscardsFromAnotherThreadWaitForTheLock) {
    registry.SelectStore(1);
    store.CreateWorkingCopy();
    std::atomic<bool> done{false};
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread worker;
    {
        CAutoLock lock(registry.GetLock());
        worker = std::thread([&] {
            SetEvent(started);
            const BYTE reply[] = {0x0F, 0x0E};
            registry.SetValue(1, reply, sizeof reply);
            store.DiscardChanges();
            done = true;
        });
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started, 10000));
        EXPECT_FALSE(done.load());
        EXPECT_EQ(0u, offline->GetValueWrapper()->GetUShort());
    }
    worker.join();
    CloseHandle(started);
    EXPECT_TRUE(done.load());
}

TEST_F(ParametersTest, StoreScopeSwitchesForAWhileAndBackOnEveryExit) {
    registry.SelectStore(CParameters::ONLINE_STORE);
    try {
        CCurrentStoreScope offlineCurrent(registry, CParameters::OFFLINE_STORE);
        EXPECT_EQ(registry.GetCurrentStoreId(), CParameters::OFFLINE_STORE);
        throw std::runtime_error("left early");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(registry.GetCurrentStoreId(), CParameters::ONLINE_STORE);

    {
        CCurrentStoreScope offlineCurrent(registry, CParameters::OFFLINE_STORE);
        offlineCurrent.Restore();
        EXPECT_EQ(registry.GetCurrentStoreId(), CParameters::ONLINE_STORE);
        registry.SelectStore(CParameters::OFFLINE_STORE);
    }
    EXPECT_EQ(registry.GetCurrentStoreId(), CParameters::OFFLINE_STORE) << "restored once only";

    // An unknown store changes nothing; without a store before, none is restored.
    EXPECT_THROW(CCurrentStoreScope(registry, 7), std::runtime_error);
    EXPECT_EQ(registry.GetCurrentStoreId(), CParameters::OFFLINE_STORE);
    CParameters fresh;
    CVirtualMemory other(nullptr, &services, L"Other", true);
    fresh.AddStore(&other, CParameters::ONLINE_STORE);
    { CCurrentStoreScope onlineCurrent(fresh, CParameters::ONLINE_STORE); }
    EXPECT_EQ(fresh.GetCurrentStore(), &other);
}
