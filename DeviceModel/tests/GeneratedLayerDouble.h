// The tests' own generated layer: the generated initializers run whatever body a test installs
// (nothing by default). One definition for the whole test executable.
#pragma once

#include "DeviceModel/GeneratedInitializers.h"

#include <functional>

namespace generated_double {
// Each test that installs a body resets it to empty before it ends (BodyScope does that).
extern std::function<void(CVirtualMemory*, ICommonServices*, IOperations*)> parameterBody;
extern std::function<void(CCommandAssembler*, CCommandSelector*)> commandBody;
extern int parameterRuns;
extern int commandRuns;

struct BodyScope {
    BodyScope() { parameterRuns = commandRuns = 0; }
    ~BodyScope() {
        parameterBody = nullptr;
        commandBody = nullptr;
    }
};
} // namespace generated_double
