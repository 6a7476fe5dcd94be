// Former name of DeviceModel/OperationsInterfaces.h, kept while the layers above move to the new name.
#pragma once

#include "DeviceModel/OperationsInterfaces.h"
