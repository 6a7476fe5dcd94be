// IInitializer: one declaration pass over the device model, run once and thrown away.
#pragma once

class IInitializer {
public:
    virtual ~IInitializer() = default;
    virtual void Initialize() = 0;
};
