// The conditional updaters: each watches one parameter and, whenever that parameter's read or write
// notifications run, sets again the attributes that depend on it.
#pragma once

#include "DeviceModel/UpdaterBase.h"
#include "platform/base/Types.h"

#include <optional>
#include <string>

class IMenuBuilder;
class IOperations;

// Works inside the one store it was created for, on the thread that runs the notifications. A
// statement whose parameter, method or menu is absent (a working copy has no "tag", a store run
// without a menu builder has no menus) is skipped and touches nothing.
class CDeviceUpdater : public CUpdaterBase {
public:
    CDeviceUpdater(CVirtualMemory* store, IOperations* operations)
        : CUpdaterBase(store, operations, nullptr) {}

    // A read and a write of the watched value have the same effect.
    void OnValueRead() override { Update(); }
    void OnValueWritten() override { Update(); }
    virtual void Update() = 0;

    // The statements' operations, shared by updaters that repeat each other's statements.
    // The current value as an unsigned 32-bit number; none when the store lacks the parameter.
    std::optional<ULONG> Value(LONG id) const;
    void SetVisible(LONG id, bool visible) const;
    // 0 (read) when readOnly, else 2 (read and write).
    void SetReadOnly(LONG id, bool readOnly) const;
    void SetMethodValid(LONG methodId, bool valid) const;
    void SetMenuVisible(LONG menuId, bool visible) const;
    void SetImagePath(LONG id, const std::wstring& key) const;
    IOperations* GetOperations() const { return static_cast<IOperations*>(GetContext()); }
    IMenuBuilder* GetMenuBuilder() const { return static_cast<IMenuBuilder*>(GetExtraContext()); }
};

#define DTM_DECLARE_UPDATER(name)                                                                            \
    class CUpdater_##name : public CDeviceUpdater {                                                          \
    public:                                                                                                  \
        using CDeviceUpdater::CDeviceUpdater;                                                                \
        void Update() override;                                                                              \
    };

DTM_DECLARE_UPDATER(si_unit)
DTM_DECLARE_UPDATER(alarm_pv_conf)
DTM_DECLARE_UPDATER(alarm_temp_conf)
DTM_DECLARE_UPDATER(disp_mode)
DTM_DECLARE_UPDATER(cutoff_mode)
DTM_DECLARE_UPDATER(type_code)
DTM_DECLARE_UPDATER(sw_write_protect)
DTM_DECLARE_UPDATER(hw_write_protect)
DTM_DECLARE_UPDATER(analog_output_conf)
DTM_DECLARE_UPDATER(hardware_equipment)
DTM_DECLARE_UPDATER(transfer_function)

#undef DTM_DECLARE_UPDATER

// The four status-byte updaters differ only in the block of status image keys they use.
template <int N> class CUpdater_device_specific_status : public CDeviceUpdater {
public:
    using CDeviceUpdater::CDeviceUpdater;
    void Update() override;
};

using CUpdater_device_specific_status_0 = CUpdater_device_specific_status<0>;
using CUpdater_device_specific_status_1 = CUpdater_device_specific_status<1>;
using CUpdater_device_specific_status_2 = CUpdater_device_specific_status<2>;
using CUpdater_device_specific_status_3 = CUpdater_device_specific_status<3>;
