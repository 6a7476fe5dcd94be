// Former name of DeviceModel/ChannelAdministrationInterfaces.h, kept while the layers above move to the new
// name.
#pragma once

#include "DeviceModel/ChannelAdministrationInterfaces.h"
