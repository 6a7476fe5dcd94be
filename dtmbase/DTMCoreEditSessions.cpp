#include "dtmbase/DTMCoreImpl.h"

void CDTMCoreImpl::ExecuteEditAction(CommandRequest*) {}
