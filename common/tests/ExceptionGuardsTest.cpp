#include "common/ExceptionGuards.h"
#include "common/RangeError.h"
#include "common/tests/TestServices.h"
#include "platform/com/ComUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

class CAdapter : public IBaseExceptionAdapter {
public:
    USHORT GetErrorCode() const override { return 571; }
    std::wstring GetLocation() const override { return L"Adapter::Where"; }
    std::wstring GetDescription() const override { return L"adapter text"; }
};

struct GuardCase {
    const char* name;
    std::function<void()> raise;
    USHORT code;
    std::wstring description; // after conversion
    std::wstring message;     // after conversion
    std::wstring logMessage;
    std::wstring logDetails;
    bool logsOwnLocation; // the entry takes the exception's location rather than the guard's
};

std::vector<GuardCase> Cases() {
    const _com_error com(E_POINTER);
    return {
        {"base", [] { throw CBaseException(L"Inner (x:1)", ERR_DTM_BUSY, L"detail"); }, 538, L"DTM is busy",
         L"detail", L"DTM is busy", L"detail", true},
        {"com", [] { throw _com_error(E_POINTER); }, 549, L"Catched COM wrapper exception",
         FormatComError(com), L"COM exception", FormatComError(com), false},
        {"text", [] { throw L"thrown text"; }, 512, L"thrown text", L"", L"thrown text", L"", false},
        {"mutable text",
         [] {
             static wchar_t text[] = L"mutable";
             throw static_cast<wchar_t*>(text);
         },
         512, L"mutable", L"", L"mutable", L"", false},
        {"standard", [] { throw std::invalid_argument("Input is empty"); }, 550,
         L"Catched standard C++ exception", L"Input is empty", L"C++ Exception", L"Input is empty", false},
        {"adapter", [] { throw CAdapter(); }, 571, L"Unsupported FDT version", L"adapter text",
         L"IBaseExceptionAdapter Exception, ErrorCode=571", L"adapter text", true},
        {"range error", [] { throw CRangeError(L"Value is too large for Int24"); }, 516, L"Unknown error",
         L"", L"Unhandled Exception", L"", false},
        {"other", [] { throw 42; }, 516, L"Unknown error", L"", L"Unhandled Exception", L"", false},
    };
}

void Guarded(const std::function<void()>& body) {
    try {
        body();
    }
    DTM_CATCH_AND_CONVERT(L"CGuarded::Run")
}

} // namespace

TEST(ConvertingGuard, EveryKindLeavesAsBaseExceptionNamingTheFunction) {
    for (const GuardCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        try {
            Guarded(c.raise);
            ADD_FAILURE() << "nothing thrown";
        } catch (const CBaseException& e) {
            EXPECT_TRUE(e.IsSet());
            EXPECT_EQ(c.code, e.GetErrorCode());
            EXPECT_EQ(c.description, e.GetDescription());
            EXPECT_EQ(c.message, e.GetMessage());
            EXPECT_EQ(0u, e.GetLocation().find(L"CGuarded::Run ("));
            EXPECT_NE(std::wstring::npos, e.GetLocation().find(L"ExceptionGuardsTest.cpp:"));
        }
    }
}

TEST(ConvertingGuard, NestedGuardsBuildTheTrail) {
    try {
        try {
            Guarded([] { throw CBaseException(L"C", ERR_TIMEOUT, L""); });
        }
        DTM_CATCH_AND_CONVERT(L"COuter::Run")
    } catch (const CBaseException& e) {
        const std::wstring& trail = e.GetLocation();
        const size_t first = trail.find(L'\n');
        const size_t second = trail.find(L'\n', first + 1);
        ASSERT_NE(std::wstring::npos, second);
        EXPECT_EQ(0u, trail.find(L"COuter::Run ("));
        EXPECT_EQ(0u, trail.compare(first + 1, 15, L"CGuarded::Run ("));
        EXPECT_EQ(L"C", trail.substr(second + 1));
        return;
    }
    FAIL() << "nothing thrown";
}

TEST(ConvertingGuard, KeepingFormHoldsTheConvertedException) {
    CBaseException kept;
    try {
        throw std::runtime_error("boom");
    } catch (...) {
        kept = ConvertCaughtException(L"CPersistence::Write", L"file", 3);
    }
    EXPECT_EQ(550, kept.GetErrorCode());
    EXPECT_EQ(L"CPersistence::Write (file:3)", kept.GetLocation());
    EXPECT_EQ(L"boom", kept.GetMessage());
}

TEST(LoggingGuard, EveryKindIsLoggedOnceAtErrorLevelAndSwallowed) {
    for (const GuardCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        CRecordingLogger logger;
        try {
            c.raise();
        }
        DTM_CATCH_AND_LOG(L"")
        const auto entries = logger.Entries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(LOG_LEVEL_ERROR, entries[0].level);
        EXPECT_EQ(L"", entries[0].category);
        EXPECT_EQ(c.logMessage, entries[0].message);
        EXPECT_EQ(c.logDetails, entries[0].details);
        if (c.logsOwnLocation) {
            EXPECT_EQ(0u, entries[0].location.find(c.code == 538 ? L"Inner (x:1)" : L"Adapter::Where"));
        } else {
            // An empty function name: the location starts with the file part.
            EXPECT_EQ(0u, entries[0].location.find(L" ("));
            EXPECT_NE(std::wstring::npos, entries[0].location.find(L"ExceptionGuardsTest.cpp:"));
        }
    }
}

TEST(LoggingGuard, NamedOperationAndCategory) {
    CRecordingLogger logger;
    try {
        throw 1;
    } catch (...) {
        LogCaughtException(L"CBrandingData::Load", L"Branding.cpp", 9, L"TAG");
    }
    const auto entries = logger.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(L"CBrandingData::Load (Branding.cpp:9)", entries[0].location);
    EXPECT_EQ(L"TAG", entries[0].category);
}
