// The process-wide services of the framework, shared by every DTM instance and thread.
#pragma once

#include "common/DefaultErrorTexts.h"
#include "common/LanguageSupport.h"
#include "common/Logger.h"

// Each returns the one process-wide object and never fails.
CLogger& GetLogger();
CLanguageSupport& GetLanguageSupport();
CDefaultErrorTexts& GetDefaultErrorTexts();

// Test seam: routes the accessors above to another object until restored with nullptr.
// Returns the override that was in place. The object must outlive its use.
namespace services_for_test {
CLogger* OverrideLogger(CLogger* logger);
CLanguageSupport* OverrideLanguageSupport(CLanguageSupport* languageSupport);
// Return the process-wide logger (unconfigured, level 2, file closed) and language table (empty,
// prefix "##") to their state after construction.
void ResetLogger();
void ResetLanguageSupport();
} // namespace services_for_test
