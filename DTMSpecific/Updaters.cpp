#include "DTMSpecific/Updaters.h"

#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/ImageParameter.h"
#include "DeviceModel/MethodInterfaces.h"
#include "DeviceModel/OperationsInterfaces.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/ValueWrapper.h"
#include "DeviceModel/VirtualMemory.h"

#include <initializer_list>
#include <iterator>

namespace {

// Ids of the parameters, methods and menus the statements name.
enum : LONG {
    TAG = 2,
    PRESSURE_UNITS = 5,
    TEMPERATURE_UNITS = 12,
    PRESSURE_DAMPING = 9,
    SI_UNIT = 14,
    CO_STATE = 16,
    ALARM_PV_CONF = 17,
    ALARM_PV_LOW = 18,
    ALARM_PV_HIGH = 19,
    ALARM_TEMP_CONF = 20,
    ALARM_TEMP_LOW = 21,
    ALARM_TEMP_HIGH = 22,
    CO_TYPE = 23,
    ALARM_SELECT = 24,
    DISP_MODE = 25,
    DISP_SQRT = 26,
    DISP_UNIT = 27,
    DISP_EXPONENT = 28,
    CUTOFF_MODE = 29,
    DROPOUT_POINT = 30,
    EU_LOWER_VALUE = 31,
    EU_UPPER_VALUE = 32,
    OUT_LOWER_LIMIT = 33,
    OUT_UPPER_LIMIT = 34,
    TYPE_CODE = 35,
    USERUNIT = 38,
    SW_WRITE_PROTECT = 50,
    HW_WRITE_PROTECT = 51,
    ANALOG_OUTPUT_CONF = 52,
    HARDWARE_EQUIPMENT = 53,
    HEIGHT = 55,
    MESSAGE = 110,
    DESCRIPTOR = 111,
    DATE = 112,
    TRANSFER_FUNCTION = 117,
    UPPER_RANGE_VALUE = 118,
    LOWER_RANGE_VALUE = 119,
    DEVICE_SPECIFIC_STATUS_0 = 120,
    DEVICE_SPECIFIC_STATUS_1 = 121,
    DEVICE_SPECIFIC_STATUS_2 = 122,
    DEVICE_SPECIFIC_STATUS_3 = 123,
    STATUS_IMAGE = 60000,

    SET_LRV_ACTUAL_METHOD = 20003,
    CUTOFF_MODE_METHOD = 20004,
    OPEN_CONTACT_OUTPUT_METHOD = 20011,
    CLOSED_CONTACT_OUTPUT_METHOD = 20012,

