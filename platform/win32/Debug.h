// Debugger output: OutputDebugString goes to one process-wide sink, stderr unless a test replaces it.
#pragma once

#include "platform/base/Types.h"

#include <functional>
#include <string_view>

void OutputDebugStringW(LPCWSTR lpOutputString);
// The text is taken as Windows-1252, as the ANSI form does.
void OutputDebugStringA(LPCSTR lpOutputString);
inline void OutputDebugString(LPCWSTR s) {
    OutputDebugStringW(s);
}
BOOL IsDebuggerPresent();

namespace win32 {
// A program's own destination for the debugger output (its log file); the same rules as below.
void SetDebugOutputSink(std::function<void(std::wstring_view)> sink);
// Every OutputDebugString text goes to sink (from any thread, one at a time) until it is replaced;
// an empty function restores the default, which writes UTF-8 to stderr.
void SetDebugOutputSinkForTest(std::function<void(std::wstring_view)> sink);
} // namespace win32
