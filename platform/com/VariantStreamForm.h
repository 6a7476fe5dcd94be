// The stream form of a VARIANT value, as CComVariant::WriteToStream writes it.
#pragma once

#include "platform/com/Variant.h"

namespace com {
// Value bytes of the fixed-size types; 0 for the types written as text or as objects.
ULONG VariantStreamValueSize(VARTYPE vt);
} // namespace com
