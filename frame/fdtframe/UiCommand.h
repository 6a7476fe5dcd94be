// fdtframe ui: a function's user interface in X windows on the desktop, until its last window closes
// or Ctrl-C, then the frame's usual end. Frame thread.
#pragma once

#include "frame/fdtframe/CommandLine.h"
#include "frame/fdtframe/Workbench.h"

namespace fdtframe {

// The function a ui invocation names: --function, else 2 (3 with --online).
std::string UiFunction(const Invocation& call);
Outcome RunUi(const Invocation& call, Streams io, HANDLE interrupt);

} // namespace fdtframe
