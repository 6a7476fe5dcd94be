#include "platform/win32/Debug.h"

#include "platform/base/Text.h"

#include <cstdio>
#include <mutex>

namespace {

struct CDebugSink {
    std::mutex lock;
    std::function<void(std::wstring_view)> sink;
};

CDebugSink& Sink() {
    static CDebugSink* sink = new CDebugSink;
    return *sink;
}

void Emit(std::wstring_view text) {
    CDebugSink& s = Sink();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.sink) {
        s.sink(text);
        return;
    }
    std::string utf8 = text::ToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

} // namespace

void OutputDebugStringW(LPCWSTR lpOutputString) {
    if (lpOutputString)
        Emit(lpOutputString);
}

void OutputDebugStringA(LPCSTR lpOutputString) {
    if (lpOutputString)
        Emit(text::FromAnsi(lpOutputString));
}

BOOL IsDebuggerPresent() {
    return FALSE;
}

namespace win32 {
void SetDebugOutputSink(std::function<void(std::wstring_view)> sink) {
    CDebugSink& s = Sink();
    std::lock_guard<std::mutex> g(s.lock);
    s.sink = std::move(sink);
}

void SetDebugOutputSinkForTest(std::function<void(std::wstring_view)> sink) {
    SetDebugOutputSink(std::move(sink));
}
} // namespace win32
