// Former name of DeviceModel/MethodInterfaces.h, kept while the layers above move to the new name.
#pragma once

#include "DeviceModel/MethodInterfaces.h"
