// fdtframe's commands. Run is called on the thread that becomes the frame thread; it answers the
// process exit code: 0 done, 1 a DTM call failed or was refused or online work failed, 2 a usage error.
#pragma once

#include "frame/fdtframe/CommandLine.h"
#include "frame/fdtframe/Workbench.h"

#include <iosfwd>
#include <string>

namespace fdtframe {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const wchar_t* kDtmProgId = L"Tessaro.DTMCore";

// interrupt: the event Ctrl-C sets (null: none).
int Run(const Invocation& invocation, Streams streams, HANDLE interrupt = nullptr);
// The whole command line, as main sees it (without the program name).
int Main(const std::vector<std::string>& args, Streams streams);

} // namespace fdtframe