    DISPLAY_MENU = 1005015,
};

// The write-protect list: each entry is read-only under the protection, or under the protection or
// the analog output configuration, or (sw_write_protect itself) under the hardware protection only.
enum class Protection { Any, AnyOrAnalogOutput, HardwareOnly };

struct Protected {
    LONG id;
    Protection rule;
};

constexpr Protected WriteProtectList[] = {
    {TAG, Protection::Any},
    {PRESSURE_DAMPING, Protection::Any},
    {TRANSFER_FUNCTION, Protection::Any},
    {ALARM_PV_LOW, Protection::Any},
    {SW_WRITE_PROTECT, Protection::HardwareOnly},
    {ALARM_SELECT, Protection::Any},
    {DESCRIPTOR, Protection::Any},
    {DATE, Protection::Any},
    {ALARM_TEMP_LOW, Protection::Any},
    {UPPER_RANGE_VALUE, Protection::Any},
    {PRESSURE_UNITS, Protection::Any},
    {USERUNIT, Protection::Any},
    {EU_LOWER_VALUE, Protection::Any},
    {DISP_MODE, Protection::Any},
    {EU_UPPER_VALUE, Protection::Any},
    {ALARM_PV_CONF, Protection::Any},
    {HEIGHT, Protection::Any},
    {OUT_LOWER_LIMIT, Protection::AnyOrAnalogOutput},
    {LOWER_RANGE_VALUE, Protection::Any},
    {ALARM_TEMP_CONF, Protection::Any},
    {ALARM_PV_HIGH, Protection::Any},
    {OUT_UPPER_LIMIT, Protection::AnyOrAnalogOutput},
    {DISP_UNIT, Protection::Any},
    {ALARM_TEMP_HIGH, Protection::Any},
    {TEMPERATURE_UNITS, Protection::Any},
    {DISP_SQRT, Protection::Any},
    {MESSAGE, Protection::Any},
    {DISP_EXPONENT, Protection::Any},
    {CO_TYPE, Protection::Any},
};

constexpr BYTE MetricPressureUnits[] = {12, 237, 11, 174};
constexpr BYTE AllPressureUnits[] = {4, 171, 1, 12, 237, 11, 174, 7, 8, 5, 2, 9, 10, 14, 13, 6};
constexpr BYTE AllDisplayUnits[] = {0,  4,  42, 171, 1,  3,  12, 237, 11, 174, 20, 21, 32, 33, 30, 31, 7,
                                    8,  24, 23, 5,   2,  35, 36, 43,  44, 9,   10, 22, 34, 14, 13, 6,  74,
                                    73, 47, 48, 49,  50, 51, 52, 53,  54, 55,  56, 57, 58, 59, 60, 61, 62,
                                    63, 64, 65, 66,  67, 68, 69, 70,  16, 136, 71, 72, 75, 76, 77, 251};
constexpr BYTE MetricDisplayUnits[] = {12, 237, 11, 174, 20, 21, 32, 33, 30, 31, 74, 73, 47, 48, 49, 50, 51,
                                       52, 55,  56, 57,  60, 61, 62, 66, 67, 68, 70, 71, 72, 75, 76, 77, 251};

bool OneOf(std::optional<ULONG> value, std::initializer_list<ULONG> values) {
    for (ULONG v : values)
        if (value == v)
            return true;
    return false;
}

template <size_t N> bool Contains(const BYTE (&list)[N], BYTE value) {
    for (BYTE v : list)
        if (v == value)
            return true;
    return false;
}

// Refills a unit enumeration with the list and moves a value that left it to the fallback; the
// wrapper's 8-bit setter writes (and runs the read notifications) only on a change.
template <size_t N>
void FillUnits(CVirtualMemory* store, LONG id, const wchar_t* prefix, const BYTE (&list)[N], BYTE fallback) {
    if (!store->Contains(id))
        return;
    auto* units = dynamic_cast<CEnum8Parameter*>(store->GetParameter(id));
    if (!units)
        return;
    units->ClearPossibleValues();
    for (BYTE v : list)
        units->AddPossibleValue(v, prefix + std::to_wstring(v) + L"_enumDescr", std::wstring());
    CValueWrapper* value = units->GetValueWrapper();
    if (value && !Contains(list, value->GetUChar()))
        value->SetUChar(fallback);
}

// One run of the write-protect list; sw_write_protect leaves out the statement on itself. Every
// condition reads its values again, as the statements before may have run notifications.
void ApplyWriteProtection(const CDeviceUpdater& updater, bool includeSoftwareSwitch) {
    for (const Protected& entry : WriteProtectList) {
        const auto hardware = updater.Value(HW_WRITE_PROTECT);
        if (!hardware)
            continue;
        if (entry.rule == Protection::HardwareOnly) {
            if (includeSoftwareSwitch)
                updater.SetReadOnly(entry.id, *hardware != 0);
            continue;
        }
        const auto software = updater.Value(SW_WRITE_PROTECT);
        if (!software)
            continue;
        bool readOnly = *hardware != 0 || *software != 0;
        if (entry.rule == Protection::AnyOrAnalogOutput) {
            const auto analogOutput = updater.Value(ANALOG_OUTPUT_CONF);
            if (!analogOutput)
                continue;
            readOnly = readOnly || *analogOutput == 1;
        }
        updater.SetReadOnly(entry.id, readOnly);
    }
}

void UpdateDropoutPoint(const CDeviceUpdater& updater) {
    const auto transferFunction = updater.Value(TRANSFER_FUNCTION), cutoffMode = updater.Value(CUTOFF_MODE);
    if (transferFunction && cutoffMode)
        updater.SetVisible(DROPOUT_POINT, *transferFunction == 1 && *cutoffMode <= 3);
}

void UpdateDisplaySqrt(const CDeviceUpdater& updater) {
    const auto transferFunction = updater.Value(TRANSFER_FUNCTION), displayMode = updater.Value(DISP_MODE);
    if (transferFunction && displayMode)
        updater.SetVisible(DISP_SQRT, *transferFunction != 1 && *displayMode != 2);
}

} // namespace

