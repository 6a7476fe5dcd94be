// Former name of DeviceModel/DescriptionServicesFactoryInterfaces.h, kept while the layers above move to the
// new name.
#pragma once

#include "DeviceModel/DescriptionServicesFactoryInterfaces.h"
