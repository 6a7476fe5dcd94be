#include "dtmbase/PersistenceManager.h"

#include "DeviceModel/CommonServices.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PersistenceService.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/ErrorCode.h"
#include "common/StringObject.h"
#include "common/tests/TestServices.h"
#include "dtmbase/HART/SlaveAddressInfo.h"
#include "dtmbase/StreamWrapper.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "dtmbase/tests/DataSetRoundTrip.h"
#include "dtmbase/tests/PersistenceDoubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

using doctest::FailureOf;
using persisttest::BytesOf;
using persisttest::MemoryStream;
using persisttest::PutDWORD;
using persisttest::PutText;
using Bytes = std::vector<unsigned char>;

namespace {

const std::wstring kDeviceTypeXml =
    L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='54' deviceTypeId='13'>"
    L"<fdt:VersionInformation name='Pyrel' vendor='Orbelle' version='1' "
    L"date='2005-06-30'/></fdt:DtmDeviceType>";
const std::wstring kFormatId = L"786733B6-1A38-4008-8279-35199C31106C";

// One DTM's data set: its device type, status, the three parts and the manager over them.
struct DataSet {
    explicit DataSet(bool withDeviceType) {
        if (withDeviceType) {
            deviceType.ReadFromXML(kDeviceTypeXml);
            deviceType.ClearDirty();
        }
        registry.AddStore(&offline, CParameters::OFFLINE_STORE);
        registry.AddStore(&online, CParameters::ONLINE_STORE);
        for (CVirtualMemory* store : {&offline, &online})
            store->Add(new CUInt8Parameter(store, 1, L"pollingAddress"), 1);
        manager.Initialize(&status, &notification, &container, &hooks, &deviceType);
        manager.RegisterPart(&tag);
        manager.RegisterPart(&slave);
        manager.RegisterPart(model.GetPersistence());
    }
    void Fill() {
        status.dataSetState = 1;
        status.modifiedInDevice = true;
        tag.SetValue(L"PT-101");
        slave.SetSlaveAddress(3);
        offline.GetPrimitiveParameter(1)->GetValueWrapper()->SetUChar(42);
        manager.GetRepository().SetItem(L"channel", CComVariant(L"HART"));
    }
    CComPtr<IStream> Saved(bool clearDirty = false) {
        CComPtr<IStream> stream = MemoryStream();
        manager.Save(stream, clearDirty);
        LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        return stream;
    }
    // The parts' texts, in registration order.
    std::vector<std::wstring> Parts() {
        return {tag.WriteToXML(), slave.WriteToXML(), model.GetPersistence()->WriteToXML()};
    }

