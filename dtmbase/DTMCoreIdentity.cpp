#include "dtmbase/DTMCoreImpl.h"

void CDTMCoreImpl::CloseConnection() {}
