// Former name of DeviceModel/IdentificationServiceInterfaces.h, kept while the layers above move to the new
// name.
#pragma once

#include "DeviceModel/IdentificationServiceInterfaces.h"