std::optional<ULONG> CDeviceUpdater::Value(LONG id) const {
    CVirtualMemory* store = GetStore();
    if (!store || !store->Contains(id))
        return std::nullopt;
    auto* parameter = dynamic_cast<CPrimitiveParameter*>(store->GetParameter(id));
    if (!parameter || !parameter->GetValueWrapper())
        return std::nullopt;
    return parameter->GetValueWrapper()->GetULong();
}

void CDeviceUpdater::SetVisible(LONG id, bool visible) const {
    if (GetStore() && GetStore()->Contains(id))
        GetStore()->GetPrimitiveParameter(id)->SetVisible(visible);
}

void CDeviceUpdater::SetReadOnly(LONG id, bool readOnly) const {
    if (GetStore() && GetStore()->Contains(id))
        GetStore()->GetPrimitiveParameter(id)->SetHandling(readOnly ? HANDLING_READ : HANDLING_READ_WRITE);
}

void CDeviceUpdater::SetMethodValid(LONG methodId, bool valid) const {
    if (IOperations* operations = GetOperations())
        if (IMethod* method = operations->GetMethod(methodId))
            method->SetValid(valid);
}

void CDeviceUpdater::SetMenuVisible(LONG menuId, bool visible) const {
    if (IMenuBuilder* builder = GetMenuBuilder())
        if (IMenuItem* menu = builder->FindMenu(menuId))
            menu->SetVisible(visible);
}

void CDeviceUpdater::SetImagePath(LONG id, const std::wstring& key) const {
    if (GetStore() && GetStore()->Contains(id))
        if (auto* image = dynamic_cast<CImageParameter*>(GetStore()->GetParameter(id)))
            image->SetImagePath(key);
}

void CUpdater_alarm_pv_conf::Update() {
    SetVisible(ALARM_PV_LOW, OneOf(Value(ALARM_PV_CONF), {1, 3}));
    SetVisible(ALARM_PV_HIGH, OneOf(Value(ALARM_PV_CONF), {2, 3}));
}

void CUpdater_alarm_temp_conf::Update() {
    SetVisible(ALARM_TEMP_LOW, OneOf(Value(ALARM_TEMP_CONF), {1, 3}));
    SetVisible(ALARM_TEMP_HIGH, OneOf(Value(ALARM_TEMP_CONF), {2, 3}));
}

void CUpdater_analog_output_conf::Update() {
    for (LONG id : {OUT_LOWER_LIMIT, OUT_UPPER_LIMIT}) {
        const auto analogOutput = Value(ANALOG_OUTPUT_CONF), hardware = Value(HW_WRITE_PROTECT),
                   software = Value(SW_WRITE_PROTECT);
        if (analogOutput && hardware && software)
            SetReadOnly(id, *analogOutput == 1 || *hardware != 0 || *software != 0);
    }
}

void CUpdater_cutoff_mode::Update() {
    UpdateDropoutPoint(*this);
}

