#include "dtmbase/DTMCoreImpl.h"

void CDTMCoreImpl::CloseConnection() {}

void CDTMCoreImpl::LinkSlaveAddressWithDeviceModel() {}
