#include "Calderis/viewhistory.h"

#include "platform/ui/SystemInfo.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Version.h"

#include <algorithm>
#include <optional>

namespace {

constexpr const wchar_t* kQuotaKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr ULONGLONG kQuotaLimitPercent = 95;

std::optional<DWORD> ReadHandleQuota(const wchar_t* valueName) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kQuotaKey, valueName, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// A quota of 0 stands for no quota.
bool IsNearQuota(DWORD used, DWORD quota) {
    return quota != 0 && ULONGLONG{used} * 100 / quota > kQuotaLimitPercent;
}

} // namespace

void CViewHistory::Activate(ULONG viewId, const std::function<void(ULONG)>& unload) {
    m_views.push_front(viewId);
    if (!IsNearGuiResourceQuota())
        return;
    const std::deque<ULONG> views = m_views;
    for (const ULONG view : views)
        if (!IsRecent(view))
            unload(view);
    if (m_views.size() > kRecentViews)
        m_views.resize(kRecentViews);
}

bool CViewHistory::IsRecent(ULONG viewId) const {
    const size_t count = std::min(kRecentViews, m_views.size());
    const auto recentEnd = m_views.begin() + static_cast<std::ptrdiff_t>(count);
    return std::find(m_views.begin(), recentEnd, viewId) != recentEnd;
}

bool CViewHistory::IsNearGuiResourceQuota() const {
    if (m_views.size() >= kLimit)
        return true;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT ||
        version.dwMajorVersion < 5)
        return false;
    const std::optional<DWORD> gdiQuota = ReadHandleQuota(L"GDIProcessHandleQuota");
    const std::optional<DWORD> userQuota = ReadHandleQuota(L"USERProcessHandleQuota");
    if (!gdiQuota || !userQuota)
        return false;
    return IsNearQuota(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), *gdiQuota) ||
           IsNearQuota(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), *userQuota);
}
