// The bodies of the methods that hold the analog output, the contact output or the burnout
// simulation, and of the stop methods that release them.
#include "DTMSpecific/DeviceMethods.h"

#include "DeviceModel/NumericParameters.h"

namespace {

constexpr LONG co_state = 16;
constexpr LONG set_burnout_sim = 57;
constexpr LONG loopCurrent = 114;

constexpr LONG CLEAR_CONTACT_OUTPUT = 20013;
constexpr LONG BURNOUT_SIMULATION_CLEAR = 20017;

// Codes 3 and 4: the value was too large or too small, which these methods take in their stride.
bool OutOfRange(BYTE code) {
    return code == 3 || code == 4;
}

} // namespace

std::wstring CMethod_return_to_normal::ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) {
    result.clear();
    const CLocals locals(*this, {});
    PutMessage(Dictionary(L"loop_may_be_returned_to_auto"));
    return result;
}

// Stopping early would leave the loop current fixed, so it repeats until the device takes the 0;
// the user ends it by cancelling the delay page.
std::wstring CMethod_leave_fixed_current_mode::ExecuteBody(std::wstring& result, const std::wstring&,
                                                           IMethod*) {
    result.clear();
    const CLocals locals(*this, {});
    AssignFloat(loopCurrent, 0.0f);
    IgnoreAll();
    do
        Delay(3, Text(L"leave_fixed_current_mode_1"));
    while (Send(40) != 0);
    PutMessage(Dictionary(L"loop_may_be_returned_to_auto"));
    return result;
}

std::wstring CMethod_transmitter_loop_test::ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) {
    result.clear();
    const CLocals locals(*this, {{L"use_abort_method", EInt16}, {L"count", EInt16}});
    CInt16Parameter& use_abort_method = locals.Int(0);
    CInt16Parameter& count = locals.Int(1);
    LoopNotice();
    IgnoreAll();
    use_abort_method.SetValue(0);
    const VariableIds shown{loopCurrent};
    // Sends command 40; the first value the device takes swaps the stop methods.
    auto fix = [&]() -> BYTE {
        const BYTE code = Send(40);
        if (use_abort_method.GetValue() == 0) {
            if (code != 0 && !OutOfRange(code))
                LastErrorStop();
            RemoveAbortMethodById(RETURN_TO_NORMAL);
            AddAbortMethodById(LEAVE_FIXED_CURRENT_MODE);
            use_abort_method.SetValue(1);
        }
        if (code != 0 && !OutOfRange(code))
            LastErrorStop();
        return code;
    };
    for (;;) {
        const ULONG choice =
            SelectFromList(Dictionary(L"choose_analog_output_level"), Text(L"transmitter_loop_test_1"));
        if (choice <= 2) {
            if (choice == 0)
                AssignFloat(loopCurrent, 4.0f);
            else if (choice == 1)
                AssignFloat(loopCurrent, 20.0f);
            else
                EnterDevVarValue(Dictionary(L"loop_output"), loopCurrent);
            if (fix() == 0)
                PutMessage(Dictionary(L"fld_dev_otpt_fixed"), &shown);
        } else if (choice == 3) {
            static const FLOAT sequence[] = {4.0f, 8.0f, 12.0f, 16.0f, 20.0f};
            for (count.SetValue(0); count.GetValue() < 5; count.Increment()) {
                AssignFloat(loopCurrent, sequence[count.GetValue()]);
                if (fix() == 0)
                    Acknowledge(Dictionary(L"fld_dev_otpt_fixed"), &shown);
            }
        } else if (choice == 4) {
            RemoveAbortMethodById(RETURN_TO_NORMAL);
            RemoveAbortMethodById(LEAVE_FIXED_CURRENT_MODE);
            AddAbortMethodById(LEAVE_FIXED_CURRENT_MODE);
            use_abort_method.SetValue(1);
            End();
        } else {
            End();
        }
    }
}

