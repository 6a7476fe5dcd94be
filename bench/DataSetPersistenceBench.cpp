// The DTM's data set with the complete generated layer (tag, slave address and the device model's
// "DeviceModel" part): a save and a load through a memory stream, and the size the frame asks for,
// which writes the whole data set once more.
#include "DTMSpecific/GeneratedLayer.h"
#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/Descriptions/DescriptionServices.h"
#include "DeviceModel/HARTDeviceModel.h"
#include "DeviceModel/HartAccessInterfaces.h"
#include "DeviceModel/PersistenceService.h"
#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "common/StringObject.h"
#include "dtmbase/HART/SlaveAddressInfo.h"
#include "dtmbase/PersistenceManager.h"
#include "dtmbase/StreamWrapper.h"
#include "dtmbase/tests/PersistenceDoubles.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const std::wstring kDeviceTypeXml =
    L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='54' deviceTypeId='13'>"
    L"<fdt:VersionInformation name='Pyrel' vendor='Orbelle' version='1' "
    L"date='2005-06-30'/></fdt:DtmDeviceType>";

class CSilentHartAccess : public IHartAccess {
public:
    bool ObtainOwnership(DWORD) override { return true; }
    void ReleaseOwnership() override {}
    bool IsConnected() override { return true; }
    void Reconnect() override {}
    std::wstring DataExchange(BYTE, const std::wstring&, CHARTStatus&) override { return std::wstring(); }
};

// One DTM's data set: the started device model and the parts the concrete core registers.
struct DataSet {
    explicit DataSet(bool withDeviceType) {
        model.InitializeFromBaseLibrary(&dtm, &access, 1, nullptr, L"Calderis.KorvanePyrel1Ctrl",
                                        L"Sorrelin.KorvanePyrel1Ctrl");
        if (withDeviceType)
            deviceType.ReadFromXML(kDeviceTypeXml);
        tag.SetValue(L"PT-101");
        slave.SetSlaveAddress(3);
        manager.Initialize(&status, &notification, &container, &hooks, &deviceType);
        manager.RegisterPart(&tag);
        manager.RegisterPart(&slave);
        manager.RegisterPart(model.GetPersistenceService()->GetPersistence());
    }

    CDescriptionServices factory;
    CGeneratedLayer layer;
    CNullDTMBase dtm;
    CSilentHartAccess access;
    CHARTDeviceModel model{&factory, &layer};
    persisttest::CStatusDouble status;
    persisttest::CNotificationDouble notification;
    persisttest::CContainerDouble container;
    persisttest::CHooksDouble hooks;
    CDeviceType deviceType;
    CStringObject tag;
    CSlaveAddressInfo slave;
    CPersistenceManager manager;
};

void Rewind(IStream* stream) {
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

void BM_SaveAndLoad(benchmark::State& state) {
    DataSet saved(true);
    DataSet loaded(false);
    DWORD size = 0;
    for (auto _ : state) {
        CComPtr<IStream> stream = CStreamWrapper::CreateMemoryStream();
        saved.manager.Save(stream, true);
        Rewind(stream);
        loaded.manager.Load(stream);
        size = GetStreamSize(stream);
    }
    state.counters["stream_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMillisecond);

void BM_GetSizeMax(benchmark::State& state) {
    DataSet saved(true);
    DWORD size = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(size = saved.manager.CalculatePersistSize());
    state.counters["stream_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_GetSizeMax)->Unit(benchmark::kMillisecond);

} // namespace
