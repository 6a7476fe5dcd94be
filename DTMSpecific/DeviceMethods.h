// The transmitter's 24 device methods, one class each, registered by CMethodInitializer from the
// method table of the device description.
#pragma once

#include "DTMSpecific/DeviceMethod.h"

// Each adds only its body to CDeviceMethod.
#define DTM_DEVICE_METHOD(name)                                                                              \
    class CMethod_##name final : public CDeviceMethod {                                                      \
    public:                                                                                                  \
        using CDeviceMethod::CDeviceMethod;                                                                  \
        std::wstring ExecuteBody(std::wstring& result, const std::wstring& argument,                         \
                                 IMethod* parent) override;                                                  \
    };

// Input correction and ranging, and the zero trim.
DTM_DEVICE_METHOD(correct_inp_lrv_method)
DTM_DEVICE_METHOD(correct_inp_urv_method)
DTM_DEVICE_METHOD(reset_correct_method)
DTM_DEVICE_METHOD(set_lrv_actual_method)
DTM_DEVICE_METHOD(cutoff_mode_method)
DTM_DEVICE_METHOD(applied_zero_method)
DTM_DEVICE_METHOD(applied_span_method)
DTM_DEVICE_METHOD(restore_factory_setting_method)
DTM_DEVICE_METHOD(zero_trim)
// The analog output, the trims, the simulations and their stop methods.
DTM_DEVICE_METHOD(open_contact_output_method)
DTM_DEVICE_METHOD(closed_contact_output_method)
DTM_DEVICE_METHOD(clear_contact_output_method)
DTM_DEVICE_METHOD(scaled_dac_trim)
DTM_DEVICE_METHOD(burnout_simulation_method)
DTM_DEVICE_METHOD(burnout_simulation_clear_method)
DTM_DEVICE_METHOD(return_to_normal)
DTM_DEVICE_METHOD(transmitter_loop_test)
DTM_DEVICE_METHOD(leave_fixed_current_mode)
DTM_DEVICE_METHOD(transmitter_dac_trim)
// Status, write protection, version and permanent storage.
DTM_DEVICE_METHOD(self_test)
DTM_DEVICE_METHOD(clear_status_record_method)
DTM_DEVICE_METHOD(write_protect_method)
DTM_DEVICE_METHOD(read_sw_version_method)
DTM_DEVICE_METHOD(burn_eeprom)

#undef DTM_DEVICE_METHOD