template <int N> void CUpdater_device_specific_status<N>::Update() {
    const auto status0 = Value(DEVICE_SPECIFIC_STATUS_0), status3 = Value(DEVICE_SPECIFIC_STATUS_3);
    const auto status1 = Value(DEVICE_SPECIFIC_STATUS_1), status2 = Value(DEVICE_SPECIFIC_STATUS_2);
    if (!status0 || !status1 || !status2 || !status3)
        return;
    int k = 3 * N + 2;
    if (*status0 != 0 || *status3 != 0)
        k = 3 * N;
    else if (*status1 != 0 || *status2 != 0)
        k = 3 * N + 1;
    SetImagePath(STATUS_IMAGE, L"status_image_ImagePath_" + std::to_wstring(k));
}

template class CUpdater_device_specific_status<0>;
template class CUpdater_device_specific_status<1>;
template class CUpdater_device_specific_status<2>;
template class CUpdater_device_specific_status<3>;

void CUpdater_disp_mode::Update() {
    if (!Value(DISP_MODE))
        return;
    SetVisible(USERUNIT, !OneOf(Value(DISP_MODE), {1, 2}));
    SetVisible(EU_LOWER_VALUE, !OneOf(Value(DISP_MODE), {1, 2}));
    SetVisible(EU_UPPER_VALUE, !OneOf(Value(DISP_MODE), {1, 2}));
    SetVisible(DISP_UNIT, Value(DISP_MODE) == 3u);
    UpdateDisplaySqrt(*this);
    SetVisible(DISP_EXPONENT, Value(DISP_MODE) == 3u);
}

void CUpdater_hardware_equipment::Update() {
    const auto equipment = Value(HARDWARE_EQUIPMENT);
    if (!equipment)
        return;
    const bool contactOutput = (*equipment & 0x02) != 0;
    SetVisible(ALARM_SELECT, contactOutput);
    SetVisible(CO_STATE, contactOutput);
    SetVisible(CO_TYPE, contactOutput);
    SetMethodValid(OPEN_CONTACT_OUTPUT_METHOD, contactOutput);
    SetMethodValid(CLOSED_CONTACT_OUTPUT_METHOD, contactOutput);
    if (GetStore()->IsOnline())
        SetMenuVisible(DISPLAY_MENU, (*equipment & 0x01) != 0);
}

void CUpdater_hw_write_protect::Update() {
    ApplyWriteProtection(*this, true);
}

void CUpdater_sw_write_protect::Update() {
    ApplyWriteProtection(*this, false);
}

void CUpdater_si_unit::Update() {
    const auto si = Value(SI_UNIT);
    if (!si)
        return;
    if (*si == 0)
        FillUnits(GetStore(), PRESSURE_UNITS, L"pressureUnits_", AllPressureUnits, 6);
    else
        FillUnits(GetStore(), PRESSURE_UNITS, L"pressureUnits_", MetricPressureUnits, 174);
    if (Value(SI_UNIT) == 0u)
        FillUnits(GetStore(), DISP_UNIT, L"disp_unit_", AllDisplayUnits, 251);
    else if (Value(SI_UNIT))
        FillUnits(GetStore(), DISP_UNIT, L"disp_unit_", MetricDisplayUnits, 251);
}

void CUpdater_transfer_function::Update() {
    UpdateDropoutPoint(*this);
    const auto transferFunction = Value(TRANSFER_FUNCTION);
    if (!transferFunction)
        return;
    SetVisible(CUTOFF_MODE, *transferFunction != 0);
    UpdateDisplaySqrt(*this);
    SetMethodValid(SET_LRV_ACTUAL_METHOD, Value(TRANSFER_FUNCTION) == 0u);
    SetMethodValid(CUTOFF_MODE_METHOD, Value(TRANSFER_FUNCTION) != 0u);
}

void CUpdater_type_code::Update() {
    if (const auto type = Value(TYPE_CODE))
        SetVisible(HEIGHT, (*type & 0xFF & 0x30) == 0x20);
}
