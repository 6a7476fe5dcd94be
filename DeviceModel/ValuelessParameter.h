// What the value-less kinds (records, HART index arrays, images) share.
#pragma once

#include "platform/base/Types.h"

#include <string>

class CVirtualMemory;

// std::runtime_error with the language text of "DATATYPE_UNSUPPORTED_OPERATION": these kinds hold
// no value of their own.
[[noreturn]] void ThrowUnsupportedOperation();

// The index an element or member of kind 4 selects: the current value of the index variable (when
// isVariable is set and indexValue is not -1), else indexValue itself, so -1 means "no index".
LONG ResolveIndexStep(CVirtualMemory* store, LONG indexValue, bool isVariable);

// The kinds of element and member.
enum ElementKind : LONG {
    ELEMENT_DIRECT = 1,
    ELEMENT_INDEXED = 4,
};
