// Former name of DeviceModel/UIManagerInterfaces.h, kept while the layers above move to the new name.
#pragma once

#include "DeviceModel/UIManagerInterfaces.h"