    persisttest::CStatusDouble status;
    persisttest::CNotificationDouble notification;
    persisttest::CContainerDouble container;
    persisttest::CHooksDouble hooks;
    CDeviceType deviceType;
    CStringObject tag;
    CSlaveAddressInfo slave;
    CCommonServices services;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters registry;
    CPersistenceService model{&services, &registry, &notification};
    CPersistenceManager manager;
};

class PersistenceManager : public ::testing::Test {
protected:
    CRecordingLogger log;
    CFakeLanguageTexts texts;
    DataSet saved{true};
    DataSet loaded{false};
};

TEST_F(PersistenceManager, SaveWritesTheDataSetLayout) {
    saved.Fill();
    const CComPtr<IStream> stream = saved.Saved();
    Bytes expected;
    PutText(expected, kFormatId);
    PutDWORD(expected, 4);
    PutDWORD(expected, 3);
    PutText(expected, saved.deviceType.WriteToXML());
    PutDWORD(expected, 1);
    PutDWORD(expected, 1);
    PutDWORD(expected, 1);
    PutText(expected, L"channel");
    expected.insert(expected.end(), {8, 0, 10, 0, 0, 0, 'H', 0, 'A', 0, 'R', 0, 'T', 0, 0, 0});
    for (const std::wstring& part : saved.Parts())
        PutText(expected, part);
    EXPECT_EQ(expected, BytesOf(stream));
    EXPECT_NE(std::wstring::npos, saved.Parts()[2].find(L"DeviceModel"));
}

TEST_F(PersistenceManager, LoadGivesBackWhatWasSaved) {
    saved.Fill();
    const CComPtr<IStream> stream = saved.Saved();
    loaded.manager.Load(stream);
    EXPECT_EQ(saved.deviceType.WriteToXML(), loaded.deviceType.WriteToXML());
    EXPECT_EQ(1, loaded.status.dataSetState);
    EXPECT_TRUE(loaded.status.modifiedInDevice);
    EXPECT_TRUE(loaded.manager.GetRepository().GetItem(L"channel") == CComVariant(L"HART"));
    EXPECT_EQ(saved.Parts(), loaded.Parts());
    EXPECT_EQ(3, loaded.slave.GetSlaveAddress());
    EXPECT_EQ(0, loaded.manager.IsDirty());
    EXPECT_EQ((std::vector<std::wstring>{L"supported?", L"set device type", L"2", L"3"}),
              loaded.hooks.changes);
}

TEST_F(PersistenceManager, ALoadReplacesTheRepositoryItems) {
    saved.Fill();
    loaded.manager.Load(saved.Saved());
    DataSet other(true);
    other.slave.SetSlaveAddress(1);
    other.manager.GetRepository().SetItem(L"other", CComVariant(1L));
    loaded.manager.Load(other.Saved());
    EXPECT_EQ(doctest::Failure::Standard,
              FailureOf([&] { loaded.manager.GetRepository().GetItem(L"channel"); }).kind);
    EXPECT_TRUE(loaded.manager.GetRepository().GetItem(L"other") == CComVariant(1L));
}

TEST_F(PersistenceManager, ADTMWithADeviceTypeKeepsItAndStaysDirty) {
    saved.Fill();
    DataSet other(true);
    other.deviceType.SetDtmDevTypeIDVersion(7);
    const std::wstring before = other.deviceType.WriteToXML();
    other.manager.Load(saved.Saved());
    EXPECT_EQ(before, other.deviceType.WriteToXML());
    EXPECT_EQ(1, other.manager.IsDirty());
    EXPECT_EQ(L"PT-101", other.tag.GetValue());
}

TEST_F(PersistenceManager, OlderStreams) {
    saved.Fill();
    // Version 0: the device type and one text per part, read from where the stream stands.
    Bytes old{'j', 'u', 'n', 'k'};
    PutText(old, kDeviceTypeXml);
    for (const std::wstring& part : saved.Parts())
        PutText(old, part);
    CComPtr<IStream> stream = MemoryStream(old);
    LARGE_INTEGER skip{};
    skip.QuadPart = 4;
    stream->Seek(skip, STREAM_SEEK_SET, nullptr);
    loaded.manager.Load(stream);
    EXPECT_EQ(saved.Parts(), loaded.Parts());
    EXPECT_EQ(0, loaded.status.dataSetState);
    EXPECT_FALSE(loaded.status.modifiedInDevice);

    // Version 1 with one part: only the tag is read.
    DataSet fewer(false);
    Bytes one;
    PutText(one, kFormatId);
    PutDWORD(one, 1);
    PutDWORD(one, 1);
    PutText(one, kDeviceTypeXml);
    PutText(one, L"TT-7");
    fewer.manager.Load(MemoryStream(one));
    EXPECT_EQ(L"TT-7", fewer.tag.GetValue());
    EXPECT_TRUE(fewer.slave.IsDirty());

    // Version 2 adds the data-set state, version 3 the modified-in-device flag before the parts.
    for (const DWORD version : {2u, 3u}) {
        Bytes bytes;
        PutText(bytes, kFormatId);
        PutDWORD(bytes, version);
        PutDWORD(bytes, 3);
        PutText(bytes, kDeviceTypeXml);
        PutDWORD(bytes, 1);
        if (version == 3)
            PutDWORD(bytes, 1);
        for (const std::wstring& part : saved.Parts())
            PutText(bytes, part);
        DataSet target(false);
        target.manager.Load(MemoryStream(bytes));
        EXPECT_EQ(saved.Parts(), target.Parts()) << version;
        EXPECT_EQ(1, target.status.dataSetState) << version;
        EXPECT_EQ(version == 3, target.status.modifiedInDevice) << version;
    }

    // A later save is version 4 with every registered part.
    const Bytes again = BytesOf(fewer.Saved());
    Bytes header;
    PutText(header, kFormatId);
    PutDWORD(header, 4);
    PutDWORD(header, 3);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), again.begin()));
}

