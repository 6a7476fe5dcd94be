// Former name of DeviceModel/DeviceModelInterfaces.h, kept while the layers above move to the new name.
#pragma once

#include "DeviceModel/DeviceModelInterfaces.h"
