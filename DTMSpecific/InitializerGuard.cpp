#include "DTMSpecific/InitializerGuard.h"

#include "common/ExceptionGuards.h"
#include "common/Logger.h"
#include "common/Services.h"

void RunGuardedInitializer(const wchar_t* function, const wchar_t* source, int line,
                           const std::function<void()>& body) {
    CBaseException placeholder;
    try {
        body();
    } catch (...) {
        placeholder = ConvertCaughtException(function, source, line);
    }
    if (placeholder.IsSet())
        GetLogger().Log(LOG_LEVEL_ERROR, std::wstring(), placeholder.GetLocation(),
                        placeholder.GetDescription(), placeholder.GetMessage());
}
