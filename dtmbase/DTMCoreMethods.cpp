#include "dtmbase/DTMCoreImpl.h"

void CDTMCoreImpl::ExecuteMethod(const std::wstring&, const std::wstring&) {}
