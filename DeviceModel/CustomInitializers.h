// The wrappers that the device model runs in place of the generated parameter and command
// initializers, so that a failure escaping generated code cannot end the model's start-up.
#pragma once

#include "DeviceModel/GeneratedInitializers.h"

// Runs the generated parameter declarations; whatever escapes them is converted and dropped, so the
// parameters declared before the failure stay and start-up goes on.
class CParameterInitializerCustom : public CParameterInitializer {
public:
    using CParameterInitializer::CParameterInitializer;
    void Initialize() override;
};

// The same guard around the generated command table.
class CCommandInitializerCustom : public CCommandInitializer {
public:
    using CCommandInitializer::CCommandInitializer;
    void Initialize() override;
};