// Such data sets are on disk: their part was read as no address and saved as an empty one.
TEST_F(PersistenceManager, ADataSetWithoutASlaveAddressSavesOneThatLoadsTheSame) {
    saved.Fill();
    for (const std::wstring& slave :
         {std::wstring(L"<BusInformation xmlns='x-schema:DTMParameterSchema.xml'/>"),
          DataSet(true).slave.GetXML()}) {
        Bytes bytes;
        PutText(bytes, kFormatId);
        PutDWORD(bytes, 4);
        PutDWORD(bytes, 3);
        PutText(bytes, kDeviceTypeXml);
        for (DWORD value : {1, 0, 0})
            PutDWORD(bytes, value);
        PutText(bytes, L"PT-101");
        PutText(bytes, slave);
        PutText(bytes, saved.Parts()[2]);
        DataSet first(false);
        first.manager.Load(MemoryStream(bytes));
        EXPECT_EQ(ERR_STD_EXCEPTION, doctest::CodeOf([&] { first.slave.GetSlaveAddress(); }));
        DataSet second(false);
        second.manager.Load(first.Saved());
        EXPECT_EQ(first.Parts(), second.Parts());
        EXPECT_EQ(BytesOf(first.Saved()), BytesOf(second.Saved()));
    }
}

TEST_F(PersistenceManager, EveryDataSetOfTheFuzzCorpusThatLoadsSavesBack) {
    ASSERT_TRUE(std::filesystem::is_directory(DTM_DATA_SET_CORPUS));
    for (const auto& entry : std::filesystem::directory_iterator(DTM_DATA_SET_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(persisttest::SavesBackWhenLoaded(bytes)) << entry.path();
    }
}

TEST_F(PersistenceManager, ACutStreamNeverLoads) {
    saved.Fill();
    const Bytes whole = BytesOf(saved.Saved());
    for (size_t length = 0; length < whole.size(); length += 5) {
        DataSet target(false);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const doctest::Failure failure = FailureOf([&] { target.manager.Load(MemoryStream(cut)); });
        EXPECT_EQ(doctest::Failure::Base, failure.kind) << length;
        EXPECT_EQ(L"3", target.hooks.changes.back()) << length;
    }
}

TEST_F(PersistenceManager, RefusedLoadsLeaveTheDTMAlone) {
    saved.Fill();
    loaded.hooks.supported = false;
    const doctest::Failure unsupported = FailureOf([&] { loaded.manager.Load(saved.Saved()); });
    EXPECT_EQ(ERR_DEVICE_TYPE_NOT_SUPPORTED, unsupported.code);
    EXPECT_FALSE(loaded.deviceType.HasDescription());
    EXPECT_EQ(L"", loaded.tag.GetValue());
    EXPECT_EQ((std::vector<std::wstring>{L"supported?", L"3"}), loaded.hooks.changes);

    DataSet zombie(false);
    zombie.status.state = 11;
    const doctest::Failure refused = FailureOf([&] { zombie.manager.Load(saved.Saved()); });
    EXPECT_EQ(ERR_REJECTED_BY_STATE_MACHINE, refused.code);
    EXPECT_EQ(L"Reload in state Zombie not allowed!", refused.message);
    EXPECT_FALSE(zombie.deviceType.HasDescription());
}

// The slave address refuses its text after the state, the flag, the items and the tag were read.
TEST_F(PersistenceManager, ARefusedLoadAppliesNothingOfTheStream) {
    saved.Fill();
    Bytes bytes = BytesOf(saved.Saved());
    ASSERT_TRUE(persisttest::SpoilSlaveAddress(bytes, '3'));

    const doctest::Failure refused = FailureOf([&] { loaded.manager.Load(MemoryStream(bytes)); });
    EXPECT_EQ(L"Input format is not valid", refused.message);
    EXPECT_EQ(0, loaded.status.dataSetState);
    EXPECT_FALSE(loaded.status.modifiedInDevice);
    EXPECT_EQ(doctest::Failure::Standard,
              FailureOf([&] { loaded.manager.GetRepository().GetItem(L"channel"); }).kind);
    EXPECT_EQ(L"", loaded.tag.GetValue());

    DataSet existing(true);
    existing.slave.SetSlaveAddress(7);
    existing.manager.GetRepository().SetItem(L"kept", CComVariant(1L));
    existing.Saved(true);
    // Saved, then with a change not yet saved: either way it stays.
    for (const bool changed : {false, true}) {
        if (changed)
            existing.tag.SetValue(L"TT-2");
        const Bytes before = BytesOf(existing.Saved());
        EXPECT_EQ(doctest::Failure::Base,
                  FailureOf([&] { existing.manager.Load(MemoryStream(bytes)); }).kind);
        EXPECT_EQ(before, BytesOf(existing.Saved())) << changed;
        EXPECT_EQ(changed ? 1 : 0, existing.manager.IsDirty()) << changed;
    }
}

TEST_F(PersistenceManager, AThrowingHookIsLoggedAndTheWorkGoesOn) {
    saved.Fill();
    saved.hooks.throwOnChange = true;
    loaded.hooks.throwOnChange = true;
    loaded.manager.Load(saved.Saved());
    EXPECT_EQ(L"PT-101", loaded.tag.GetValue());
    EXPECT_EQ((std::vector<std::wstring>{L"4", L"5", L"supported?", L"set device type", L"2", L"3"}), [&] {
        std::vector<std::wstring> all = saved.hooks.changes;
        all.insert(all.end(), loaded.hooks.changes.begin(), loaded.hooks.changes.end());
        return all;
    }());
    size_t errors = 0;
    for (const LogEntry& entry : log.Entries())
        errors += entry.level == LOG_LEVEL_ERROR;
    EXPECT_EQ(4u, errors);
}

TEST_F(PersistenceManager, PersistSizeIsWhatASaveWritesAndChangesNothing) {
    saved.Fill();
    EXPECT_EQ(1, saved.manager.IsDirty());
    const DWORD size = saved.manager.CalculatePersistSize();
    EXPECT_TRUE(saved.hooks.changes.empty());
    EXPECT_TRUE(saved.manager.GetRepository().IsDirty());
    EXPECT_TRUE(saved.tag.IsDirty());
    EXPECT_EQ(size, BytesOf(saved.Saved()).size());
}

TEST_F(PersistenceManager, SaveWithClearDirtyClearsEverySource) {
    saved.Fill();
    saved.deviceType.SetDtmDevTypeIDVersion(2);
    saved.Saved(true);
    EXPECT_EQ(0, saved.manager.IsDirty());
    EXPECT_FALSE(saved.deviceType.IsDirty());
    EXPECT_FALSE(saved.manager.GetRepository().IsDirty());
    for (IPersistence* part :
         std::initializer_list<IPersistence*>{&saved.tag, &saved.slave, saved.model.GetPersistence()})
        EXPECT_FALSE(part->IsDirty());
    EXPECT_EQ(1, saved.notification.parameterChanged);

    // Any one source makes the data set modified again.
    const std::function<void()> sources[] = {
        [&] { saved.manager.SetDirty(); },
        [&] { saved.deviceType.SetDtmDevTypeIDVersion(3); },
        [&] { saved.manager.GetRepository().SetItem(L"x", CComVariant(1L)); },
        [&] { saved.tag.SetValue(L"other"); },
        [&] { saved.slave.SetSlaveAddress(9); },
    };
    for (const auto& source : sources) {
        saved.Saved(true);
        ASSERT_EQ(0, saved.manager.IsDirty());
        source();
        EXPECT_EQ(1, saved.manager.IsDirty());
    }
}

TEST_F(PersistenceManager, AFailingPartStillRunsTheEndHookAndKeepsTheDataSetDirty) {
    persisttest::CFailingPart failing;
    saved.Fill();
    saved.Saved(true);
    saved.manager.SetDirty();
    saved.notification.parameterChanged = 0;
    saved.manager.RegisterPart(&failing);
    const doctest::Failure failure = FailureOf([&] { saved.manager.Save(MemoryStream(), true); });
    EXPECT_EQ(doctest::Failure::Base, failure.kind);
    EXPECT_NE(std::wstring::npos, failure.location.find(L"CPersistenceManager::WriteToStream"));
    EXPECT_EQ(L"5", saved.hooks.changes.back());
    EXPECT_EQ(1, saved.manager.IsDirty());
    EXPECT_EQ(0, saved.notification.parameterChanged);
}

TEST_F(PersistenceManager, CountedLock) {
    DataSet& d = saved;
    EXPECT_FALSE(d.manager.UnlockDataSet());
    EXPECT_TRUE(d.manager.LockDataSet());
    EXPECT_TRUE(d.manager.LockDataSet());
    EXPECT_EQ(1, d.container.locks);
    EXPECT_TRUE(d.manager.UnlockDataSet());
    EXPECT_EQ(0, d.container.unlocks);
    EXPECT_EQ(0, d.notification.saveRequests);
    EXPECT_TRUE(d.manager.UnlockDataSet());
    EXPECT_EQ(1, d.notification.saveRequests);
    EXPECT_EQ(1, d.container.unlocks);
    EXPECT_FALSE(d.manager.IsDataSetLocked());

    // Locked by another party: nothing reaches the frame.
    d.manager.SetLockedElsewhere(true);
    EXPECT_FALSE(d.manager.LockDataSet());
    EXPECT_FALSE(d.manager.UnlockDataSet());
    EXPECT_EQ(1, d.container.locks);
    d.manager.SetLockedElsewhere(false);

    // A refused frame lock counts nothing.
    d.container.lockAnswer = false;
    EXPECT_FALSE(d.manager.LockDataSet());
    EXPECT_FALSE(d.manager.IsDataSetLocked());
}

// The frame may call back into the DTM's lock from inside its own lock call: the nested call cannot
// wait for the transition its own thread is making.
TEST_F(PersistenceManager, ALockOrUnlockReenteredFromTheFrameCallIsRefused) {
    for (const bool unlock : {false, true}) {
        auto d = std::make_unique<DataSet>(true);
        d->Saved(true);
        std::atomic<int> nested{-1};
        if (unlock) {
            ASSERT_TRUE(d->manager.LockDataSet());
            d->container.onUnlock = [&, m = &d->manager] { nested = m->UnlockDataSet(); };
        } else {
            d->container.onLock = [&, m = &d->manager] { nested = m->LockDataSet(); };
        }
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::atomic<bool> outer{false};
        std::thread caller([&, m = &d->manager] {
            outer = unlock ? m->UnlockDataSet() : m->LockDataSet();
            SetEvent(done);
        });
        if (WaitForSingleObject(done, 20000) != WAIT_OBJECT_0) {
            // Stuck waiting for itself: leave the thread and what it uses behind.
            caller.detach();
            (void)d.release();
            FAIL() << "the nested call waited for its own thread, unlock " << unlock;
        }
        caller.join();
        CloseHandle(done);
        EXPECT_EQ(0, nested) << unlock;
        EXPECT_TRUE(outer) << unlock;
        EXPECT_EQ(!unlock, d->manager.IsDataSetLocked()) << unlock;
        EXPECT_EQ(1, unlock ? d->container.unlocks.load() : d->container.locks.load()) << unlock;
        if (!unlock)
            d->manager.UnlockDataSet();
    }
}

TEST_F(PersistenceManager, RequestSaveIfModified) {
    DataSet& d = saved;
    // Still modified after the first request: the last unlock asks once more.
    d.manager.RequestSaveIfModified();
    EXPECT_EQ(2, d.notification.saveRequests);
    EXPECT_EQ(1, d.container.locks);
    EXPECT_EQ(1, d.container.unlocks);

    // The frame saves on the first request: one request.
    CComPtr<IStream> project = MemoryStream();
    d.notification.onSaveRequest = [&] { d.manager.Save(project, true); };
    d.manager.SetDirty();
    d.manager.RequestSaveIfModified();
    EXPECT_EQ(3, d.notification.saveRequests);

    // Not modified: nothing.
    d.manager.RequestSaveIfModified();
    EXPECT_EQ(3, d.notification.saveRequests);
    EXPECT_EQ(2, d.container.locks);
}

TEST_F(PersistenceManager, ALockLeftHeldIsLogged) {
    {
        DataSet d(true);
        d.manager.LockDataSet();
    }
    bool logged = false;
    for (const LogEntry& entry : log.Entries())
        logged |= entry.message == L"Missing UnlockDataSet!" && entry.level == LOG_LEVEL_ERROR;
    EXPECT_TRUE(logged);
}

TEST_F(PersistenceManager, LockAndUnlockFromTwoThreads) {
    DataSet& d = saved;
    d.Saved(true); // not modified: no save requests in the way
    auto pairs = [&] {
        for (int i = 0; i < 2000; ++i) {
            d.manager.LockDataSet();
            d.manager.UnlockDataSet();
        }
    };
    std::thread worker(pairs);
    pairs();
    worker.join();
    EXPECT_FALSE(d.manager.IsDataSetLocked());
    EXPECT_FALSE(d.manager.UnlockDataSet());
    EXPECT_EQ(d.container.locks.load(), d.container.unlocks.load());
    EXPECT_GT(d.container.locks.load(), 0);
}

} // namespace
