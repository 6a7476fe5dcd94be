// Parameter kinds and the data type codes of the value parameters.
#pragma once

#include "platform/base/Types.h"

enum ParameterKind : LONG {
    KIND_PRIMITIVE = 1,
    KIND_RECORD = 4,
    KIND_HART_INDEX_ARRAY = 5,
    KIND_IMAGE = 6,
};

// The codes of the classes that exist; the factory knows the others by number.
enum DataTypeCode : LONG {
    EUInt8 = 10,
    EUInt16 = 11,
    EUInt24 = 12,
    EUInt32 = 13,
    EInt8 = 18,
    EInt16 = 19,
    EInt24 = 20,
    EInt32 = 21,
    EIndex8 = 40,
    EIndex16 = 41,
    EIndex24 = 42,
    EIndex32 = 43,
    EFloat = 50,
    EDouble = 51,
    EEnum8 = 60,
    EEnum16 = 61,
    EEnum24 = 62,
    EEnum32 = 63,
    EBitEnum8 = 70,
    EBitEnum16 = 71,
    EBitEnum24 = 72,
    EBitEnum32 = 73,
    EPackedAscii = 80,
    EAscii = 81,
    EBitString = 82,
    EOctetString = 83,
    EDate = 90,
};