std::wstring CMethod_transmitter_dac_trim::ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) {
    result.clear();
    const CLocals locals(*this,
                         {{L"retry", EInt16}, {L"tmp_hw_protect", EInt16}, {L"tmp_sw_protect", EInt16}});
    CInt16Parameter& retry = locals.Int(0);
    OpenDeviceChange(locals.Int(1), locals.Int(2));
    Acknowledge(Dictionary(L"connect_reference_meter"));
    Acknowledge(Text(L"transmitter_dac_trim_4"));
    AssignFloat(loopCurrent, 4.0f);
    if (Send(40) != 0)
        LastErrorStop();
    RemoveAbortMethodById(RETURN_TO_NORMAL);
    AddAbortMethodById(LEAVE_FIXED_CURRENT_MODE);
    auto trim = [&](LONG command, FLOAT current, const std::wstring& prompt) {
        do {
            EnterDevVarValue(Dictionary(L"enter_meter_value"), loopCurrent);
            const BYTE code = Send(command);
            AssignFloat(loopCurrent, current);
            if (OutOfRange(code))
                retry.SetValue(1);
            else if (code == 0)
                retry.SetValue(static_cast<SHORT>(SelectFromList(prompt, Dictionary(L"yes_no"))));
            else
                LastErrorStop();
        } while (retry.GetValue() != 0);
    };
    trim(45, 4.0f, Text(L"transmitter_dac_trim_5"));
    Acknowledge(Dictionary(L"setting_fld_dev_20_ma"));
    AssignFloat(loopCurrent, 20.0f);
    if (Send(40) != 0)
        LastErrorStop();
    trim(46, 20.0f, Text(L"transmitter_dac_trim_6"));
    End();
}

std::wstring CMethod_scaled_dac_trim::ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) {
    result.clear();
    const CLocals locals(*this, {{L"retry", EInt16},
                                 {L"low", EFloat},
                                 {L"high", EFloat},
                                 {L"tmp_av", EFloat},
                                 {L"tmp_hw_protect", EInt16},
                                 {L"tmp_sw_protect", EInt16}});
    CInt16Parameter& retry = locals.Int(0);
    CFloatParameter& low = locals.Float(1);
    CFloatParameter& high = locals.Float(2);
    CFloatParameter& tmp_av = locals.Float(3);
    IgnoreAll();
    CheckProtection(locals.Int(4), locals.Int(5));
    low.SetValue(4.0f);
    high.SetValue(20.0f);
    LoopNotice();
    for (;;) {
        retry.SetValue(static_cast<SHORT>(
            SelectFromList(Dictionary(L"trim_scaled_from_low_to_high"), Text(L"scaled_dac_trim_4"))));
        if (retry.GetValue() == 0)
            break;
        for (;;) {
            EnterLocalVarValue(Dictionary(L"set_scale_lo_output_value"), L"low");
            EnterLocalVarValue(Dictionary(L"set_scale_hi_output_value"), L"high");
            if (double(high.GetValue()) - double(low.GetValue()) != 0)
                break;
            Acknowledge(Dictionary(L"high_low_0_invalid"));
        }
    }
    Acknowledge(Dictionary(L"connect_reference_meter"));
    Acknowledge(Text(L"scaled_dac_trim_5"));
    AssignFloat(loopCurrent, 4.0f);
    if (Send(40) != 0)
        LastErrorStop();
    RemoveAbortMethodById(RETURN_TO_NORMAL);
    AddAbortMethodById(LEAVE_FIXED_CURRENT_MODE);
    auto trim = [&](CFloatParameter& end, LONG command, const std::wstring& prompt) {
        do {
            tmp_av.AssignFrom(end);
            EnterLocalVarValue(Dictionary(L"enter_meter_value"), L"tmp_av");
            const double lo = low.GetValue();
            AssignFloat(loopCurrent, static_cast<FLOAT>((double(tmp_av.GetValue()) - lo) *
                                                            (16.0 / (double(high.GetValue()) - lo)) +
                                                        4.0));
            const BYTE code = Send(command);
            if (OutOfRange(code))
                retry.SetValue(1);
            else if (code == 0)
                retry.SetValue(static_cast<SHORT>(SelectFromList(prompt, Dictionary(L"yes_no"))));
            else
                LastErrorStop();
        } while (retry.GetValue() != 0);
    };
    trim(low, 45, Dictionary(L"scaled_otpt_low_eq_dev"));
    Acknowledge(Text(L"scaled_dac_trim_6"));
    AssignFloat(loopCurrent, 20.0f);
    if (Send(40) != 0)
        LastErrorStop();
    trim(high, 46, Dictionary(L"scaled_otpt_high_eq_dev"));
    End();
}

