// The bodies of the zero trim and of the methods that correct the input or change the range.
#include "DTMSpecific/DeviceMethods.h"

#include "DeviceModel/NumericParameters.h"

#include <cmath>

namespace {

// The single-precision 5 % that the deviation checks compare against.
const double FIVE_PERCENT = static_cast<double>(0.05f);

bool BeyondFivePercent(FLOAT fraction) {
    return fraction > FIVE_PERCENT || fraction < -FIVE_PERCENT;
}

// Ids of the device parameters the bodies read and write.
constexpr LONG pressureValue = 4;
constexpr LONG pressureUnits = 5;
constexpr LONG pressureUSL = 6;
constexpr LONG cutoff_mode = 29;
constexpr LONG dropout_point = 30;
constexpr LONG set_output_value = 56;
constexpr LONG percentRange = 116;
constexpr LONG transfer_function = 117;
constexpr LONG upperRange_value = 118;
constexpr LONG lowerRange_value = 119;

// Both input corrections declare the same locals.
const std::vector<DeviceLocal> kCorrectionLocals = {
    {L"slen", EInt16},    {L"type_cd", EInt16}, {L"height_", EFloat},        {L"var_pv", EFloat},
    {L"var_url", EFloat}, {L"var_lrv", EFloat}, {L"tmp_hw_protect", EInt16}, {L"tmp_sw_protect", EInt16}};

} // namespace

std::wstring CMethod_zero_trim::ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) {
    result.clear();
    const CLocals locals(*this, {{L"retry", EInt16},
                                 {L"type_cd", EInt16},
                                 {L"height_", EFloat},
                                 {L"var_pv", EFloat},
                                 {L"var_url", EFloat},
                                 {L"tmp_sw_protect", EInt16},
                                 {L"tmp_hw_protect", EInt16}});
    CInt16Parameter& retry = locals.Int(0);
    CFloatParameter& var_pv = locals.Float(3);
    CFloatParameter& var_url = locals.Float(4);
    OpenDeviceChange(locals.Int(6), locals.Int(5));
    Acknowledge(Dictionary(L"this_will_affect_snsr_cal"));
    for (;;) {
        Acknowledge(Dictionary(L"apply_0_input_to_snsr"));
        SendOrStop(1, L"zero_trim_4");
        SendOrStop(14, L"zero_trim_5");
        var_pv.SetValue(DeviceFloat(pressureValue));
        var_url.SetValue(DeviceFloat(pressureUSL));
        var_pv.SetValue(static_cast<FLOAT>(double(var_pv.GetValue()) / double(var_url.GetValue())));
        if (BeyondFivePercent(var_pv.GetValue()))
            Acknowledge(Text(L"zero_trim_6"));
        Delay(3, Dictionary(L"snsr_input_stabilizing"));
        const BYTE code = Send(43);
        if (code == 0) {
            Delay(3, Dictionary(L"snsr_zero_succeeded"));
            SendCommand(194);
            End();
        }
        if (code != 9 && code != 10)
            LastErrorStop();
        retry.SetValue(static_cast<SHORT>(
            SelectFromList(Dictionary(L"zero_the_input_and_try_again"), Dictionary(L"yes_no"))));
        if (retry.GetValue() != 0)
            End();
    }
}

std::wstring CMethod_correct_inp_lrv_method::ExecuteBody(std::wstring& result, const std::wstring&,
                                                         IMethod*) {
    result.clear();
    const CLocals locals(*this, kCorrectionLocals);
    locals.Int(0).SetValue(60);
    CFloatParameter& var_pv = locals.Float(3);
    CFloatParameter& var_url = locals.Float(4);
    CFloatParameter& var_lrv = locals.Float(5);
    OpenDeviceChange(locals.Int(6), locals.Int(7));
    Acknowledge(Text(L"correct_inp_lrv_method_4"));
    Acknowledge(Dictionary(L"press_ok_when_pressure_stable"));
    SendOrStop(1, L"correct_inp_lrv_method_5");
    SendOrStop(14, L"correct_inp_lrv_method_6");
    SendOrStop(15, L"correct_inp_lrv_method_7");
    var_pv.SetValue(DeviceFloat(pressureValue));
    var_url.SetValue(DeviceFloat(pressureUSL));
    var_lrv.SetValue(DeviceFloat(lowerRange_value));
    var_pv.SetValue(static_cast<FLOAT>(double(var_pv.GetValue()) - double(var_lrv.GetValue())));
    var_pv.SetValue(static_cast<FLOAT>(double(var_pv.GetValue()) / double(var_url.GetValue())));
    if (BeyondFivePercent(var_pv.GetValue()))
        Acknowledge(Text(L"correct_inp_lrv_method_8"));
    SendOrStop(131, L"correct_inp_lrv_method_9");
    SendCommand(194);
    Delay(3, Dictionary(L"remove_pressure"));
    End();
}

