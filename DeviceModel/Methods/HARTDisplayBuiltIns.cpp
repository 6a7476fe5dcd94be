#include "DeviceModel/Methods/HARTDisplayBuiltIns.h"

#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/Command.h"
#include "DeviceModel/CommandAssembler.h"
#include "DeviceModel/CommunicationInterfaces.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/LanguageSupport.h"

#include <stdexcept>

CBuiltInDisplayResponseStatus::CBuiltInDisplayResponseStatus(const std::wstring& title,
                                                             ICommandBasedCommunication* communication,
                                                             LONG commandNumber, LONG responseCode)
    : CBuiltInUIBase(title) {
    BuildMessagePage(Message(communication, commandNumber, responseCode), false);
}

std::wstring CBuiltInDisplayResponseStatus::Message(ICommandBasedCommunication* communication,
                                                    LONG commandNumber, LONG responseCode) {
    if (!communication)
        return std::wstring();
    const std::wstring prefix = GetText(L"DISPLAY_RESPONSE_STATUS") + L": ";
    CCommandAssembler* assembler = communication->GetCommandAssembler();
    auto* command = dynamic_cast<CHARTCommand*>(assembler ? assembler->GetCommand(commandNumber) : nullptr);
    const CHARTResponseCode* code = command ? command->GetResponseCode(responseCode) : nullptr;
    if (!code)
        return prefix + std::to_wstring(responseCode);
    return prefix + GetText(code->GetDescriptionKey());
}

CBuiltInDisplayXmtrStatus::CBuiltInDisplayXmtrStatus(const std::wstring& title, CVirtualMemory* store,
                                                     LONG parameterId, LONG statusValue)
    : CBuiltInUIBase(title) {
    BuildMessagePage(Message(store, parameterId, statusValue), false);
}

std::wstring CBuiltInDisplayXmtrStatus::Message(CVirtualMemory* store, LONG parameterId, LONG statusValue) {
    if (!store)
        throw std::runtime_error("Parameter is unknown");
    auto* bits = dynamic_cast<CBitEnumParameter*>(store->GetPrimitiveParameter(parameterId));
    if (!bits)
        return L"Failed to get description.\r\n";
    std::wstring message;
    const LONG count = bits->GetPossibleValueCount();
    for (LONG index = 0; index < count; ++index) {
        const ULONG bit = bits->GetBitAtIndex(index);
        if (bit & static_cast<ULONG>(statusValue))
            message += GetText(bits->GetDescriptionForValue(bit)) + L"\r\n";
    }
    return message;
}
