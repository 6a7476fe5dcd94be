// The apartment thread of the platform's tests, under the name these tests have always used.
#pragma once

#include "platform/com/tests/ApartmentThread.h"
