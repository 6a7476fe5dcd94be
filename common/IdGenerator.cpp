#include "common/IdGenerator.h"

#include "common/BaseException.h"
#include "common/Services.h"
#include "platform/base/Guid.h"

#include <atomic>

namespace {
std::atomic<ULONG> g_counter{1};
}

ULONG CIdGenerator::GetId() {
    ULONG current = g_counter.load();
    ULONG next = 0;
    do {
        next = current == 0xFFFFFFFFu ? 1 : current + 1;
    } while (!g_counter.compare_exchange_weak(current, next));
    if (current == 0xFFFFFFFFu)
        GetLogger().Log(LOG_LEVEL_WARNING, L"", DTM_LOCATION(L"CIdGenerator::GetId"), L"Id overflow -> 0",
                        L"");
    return next;
}

std::wstring CIdGenerator::GetGuid() {
    UUID uuid{};
    if (UuidCreate(&uuid) != RPC_S_OK)
        return std::wstring();
    wchar_t* text = nullptr;
    if (UuidToStringW(&uuid, &text) != RPC_S_OK || !text)
        return std::wstring();
    std::wstring result(text);
    RpcStringFreeW(&text);
    return result;
}

void CIdGenerator::SetCounterForTest(ULONG value) {
    g_counter.store(value);
}
