#include "platform/ui/OpenAddress.h"

#include "platform/win32/Debug.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::vector<std::wstring> g_requests;

} // namespace

namespace ui {

void RequestOpenAddress(const std::wstring& address) {
    OutputDebugStringW((L"Not opened (no outside programs are started): " + address + L"\n").c_str());
    std::lock_guard<std::mutex> g(g_lock);
    g_requests.push_back(address);
}

std::vector<std::wstring> OpenAddressRequests() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_requests;
}

void ClearOpenAddressRequests() {
    std::lock_guard<std::mutex> g(g_lock);
    g_requests.clear();
}

} // namespace ui
