#include "common/Services.h"

#include "common/DefaultLogger.h"
#include "common/LanguageSupportImpl.h"

#include <atomic>

namespace {

std::atomic<CLogger*> g_loggerOverride{nullptr};
std::atomic<CLanguageSupport*> g_languageOverride{nullptr};

// Function-local statics: exceptions and log calls from other static initialisers find them built.
CDefaultLogger& ProcessLogger() {
    static CDefaultLogger logger;
    return logger;
}
CLanguageSupportImpl& ProcessLanguageSupport() {
    static CLanguageSupportImpl languageSupport;
    return languageSupport;
}

} // namespace

CLogger& GetLogger() {
    CLogger* o = g_loggerOverride.load();
    return o ? *o : ProcessLogger();
}

CLanguageSupport& GetLanguageSupport() {
    CLanguageSupport* o = g_languageOverride.load();
    return o ? *o : ProcessLanguageSupport();
}

CDefaultErrorTexts& GetDefaultErrorTexts() {
    static CDefaultErrorTextsImpl texts;
    return texts;
}

namespace services_for_test {
CLogger* OverrideLogger(CLogger* logger) {
    return g_loggerOverride.exchange(logger);
}
CLanguageSupport* OverrideLanguageSupport(CLanguageSupport* languageSupport) {
    return g_languageOverride.exchange(languageSupport);
}
void ResetLogger() {
    ProcessLogger().ResetForTest();
}
void ResetLanguageSupport() {
    ProcessLanguageSupport().ResetForTest();
}
} // namespace services_for_test
