// Parameter references: a start parameter and index steps through index arrays and records.
#pragma once

#include "platform/base/Types.h"

#include <vector>

class CParameterBase;
class IVirtualMemory;

// A constant index, or (variable set) the id of the parameter whose value is the index.
struct IndexStep {
    LONG value = -1;
    BYTE variable = 0;
};

// The current value of the step's variable (a value outside the integer range gives -1), or its
// constant. A variable without a value throws std::runtime_error.
LONG GetIndexValue(const IVirtualMemory& store, const IndexStep& step);

// Walks the steps while the parameter reached is not primitive; null when the start parameter is
// not in the store. The result need not be primitive when the steps run out. Index arrays and
// records throw their own errors for an index they do not have.
CParameterBase* ResolveParameterReference(LONG startId, const IVirtualMemory& store,
                                          const std::vector<IndexStep>& steps);
