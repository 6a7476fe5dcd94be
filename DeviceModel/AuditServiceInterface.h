// Former name of DeviceModel/AuditServiceInterfaces.h, kept while the layers above move to the new name.
#pragma once

#include "DeviceModel/AuditServiceInterfaces.h"
