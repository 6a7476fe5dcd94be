// CreateBusInformation: the bus information kind of an FDT bus category.
#pragma once

#include "dtmbase/documents/BusInformation.h"

#include <memory>
#include <string>

// The HART and the master/slave category ids, without braces, in any letter case; anything else
// gives none.
std::unique_ptr<CBusInformation> CreateBusInformation(const std::wstring& busCategory);
