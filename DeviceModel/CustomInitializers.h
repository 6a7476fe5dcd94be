// The wrappers that the device model runs around the generated parameter and command initializers,
// so that a failure escaping generated code cannot end the model's start-up.
#pragma once

#include "DeviceModel/Initializer.h"

#include <memory>

// Runs the generated parameter declarations it is handed (none: nothing to run); whatever escapes
// them is converted and dropped, so the parameters declared before the failure stay and start-up
// goes on.
class CParameterInitializerCustom : public IInitializer {
public:
    explicit CParameterInitializerCustom(std::unique_ptr<IInitializer> generated)
        : m_generated(std::move(generated)) {}
    void Initialize() override;

private:
    std::unique_ptr<IInitializer> m_generated;
};

// The same guard around the generated command table.
class CCommandInitializerCustom : public IInitializer {
public:
    explicit CCommandInitializerCustom(std::unique_ptr<IInitializer> generated)
        : m_generated(std::move(generated)) {}
    void Initialize() override;

private:
    std::unique_ptr<IInitializer> m_generated;
};
