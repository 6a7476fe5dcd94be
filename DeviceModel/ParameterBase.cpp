#include "DeviceModel/ParameterBase.h"

#include "DeviceModel/VirtualMemory.h"
#include "common/NotificationIds.h"

#include <atomic>
#include <ctime>

CParameterBase::CParameterBase(LONG kind, CVirtualMemory* store, LONG id)
    : m_kind(kind), m_pStore(store), m_id(id), m_changeTimeStamp(CurrentTimeStamp()) {}

std::wstring CParameterBase::GetAdditionalDescription() const {
    return L"<AdditionalDescription/>";
}

void CParameterBase::SetLabel(const std::wstring& key) {
    m_label = key;
    NotifyAttributeChanged();
}

void CParameterBase::SetHelp(const std::wstring& key) {
    m_help = key;
    NotifyAttributeChanged();
}

void CParameterBase::NotifyAttributeChanged() {
    if (m_notifyChanges && m_pStore)
        m_pStore->NotifyChange(NOTIFY_PARAMETER_CHANGED, m_id);
}

namespace {

LONGLONG SystemTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    if (!gmtime_r(&now, &fields) || fields.tm_year < 0)
        return 0;
    return static_cast<LONGLONG>(timegm(&fields));
}

std::atomic<CParameterBase::Clock> g_clock{nullptr};

} // namespace

LONGLONG CParameterBase::CurrentTimeStamp() {
    Clock clock = g_clock.load();
    return clock ? clock() : SystemTimeStamp();
}

void CParameterBase::SetClock(Clock clock) {
    g_clock.store(clock);
}
