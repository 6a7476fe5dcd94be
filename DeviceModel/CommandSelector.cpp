#include "DeviceModel/CommandSelector.h"

#include "DeviceModel/CommonServices.h"
#include "common/BaseException.h"
#include "common/LanguageSupport.h"
#include "platform/base/Format.h"
#include "platform/base/Text.h"

#include <stdexcept>

namespace {

const wchar_t* NoCommandKey(LONG write) {
    return write ? L"COMMAND_SELECTOR_NO_COMMAND_WRITE" : L"COMMAND_SELECTOR_NO_COMMAND_READ";
}

} // namespace

void CCommandSelector::AddCommandIdentifier(LONG parameterId, LONG commandNumber, LONG transactionNumber,
                                            LONG write) {
    Lists& lists = write ? m_write : m_read;
    lists[parameterId].emplace_back(commandNumber, transactionNumber);
}

void CCommandSelector::AddCommandIdentifier(LONG parameterId, const CCommandIdentifier& identifier,
                                            LONG write) {
    Lists& lists = write ? m_write : m_read;
    lists[parameterId].push_back(identifier);
}

const std::vector<CCommandIdentifier>* CCommandSelector::Find(LONG parameterId, LONG write) const {
    const Lists& lists = write ? m_write : m_read;
    auto it = lists.find(parameterId);
    return it == lists.end() ? nullptr : &it->second;
}

void CCommandSelector::LogError(const std::wstring& message) const {
    IDeviceModelLogger* logger = m_pCommonServices ? m_pCommonServices->GetLogger() : nullptr;
    if (logger)
        logger->Log(0, message, std::wstring());
}

CCommandIdentifier CCommandSelector::GetCommandIdentifierForParameter(LONG parameterId, LONG write) const {
    const std::vector<CCommandIdentifier>* list = Find(parameterId, write);
    if (list && !list->empty())
        return list->front();
    LogError(text::Format(write ? L"No command to write parameter with ID %d"
                                : L"No command to read parameter with ID %d",
                          parameterId));
    throw CBaseException(DTM_LOCATION(L"CCommandSelector::GetCommandIdentifierForParameter"),
                         GetText(NoCommandKey(write)), std::wstring());
}

std::vector<CCommandIdentifier> CCommandSelector::GetCommandIdentifiersForParameter(LONG parameterId,
                                                                                    LONG write) const {
    const std::vector<CCommandIdentifier>* list = Find(parameterId, write);
    if (list)
        return *list;
    LogError(text::Format(write ? L"No commands to write parameter with ID %d"
                                : L"No commands to read parameter with ID %d",
                          parameterId));
    throw std::runtime_error(text::ToUtf8(GetText(NoCommandKey(write))));
}
