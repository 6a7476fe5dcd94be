// Width rules shared by the enumeration and bit-enumeration families.
#pragma once

#include "DeviceModel/DataType.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/ValueWrapper.h"
#include "common/Conversions.h"

#include <stdexcept>
#include <string>

namespace enum_width {

// Width in bits of an enumeration or bit-enumeration code.
inline int WidthOf(LONG dataType) {
    switch (dataType) {
    case EEnum8:
    case EBitEnum8:
        return 8;
    case EEnum16:
    case EBitEnum16:
        return 16;
    case EEnum24:
    case EBitEnum24:
        return 24;
    default:
        return 32;
    }
}

// The 24- and 32-bit classes keep their values at 32 bits.
inline ULONG CutToWidth(LONG dataType, ULONG value) {
    switch (WidthOf(dataType)) {
    case 8:
        return value & 0xFFu;
    case 16:
        return value & 0xFFFFu;
    default:
        return value;
    }
}

inline bool FitsWidth(LONG dataType, ULONG value) {
    const int width = WidthOf(dataType);
    return width == 32 || value <= (ULONG{1} << width) - 1;
}

// Decimal text at the width of the class; throws on anything else.
inline ULONG ParseAtWidth(LONG dataType, const std::wstring& text) {
    switch (WidthOf(dataType)) {
    case 8:
        return CConversions::to_byte(text, 10);
    case 16:
        return CConversions::to_ushort(text, 10);
    default:
        return CConversions::to_ulong(text, 10);
    }
}

// Through the setter of the width; a value the width cannot hold is refused, never cut.
inline void WriteAtWidth(CValueWrapper& wrapper, LONG dataType, ULONG value) {
    switch (WidthOf(dataType)) {
    case 8:
        if (value > 0xFFu)
            throw std::out_of_range("Value does not fit the enumeration");
        wrapper.SetUChar(static_cast<BYTE>(value));
        break;
    case 16:
        if (value > 0xFFFFu)
            throw std::out_of_range("Value does not fit the enumeration");
        wrapper.SetUShort(static_cast<USHORT>(value));
        break;
    default:
        wrapper.SetULong(value);
        break;
    }
}

// First entry whose value equals the given one exactly.
inline const CPossibleEnumValue* FindIn(const PossibleEnumValues& values, ULONG value) {
    for (const auto& entry : values) {
        if (entry->GetValue() == value)
            return entry.get();
    }
    return nullptr;
}

} // namespace enum_width