std::wstring CMethod_correct_inp_urv_method::ExecuteBody(std::wstring& result, const std::wstring&,
                                                         IMethod*) {
    result.clear();
    const CLocals locals(*this, kCorrectionLocals);
    locals.Int(0).SetValue(60);
    OpenDeviceChange(locals.Int(6), locals.Int(7));
    Acknowledge(Text(L"correct_inp_urv_method_4"));
    Acknowledge(Dictionary(L"press_ok_when_pressure_stable"));
    SendOrStop(130, L"correct_inp_urv_method_5");
    Delay(3, Dictionary(L"remove_pressure"));
    End();
}

// Locals slen, tmp_hw_protect, tmp_sw_protect; the keys are the method's name with _1 to _7.
void CDeviceMethod::RunSingleCommand(LONG command) {
    const CLocals locals(*this,
                         {{L"slen", EInt16}, {L"tmp_hw_protect", EInt16}, {L"tmp_sw_protect", EInt16}});
    locals.Int(0).SetValue(60);
    const std::wstring name = GetName();
    OpenDeviceChange(locals.Int(1), locals.Int(2));
    Acknowledge(Text(name + L"_4"));
    SendOrStop(command, name + L"_5");
    Delay(3, Text(name + L"_6"));
    PutMessage(Text(name + L"_7"));
    End();
}

std::wstring CMethod_reset_correct_method::ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) {
    result.clear();
    RunSingleCommand(133);
}

std::wstring CMethod_restore_factory_setting_method::ExecuteBody(std::wstring& result, const std::wstring&,
                                                                 IMethod*) {
    result.clear();
    RunSingleCommand(192);
}

// As RunSingleCommand, with the applied pressure read and confirmed before the command.
void CDeviceMethod::RunAppliedRange(LONG command) {
    const CLocals locals(*this,
                         {{L"slen", EInt16}, {L"tmp_hw_protect", EInt16}, {L"tmp_sw_protect", EInt16}});
    locals.Int(0).SetValue(60);
    const std::wstring name = GetName();
    OpenDeviceChange(locals.Int(1), locals.Int(2));
    Acknowledge(Text(name + L"_4"));
    Acknowledge(Dictionary(L"press_ok_when_pressure_stable"));
    for (;;) {
        SendOrStop(1, name + L"_5");
        const VariableIds shown{pressureValue, pressureUnits};
        const ULONG choice = SelectFromList(Text(name + L"_6"), Text(name + L"_7"), &shown);
        if (choice == 1)
            continue;
        if (choice == 0) {
            SendOrStop(command, name + L"_8");
            SendCommand(15);
            Delay(3, Dictionary(L"remove_pressure"));
        }
        End();
    }
}

std::wstring CMethod_applied_zero_method::ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) {
    result.clear();
    RunAppliedRange(37);
}

std::wstring CMethod_applied_span_method::ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) {
    result.clear();
    RunAppliedRange(36);
}

std::wstring CMethod_set_lrv_actual_method::ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) {
    result.clear();
    const CLocals locals(*this, {{L"slen", EInt16},
                                 {L"set_val", EFloat},
                                 {L"pv_range", EFloat},
                                 {L"pv_val", EFloat},
                                 {L"pv_lrv", EFloat},
                                 {L"pv_urv", EFloat},
                                 {L"new_lrv", EFloat},
                                 {L"new_urv", EFloat},
                                 {L"pv_xfer", EInt16},
                                 {L"result", EInt16},
                                 {L"tmp_hw_protect", EInt16},
                                 {L"tmp_sw_protect", EInt16}});
    locals.Int(0).SetValue(60);
    CFloatParameter& set_val = locals.Float(1);
    CFloatParameter& pv_range = locals.Float(2);
    CFloatParameter& pv_val = locals.Float(3);
    CFloatParameter& pv_lrv = locals.Float(4);
    CFloatParameter& pv_urv = locals.Float(5);
    CFloatParameter& new_lrv = locals.Float(6);
    CFloatParameter& new_urv = locals.Float(7);
    CInt16Parameter& pv_xfer = locals.Int(8);
    CInt16Parameter& answer = locals.Int(9);
    IgnoreAll();
    CheckProtection(locals.Int(10), locals.Int(11));
    SendOrStop(15, L"set_lrv_actual_method_4");
    pv_xfer.SetValue(DeviceEnum8(transfer_function));
    if (pv_xfer.GetValue() != 0) {
        PutMessage(Text(L"set_lrv_actual_method_5"));
        End();
    }
    LoopNotice();
    for (;;) {
        Acknowledge(Text(L"set_lrv_actual_method_6"));
        // A refused entry leaves the value held before, which must not pass for the user's.
        const bool taken = GetDevVarValue(Text(L"set_lrv_actual_method_7"), set_output_value);
        set_val.SetValue(DeviceFloat(set_output_value));
        // Written so that a value that is not a number is refused too.
        if (taken && set_val.GetValue() >= 0.0f && set_val.GetValue() <= 100.0f)
            break;
        Delay(2, Text(L"set_lrv_actual_method_8"));
    }
    for (;;) {
        SendOrStop(1, L"set_lrv_actual_method_9");
        SendOrStop(2, L"set_lrv_actual_method_10");
        pv_range.SetValue(DeviceFloat(percentRange));
        pv_val.SetValue(DeviceFloat(pressureValue));
        pv_lrv.SetValue(DeviceFloat(lowerRange_value));
        pv_urv.SetValue(DeviceFloat(upperRange_value));
        const double span = double(pv_urv.GetValue()) - double(pv_lrv.GetValue());
        const double range = pv_range.GetValue();
        const double set = set_val.GetValue();
        if (range >= -199.96f && range <= 199.96f)
            new_lrv.SetValue(static_cast<FLOAT>(double(pv_lrv.GetValue()) + (range - set) * span / 100));
        else
            new_lrv.SetValue(static_cast<FLOAT>(double(pv_val.GetValue()) - set * span / 100));
        new_urv.SetValue(static_cast<FLOAT>(span + double(new_lrv.GetValue())));
        const VariableIds shown{set_output_value, pressureUnits};
        answer.SetValue(static_cast<SHORT>(
            SelectFromList(Text(L"set_lrv_actual_method_11"), Text(L"set_lrv_actual_method_12"), &shown)));
        if (answer.GetValue() == 1)
            continue;
        if (answer.GetValue() == 2)
            End();
        if (answer.GetValue() == 0) {
            AssignFloat(lowerRange_value, new_lrv.GetValue());
            AssignFloat(upperRange_value, new_urv.GetValue());
        }
        break;
    }
    SendOrStop(35, L"set_lrv_actual_method_13");
    End();
}

