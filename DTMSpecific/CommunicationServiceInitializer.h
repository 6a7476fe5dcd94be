// CCommunicationServiceInitializer: the parameter lists of a full upload and a full download.
#pragma once

#include "DeviceModel/InitializerBases.h"

// Appends the ids in the description's order; a failure leaves the ids appended before it and is
// logged once. Short-lived, at start-up.
class CCommunicationServiceInitializer : public CCommunicationServiceInitializerBase {
public:
    using CCommunicationServiceInitializerBase::CCommunicationServiceInitializerBase;
    void Initialize() override;
};
