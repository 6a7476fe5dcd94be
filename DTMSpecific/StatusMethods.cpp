// The bodies of the methods for status, write protection, version and permanent storage.
#include "DTMSpecific/DeviceMethods.h"

#include "DeviceModel/NumericParameters.h"

#include <string>

namespace {

constexpr LONG sw_write_protect = 50;
constexpr LONG fw_sw_version = 54;
constexpr LONG device_specific_status_0 = 120;
constexpr LONG eeprom_select = 124;

char HexDigit(int value) {
    return "0123456789ABCDEF"[value & 15];
}

} // namespace

std::wstring CMethod_self_test::ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) {
    result.clear();
    const CLocals locals(*this, {});
    IgnoreAll();
    BYTE status[3] = {0, 0, 0};
    BYTE more[25] = {};
    GetLibrary()->GetMoreStatus(status, more);
    if (!more[0] && !more[1] && !more[2] && !more[3]) {
        PutMessage(Text(L"self_test_1"));
    } else {
        for (LONG i = 0; i < 4; ++i)
            for (LONG bit = 1; bit <= 128; bit <<= 1)
                if (more[i] & bit)
                    GetLibrary()->DisplayXmtrStatus(device_specific_status_0 + i, bit);
    }
    End();
}

std::wstring CMethod_clear_status_record_method::ExecuteBody(std::wstring& result, const std::wstring&,
                                                             IMethod*) {
    result.clear();
    const CLocals locals(*this, {{L"tmp_hw_protect", EInt16}, {L"tmp_sw_protect", EInt16}});
    IgnoreAll();
    CheckProtection(locals.Int(0), locals.Int(1));
    Acknowledge(Text(L"clear_status_record_method_4"));
    SendOrStop(191, L"clear_status_record_method_5");
    SendCommand(190);
    PutMessage(Text(L"clear_status_record_method_6"));
    End();
}

std::wstring CMethod_write_protect_method::ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) {
    result.clear();
    const CLocals locals(*this, {{L"result", EInt16}, {L"write_protect_value", EInt16}});
    CInt16Parameter& answer = locals.Int(0);
    CInt16Parameter& write_protect_value = locals.Int(1);
    IgnoreAll();
    SendOrStop(214, L"write_protect_method_1");
    write_protect_value.SetValue(DeviceEnum8(51));
    // Only the switch's own "on" stops here.
    if (write_protect_value.GetValue() == 1) {
        PutMessage(Text(L"write_protect_method_2"));
        End();
    }
    answer.SetValue(
        static_cast<SHORT>(SelectFromList(Text(L"write_protect_method_3"), Text(L"write_protect_method_4"))));
    if (answer.GetValue() == 0) {
        Acknowledge(Text(L"write_protect_method_5"));
        AssignInteger(sw_write_protect, 0);
    } else {
        Acknowledge(Text(L"write_protect_method_6"));
        AssignInteger(sw_write_protect, 1);
    }
    SendOrStop(215, L"write_protect_method_7");
    Delay(3, Text(L"write_protect_method_8"));
    PutMessage(Text(L"write_protect_method_9"));
    End();
}

std::wstring CMethod_read_sw_version_method::ExecuteBody(std::wstring& result, const std::wstring&,
                                                         IMethod*) {
    result.clear();
    const CLocals locals(*this, {{L"sw_ver", EInt16}, {L"real_ver", EInt16}, {L"decimal_ver", EInt16}});
    CInt16Parameter& sw_ver = locals.Int(0);
    CInt16Parameter& real_ver = locals.Int(1);
    CInt16Parameter& decimal_ver = locals.Int(2);
    IgnoreAll();
    Acknowledge(Text(L"read_sw_version_method_1"));
    SendOrStop(216, L"read_sw_version_method_2");
    sw_ver.SetValue(DeviceEnum8(fw_sw_version));
    real_ver.SetValue(static_cast<SHORT>(sw_ver.GetValue() >> 4));
    decimal_ver.SetValue(static_cast<SHORT>(sw_ver.GetValue() & 15));
    std::string text = "Software Version is ";
    text += HexDigit(real_ver.GetValue());
    text += '.';
    text += HexDigit(decimal_ver.GetValue());
    text += "       ";
    PutMessage(std::wstring(text.begin(), text.end()));
    End();
}

// Only the device status is ignored: a reply that the default response-code masks abort ends the
// run inside the send.
std::wstring CMethod_burn_eeprom::ExecuteBody(std::wstring& result, const std::wstring&, IMethod*) {
    result.clear();
    const CLocals locals(*this, {});
    GetMasks()->IgnoreAllDeviceStatus();
    GetMasks()->XmtrIgnoreAllDeviceStatus();
    AssignInteger(eeprom_select, 0);
    Delay(3, Dictionary(L"making_changes_permanent"));
    const BYTE code = Send(39);
    if (code != 0) {
        GetLibrary()->DisplayResponseStatus(39, code);
        Acknowledge(Dictionary(L"previous_err_seen_brn_eeprom"));
    }
    return result;
}
