#include "dtmbase/DTMCoreImpl.h"

void CDTMCoreImpl::HandlePrintRequest(CommandRequest*) {}
