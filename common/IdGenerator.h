// Numbers and GUID texts that label requests to the frame (communication references, invoke ids).
#pragma once

#include "platform/base/Types.h"

#include <string>

// Any thread: the numbers come from one process-wide counter shared by every instance.
class CIdGenerator {
public:
    virtual ~CIdGenerator() = default;
    // The next number; the first of a process is 2. After 0xFFFFFFFF the count starts again at 1
    // (logged as a warning). Concurrent callers always get distinct numbers.
    ULONG GetId();
    // A new GUID as 36 characters 8-4-4-4-12 without braces; "" when no text can be made.
    std::wstring GetGuid();

    // Test seam: sets the counter from which the next GetId counts on.
    static void SetCounterForTest(ULONG value);
};