std::wstring CMethod_cutoff_mode_method::ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) {
    result.clear();
    const CLocals locals(*this, {{L"slen", EInt16},
                                 {L"pv_xfer", EInt16},
                                 {L"cof_mod", EInt16},
                                 {L"drop_out", EInt16},
                                 {L"flow_mode", EInt16},
                                 {L"result", EInt16},
                                 {L"cutoff_local", EInt16},
                                 {L"tmp_hw_protect", EInt16},
                                 {L"tmp_sw_protect", EInt16}});
    CInt16Parameter& pv_xfer = locals.Int(1);
    CInt16Parameter& cof_mod = locals.Int(2);
    CInt16Parameter& drop_out = locals.Int(3);
    CInt16Parameter& flow_mode = locals.Int(4);
    CInt16Parameter& answer = locals.Int(5);
    locals.Int(0).SetValue(60);
    answer.SetValue(10);
    drop_out.SetValue(10);
    flow_mode.SetValue(10);
    OpenDeviceChange(locals.Int(7), locals.Int(8));
    SendOrStop(15, L"cutoff_mode_method_4");
    SendOrStop(176, L"cutoff_mode_method_5");
    pv_xfer.SetValue(DeviceEnum8(transfer_function));
    cof_mod.SetValue(DeviceEnum8(cutoff_mode));
    if (pv_xfer.GetValue() == 0) {
        PutMessage(Text(L"cutoff_mode_method_6"));
        End();
    }
    answer.SetValue(
        static_cast<SHORT>(SelectFromList(Text(L"cutoff_mode_method_7"), Text(L"cutoff_mode_method_8"))));
    if (answer.GetValue() == 0) {
        AssignInteger(cutoff_mode, 255);
    } else {
        drop_out.SetValue(static_cast<SHORT>(
            SelectFromList(Text(L"cutoff_mode_method_9"), Text(L"cutoff_mode_method_10"))));
        flow_mode.SetValue(static_cast<SHORT>(
            SelectFromList(Text(L"cutoff_mode_method_11"), Text(L"cutoff_mode_method_12"))));
        const bool dropOut = drop_out.GetValue() != 0;
        const bool flow = flow_mode.GetValue() != 0;
        AssignInteger(cutoff_mode, dropOut ? (flow ? 2 : 0) : (flow ? 3 : 1));
        EnterDevVarValue(Text(L"cutoff_mode_method_13"), dropout_point);
    }
    flow_mode.SetValue(DeviceEnum8(cutoff_mode));
    const SHORT mode = flow_mode.GetValue();
    if (mode >= 0 && mode <= 3) {
        const VariableIds shown{dropout_point};
        Acknowledge(Text(L"cutoff_mode_method_" + std::to_wstring(14 + mode)), &shown);
    } else if (mode == 255) {
        Acknowledge(Text(L"cutoff_mode_method_18"));
    } else {
        PutMessage(Text(L"cutoff_mode_method_19"));
        End();
    }
    SendOrStop(177, L"cutoff_mode_method_20");
    End();
}
