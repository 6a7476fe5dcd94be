#include "common/InvokeDecoupler.h"

#include "common/BaseException.h"
#include "common/tests/TestServices.h"
#include "common/tests/ThreadTestSupport.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// What a function object saw while it ran, reported once it is deleted.
struct CRunReport {
    DWORD thread = 0;
    HRESULT apartmentQuery = E_FAIL;
    APTTYPE apartment = APTTYPE_MTA;
    bool ran = false;
    CTestEvent deleted;
};

class CProbeFunction : public IDecoupledFunctionObject {
public:
    CProbeFunction(CRunReport* report, bool fail) : m_report(report), m_fail(fail) {}
    ~CProbeFunction() override { m_report->deleted.Set(); }

    void Invoke() override {
        m_report->ran = true;
        m_report->thread = GetCurrentThreadId();
        APTTYPEQUALIFIER qualifier;
        m_report->apartmentQuery = CoGetApartmentType(&m_report->apartment, &qualifier);
        if (m_fail)
            throw CBaseException(L"CProbeFunction::Invoke", ERR_INVALID_STATE_TRANSITION, L"refused");
    }

private:
    CRunReport* m_report;
    bool m_fail;
};

TEST(InvokeDecoupler, RunsOnANewSingleThreadedApartmentAndDeletesTheObject) {
    CRecordingLogger logger;
    CRunReport report;
    CInvokeDecoupler decoupler;
    ASSERT_TRUE(decoupler.Invoke(std::make_unique<CProbeFunction>(&report, false)));
    ASSERT_TRUE(report.deleted.Wait());
    EXPECT_TRUE(report.ran);
    EXPECT_NE(report.thread, GetCurrentThreadId());
    EXPECT_EQ(report.apartmentQuery, S_OK);
    EXPECT_EQ(report.apartment, APTTYPE_STA);
    EXPECT_TRUE(logger.Entries().empty());
}

TEST(InvokeDecoupler, FailureIsLoggedOnceAndTheObjectStillDeleted) {
    CRecordingLogger logger;
    CRunReport report;
    ASSERT_TRUE(CInvokeDecoupler().Invoke(std::make_unique<CProbeFunction>(&report, true)));
    ASSERT_TRUE(report.deleted.Wait());
    const std::vector<LogEntry> entries = logger.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LOG_LEVEL_ERROR);
    EXPECT_EQ(entries[0].location, L"CProbeFunction::Invoke");
    EXPECT_EQ(entries[0].details, L"refused");
}

TEST(InvokeDecoupler, NullObjectIsRefused) {
    EXPECT_FALSE(CInvokeDecoupler().Invoke(nullptr));
}

} // namespace
