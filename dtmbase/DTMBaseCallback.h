// The hooks of the concrete core live with the FDT documents, whose function manager calls them.
#pragma once

#include "dtmbase/documents/DTMBaseCallback.h"
