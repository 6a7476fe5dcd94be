#include "DeviceModel/ValuelessParameter.h"

#include "DeviceModel/ParameterBase.h"
#include "DeviceModel/ValueWrapper.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/LanguageSupport.h"
#include "platform/base/Text.h"

#include <limits>
#include <stdexcept>

void ThrowUnsupportedOperation() {
    throw std::runtime_error(text::ToUtf8(::GetText(L"DATATYPE_UNSUPPORTED_OPERATION")));
}

LONG ResolveIndexStep(CVirtualMemory* store, LONG indexValue, bool isVariable) {
    if (!isVariable || indexValue == -1)
        return indexValue;
    CParameterBase* variable = store ? store->GetParameter(indexValue) : nullptr;
    CValueWrapper* wrapper = variable ? variable->GetValueWrapper() : nullptr;
    if (!wrapper)
        throw std::runtime_error(text::ToUtf8(::GetText(L"COLLECTION_PARAMETER_NOT_FOUND")));
    const DOUBLE value = wrapper->GetDouble();
    // An index outside the integer range selects nothing rather than an arbitrary member.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return -1;
    return static_cast<LONG>(value);
}
