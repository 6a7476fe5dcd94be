// Do-nothing menu builder and menu item, for doubles that care about a few calls only.
#pragma once

#include "DeviceModel/tests/DescriptionServiceDoubles.h"
