// The task allocator: memory that crosses a COM boundary and is freed by the receiver
// (ProgID and CLSID texts, STATSTG names). Any thread.
#pragma once

#include "platform/base/Types.h"

// Never null for a zero size (a unique block is returned); null only when memory runs out.
LPVOID CoTaskMemAlloc(SIZE_T cb);
// Null pv allocates; a zero cb with a block frees it and returns null. On failure the old block stays.
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
// Null is accepted.
void CoTaskMemFree(LPVOID pv);
