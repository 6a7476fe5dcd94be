// CCommandInitializer: declares the transmitter's HART command table into the command layer.
#pragma once

#include "DeviceModel/InitializerBases.h"

// Each command with its transaction 0, its request and response items, the selector entries of
// the parameters it reads or writes, and its response codes, in the description's order. A failure
// ends the table there; it is logged once and not passed on. Short-lived, at start-up.
class CCommandInitializer : public CCommandInitializerBase {
public:
    using CCommandInitializerBase::CCommandInitializerBase;
    void Initialize() override;
};
