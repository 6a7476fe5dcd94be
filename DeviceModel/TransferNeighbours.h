// Former name of DeviceModel/TransferNeighbourInterfaces.h, kept while the layers above move to the new name.
#pragma once

#include "DeviceModel/TransferNeighbourInterfaces.h"
