#include "DeviceModel/LookupService.h"

#include "common/BaseException.h"
#include "platform/base/Format.h"

std::wstring CLookupService::GetName(LONG id) const {
    auto it = m_namesById.find(id);
    if (it == m_namesById.end())
        return text::Format(L"No name for %d", id);
    return it->second;
}

LONG CLookupService::GetIDForName(const std::wstring& name) const {
    auto it = m_idsByName.find(name);
    if (it == m_idsByName.end())
        throw CBaseException(DTM_LOCATION(L"CLookupService::GetIDForName"),
                             text::Format(L"no id for name %s found", name.c_str()), std::wstring());
    return it->second;
}

void CLookupService::Register(LONG id, const std::wstring& name) {
    m_namesById.emplace(id, name);
    m_idsByName.emplace(name, id);
}

bool CLookupService::HasName(const std::wstring& name) const {
    return m_idsByName.count(name) != 0;
}

bool CLookupService::HasID(LONG id) const {
    return m_namesById.count(id) != 0;
}
