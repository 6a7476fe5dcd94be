// The tests' own generated layer, handed to the device model through its initializer factory: each
// initializer runs whatever body a test installs (nothing by default). One definition for the whole
// test executable.
#pragma once

#include "DeviceModel/InitializerFactoryInterfaces.h"

#include <functional>
#include <string>
#include <vector>

namespace generated_double {
// The factory that creates the double's initializers.
IInitializerFactory* Factory();

// Each test that installs a body resets it to empty before it ends (BodyScope does that).
extern std::function<void(CVirtualMemory*, ICommonServices*, IOperations*)> parameterBody;
extern std::function<void(CCommandAssembler*, CCommandSelector*)> commandBody;
extern std::function<void(CHARTMethodEnvironment*)> methodBody;
extern std::function<void(CUploadService*, CDownloadService*)> communicationServiceBody;
extern std::function<void(IMenuBuilder*)> menuBody;
extern std::function<void(IDeviceModel*)> servicesBody;
extern int parameterRuns;
extern int commandRuns;
// Every run in order: "parameters <store name>", "commands", "methods", "service lists", "menus",
// "services".
extern std::vector<std::wstring> runs;

struct BodyScope {
    BodyScope() {
        parameterRuns = commandRuns = 0;
        runs.clear();
    }
    ~BodyScope() {
        parameterBody = nullptr;
        commandBody = nullptr;
        methodBody = nullptr;
        communicationServiceBody = nullptr;
        menuBody = nullptr;
        servicesBody = nullptr;
        runs.clear();
    }
};
} // namespace generated_double