std::wstring CMethod_burnout_simulation_method::ExecuteBody(std::wstring& result, const std::wstring&,
                                                            IMethod*) {
    result.clear();
    const CLocals locals(*this, {{L"slen", EInt16}});
    locals.Int(0).SetValue(60);
    IgnoreAll();
    LoopNotice();
    Acknowledge(Text(L"burnout_simulation_method_1"));
    RemoveAbortMethodById(RETURN_TO_NORMAL);
    AddAbortMethodById(BURNOUT_SIMULATION_CLEAR);
    do {
        AssignInteger(set_burnout_sim, 1);
        if (Send(217) != 0)
            LastErrorStop();
    } while (SelectFromList(Text(L"burnout_simulation_method_2"), Text(L"burnout_simulation_method_3")) == 0);
    End();
}

std::wstring CMethod_burnout_simulation_clear_method::ExecuteBody(std::wstring& result, const std::wstring&,
                                                                  IMethod*) {
    result.clear();
    const CLocals locals(*this, {{L"slen", EInt16}});
    locals.Int(0).SetValue(60);
    IgnoreAll();
    PutMessage(Text(L"burnout_simulation_clear_method_1"));
    AddAbortMethodById(RETURN_TO_NORMAL);
    AssignInteger(set_burnout_sim, 0);
    if (Send(217) != 0)
        Delay(2, Dictionary(L"abort_last_error"));
    End();
}

// Locals slen; the keys are the method's name with _1 to _4.
void CDeviceMethod::RunForcedContact(BYTE state) {
    const CLocals locals(*this, {{L"slen", EInt16}});
    locals.Int(0).SetValue(60);
    const std::wstring name = GetName();
    IgnoreAll();
    LoopNotice();
    Acknowledge(Text(name + L"_1"));
    RemoveAbortMethodById(RETURN_TO_NORMAL);
    AddAbortMethodById(CLEAR_CONTACT_OUTPUT);
    do {
        AssignInteger(co_state, state);
        SendOrStop(210, name + L"_2");
    } while (SelectFromList(Text(name + L"_3"), Text(name + L"_4")) == 0);
    End();
}

std::wstring CMethod_open_contact_output_method::ExecuteBody(std::wstring& result, const std::wstring&,
                                                             IMethod*) {
    result.clear();
    RunForcedContact(2);
}

std::wstring CMethod_closed_contact_output_method::ExecuteBody(std::wstring& result, const std::wstring&,
                                                               IMethod*) {
    result.clear();
    RunForcedContact(3);
}

std::wstring CMethod_clear_contact_output_method::ExecuteBody(std::wstring& result, const std::wstring&,
                                                              IMethod*) {
    result.clear();
    const CLocals locals(*this, {{L"slen", EInt16}});
    locals.Int(0).SetValue(60);
    IgnoreAll();
    PutMessage(Text(L"clear_contact_output_method_1"));
    SendOrStop(211, L"clear_contact_output_method_2");
    AddAbortMethodById(RETURN_TO_NORMAL);
    End();
}
