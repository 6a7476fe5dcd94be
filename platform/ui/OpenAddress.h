// Requests to open an address outside the program (a web page in the user's browser). The layer
// opens nothing: each request is written to the debugger output and kept, so that tests can see
// what would have been opened.
#pragma once

#include <string>
#include <vector>

namespace ui {

// From any thread.
void RequestOpenAddress(const std::wstring& address);
// The requests made since the process started or the last clear, oldest first.
std::vector<std::wstring> OpenAddressRequests();
void ClearOpenAddressRequests();

} // namespace ui
