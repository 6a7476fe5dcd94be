#include "DeviceModel/ParameterReference.h"

#include "DeviceModel/DataType.h"
#include "DeviceModel/HARTIndexArray.h"
#include "DeviceModel/StandardCollectionParameter.h"
#include "DeviceModel/ValueWrapper.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/LanguageSupport.h"
#include "platform/base/Text.h"

#include <stdexcept>

LONG GetIndexValue(const IVirtualMemory& store, const IndexStep& step) {
    if (!step.variable || step.value == -1)
        return step.value;
    CParameterBase* variable = store.Contains(step.value) ? store.GetParameter(step.value) : nullptr;
    CValueWrapper* wrapper = variable ? variable->GetValueWrapper() : nullptr;
    if (!wrapper)
        throw std::runtime_error(text::ToUtf8(GetText(L"COLLECTION_PARAMETER_NOT_FOUND")));
    const DOUBLE value = wrapper->GetDouble();
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return -1;
    return static_cast<LONG>(value);
}

CParameterBase* ResolveParameterReference(LONG startId, const IVirtualMemory& store,
                                          const std::vector<IndexStep>& steps) {
    if (!store.Contains(startId))
        return nullptr;
    CParameterBase* current = store.GetParameter(startId);
    for (auto step = steps.begin(); current && current->GetKind() != KIND_PRIMITIVE && step != steps.end();
         ++step) {
        const LONG index = GetIndexValue(store, *step);
        if (current->GetKind() == KIND_HART_INDEX_ARRAY) {
            auto* array = dynamic_cast<CHARTIndexArray*>(current);
            if (!array)
                break;
            current = array->GetParameterAtIndex(index);
        } else if (current->GetKind() == KIND_RECORD) {
            auto* record = dynamic_cast<CStandardCollectionParameter*>(current);
            if (!record)
                break;
            current = record->GetMember(index);
        } else {
            break;
        }
    }
    return current;
}
