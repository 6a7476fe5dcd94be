#include "dtmbase/EntryPoint.h"

#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "common/ErrorCode.h"
#include "common/tests/TestServices.h"
#include "platform/com/ComUtil.h"
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// A status whose state check refuses one operation the way the state machine does.
class CRefusingStatus : public CNullDTMStatus {
public:
    void VerifyCondition(LONG operation) override {
        checked.push_back(operation);
        if (operation == refused)
            throw CBaseException(L"CDTMStateMachine::VerifyCondition", ERR_REJECTED_BY_STATE_MACHINE,
                                 L"IDtm::Config [State:Up]");
    }
    LONG refused = -2;
    std::vector<LONG> checked;
};

class CAdapterFailure : public IBaseExceptionAdapter {
public:
    USHORT GetErrorCode() const override { return 42; }
    std::wstring GetLocation() const override { return L"adapter place"; }
    std::wstring GetDescription() const override { return L"adapter text"; }
};

constexpr LONG kConfig = 5;

struct ThrownKind {
    const char* name;
    std::function<void()> thrower;
    std::wstring message;
    std::wstring details;
    bool locationOfHandler; // begins with " (" rather than a trail of its own
};

class EntryPointLogged : public ::testing::TestWithParam<ThrownKind> {};

TEST_P(EntryPointLogged, WritesOneErrorEntryPerCaughtKindAndSwallowsIt) {
    CRecordingLogger log;
    CRefusingStatus status;
    CEntryPoint entry(L"TT-101", &status, L"CDTMBase::_Config", L"DTMBase.cpp", 120);
    EXPECT_FALSE(entry.Logged(kConfig, GetParam().thrower));

    const auto entries = log.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(LOG_LEVEL_ERROR, entries[1].level);
    EXPECT_EQ(L"TT-101", entries[1].category);
    EXPECT_EQ(GetParam().message, entries[1].message);
    EXPECT_EQ(GetParam().details, entries[1].details);
    EXPECT_EQ(GetParam().locationOfHandler, entries[1].location.rfind(L" (", 0) == 0) << entries[1].location;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EntryPointLogged,
    ::testing::Values(ThrownKind{"Base", [] { throw CBaseException(L"deep", ERR_DTM_BUSY, L"why"); },
                                 L"DTM is busy", L"why", false},
                      ThrownKind{"Com", [] { throw _com_error(E_FAIL); }, L"COM exception",
                                 FormatComError(_com_error(E_FAIL)), true},
                      ThrownKind{"Text", [] { throw L"plain words"; }, L"plain words", L"", true},
                      ThrownKind{"Standard", [] { throw std::runtime_error("broken"); }, L"C++ Exception",
                                 L"broken", true},
                      ThrownKind{"Adapter", [] { throw CAdapterFailure(); },
                                 L"IBaseExceptionAdapter Exception, ErrorCode=42", L"adapter text", false},
                      ThrownKind{"Other", [] { throw 7; }, L"Unhandled Exception", L"", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntryPoint, TraceComesFirstUnderTheNameAlsoWhenRefused) {
    CRecordingLogger log;
    CRefusingStatus status;
    status.refused = kConfig;
    bool ran = false;
    CEntryPoint entry(L"_tag_not_available", &status, L"CDTMBase::_Config", L"DTMBase.cpp", 33);
    EXPECT_FALSE(entry.Logged(kConfig, [&] { ran = true; }));

    EXPECT_FALSE(ran);
    const auto entries = log.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(LOG_LEVEL_LIBRARY_TRACE, entries[0].level);
    EXPECT_EQ(L"_tag_not_available", entries[0].category);
    EXPECT_EQ(FormatLocation(L"CDTMBase::_Config", L"DTMBase.cpp", 33), entries[0].location);
    EXPECT_EQ(L"", entries[0].message);
    EXPECT_EQ(L"Operation rejected by the state machine", entries[1].message);
    EXPECT_EQ(L"IDtm::Config [State:Up]", entries[1].details);
}

TEST(EntryPoint, RunsTheWorkAfterTheCheckOrWithoutOne) {
    CRecordingLogger log;
    CRefusingStatus status;
    int runs = 0;
    CEntryPoint entry(L"t", &status, L"CDTMBase::_IsDirty", L"f.cpp", 1);
    EXPECT_TRUE(entry.Logged(kConfig, [&] { ++runs; }));
    EXPECT_TRUE(entry.Logged(CEntryPoint::kNoStateCheck, [&] { ++runs; }));
    EXPECT_EQ(S_OK, entry.Collected(CEntryPoint::kNoStateCheck, [&] { ++runs; }));
    EXPECT_EQ(3, runs);
    EXPECT_EQ(std::vector<LONG>{kConfig}, status.checked);
    EXPECT_EQ(1u, log.Entries().size());
}

TEST(EntryPoint, CollectingFormGivesTheCodeAndAnErrorObjectWithoutSource) {
    CRecordingLogger log;
    CRefusingStatus status;
    CEntryPoint entry(L"t", &status, L"CDTMBase::_GetItem", L"f.cpp", 9);
    EXPECT_EQ(static_cast<HRESULT>(0x80040226),
              entry.Collected(CEntryPoint::kNoStateCheck, [] { throw std::logic_error("bad"); }));

    CComPtr<IErrorInfo> info;
    ASSERT_EQ(S_OK, GetErrorInfo(0, &info));
    CComBSTR source, description;
    info->GetSource(&source);
    info->GetDescription(&description);
    EXPECT_EQ(L"", source.str());
    EXPECT_EQ(CBaseException(L"", ERR_STD_EXCEPTION, L"").GetDescription(), description.str());

    const auto entries = log.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(LOG_LEVEL_ERROR, entries[1].level);
    EXPECT_EQ(L"bad", entries[1].details);
    // The entry point's own location heads the trail.
    EXPECT_EQ(0u, entries[1].location.rfind(entry.Location(), 0)) << entries[1].location;
}

// After the asynchronous release the base services are gone, yet a control may still call.
TEST(EntryPoint, WithoutTheBaseServicesEveryFormFailsWith528) {
    CRecordingLogger log;
    bool ran = false;
    CEntryPoint entry(L"t", nullptr, L"CDTMBase::_GetChannels", L"f.cpp", 5);
    EXPECT_FALSE(entry.Logged(17, [&] { ran = true; }));
    EXPECT_EQ(static_cast<HRESULT>(0x80040210), entry.Collected(17, [&] { ran = true; }));
    EXPECT_FALSE(ran);

    const auto entries = log.Entries();
    ASSERT_EQ(3u, entries.size());
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(L"Class is not initialized", entries[i].message);
        EXPECT_EQ(0u, entries[i].location.find(entry.Location())) << entries[i].location;
    }
}

// The channel and the core's views make their own checks: the frame adds none and writes no trace.
TEST(EntryPoint, UncheckedFrameRunsWithoutStatusAndLogsTheFailureUnderItsName) {
    CRecordingLogger log;
    int runs = 0;
    CEntryPoint entry(CEntryPoint::kUnchecked, L"TT-7", L"CChannel::Abort", L"Channel.cpp", 40);
    EXPECT_TRUE(entry.Logged(kConfig, [&] { ++runs; }));
    EXPECT_FALSE(entry.Logged(CEntryPoint::kNoStateCheck, [] { throw std::runtime_error("lost"); }));
    EXPECT_EQ(1, runs);

    const auto entries = log.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(L"TT-7", entries[0].category);
    EXPECT_EQ(L"lost", entries[0].details);
    EXPECT_EQ(0u, entries[0].location.rfind(FormatLocation(L"CChannel::Abort", L"Channel.cpp", 40), 0))
        << entries[0].location;
}

TEST(EntryPoint, OutArgumentFormsPresetAnswerOrKeepTheOut) {
    CRecordingLogger log;
    CEntryPoint entry(CEntryPoint::kUnchecked, L"t", L"", L"f.cpp", 1);
    const auto fail = [] { throw std::runtime_error("no"); };

    EXPECT_EQ(E_POINTER, entry.Filled(static_cast<VARIANT_BOOL*>(nullptr), VARIANT_FALSE, 0, [] {}));
    VARIANT_BOOL accepted = VARIANT_TRUE;
    // Filled: the out is preset, and what work wrote before failing stays.
    EXPECT_EQ(S_OK, entry.Filled(&accepted, VARIANT_FALSE, 0, fail));
    EXPECT_EQ(VARIANT_FALSE, accepted);
    EXPECT_EQ(S_OK, entry.Filled(&accepted, VARIANT_FALSE, 0, [&] {
        accepted = VARIANT_TRUE;
        throw std::runtime_error("late");
    }));
    EXPECT_EQ(VARIANT_TRUE, accepted);

    // Text: always an allocated text, empty when work failed.
    CComBSTR text;
    EXPECT_EQ(E_POINTER, entry.Text(nullptr, 0, [] { return std::wstring(L"x"); }));
    EXPECT_EQ(S_OK, entry.Text(&text, 0, [] { return std::wstring(L"id"); }));
    EXPECT_EQ(L"id", text.str());
    text.Empty();
    EXPECT_EQ(S_OK, entry.Text(&text, 0, [&]() -> std::wstring {
        fail();
        return L"x";
    }));
    EXPECT_TRUE(text.m_str != nullptr);
    EXPECT_EQ(L"", text.str());

    // Produced: the out is written only on success.
    wchar_t untouched[] = L"before";
    BSTR kept = untouched;
    EXPECT_EQ(E_FAIL, entry.Produced(&kept, E_FAIL, 0, [&]() -> std::wstring {
        fail();
        return L"x";
    }));
    EXPECT_EQ(untouched, kept);
    CComBSTR produced;
    EXPECT_EQ(S_OK, entry.Produced(&produced, E_FAIL, 0, [] { return std::wstring(L"layout"); }));
    EXPECT_EQ(L"layout", produced.str());
    EXPECT_EQ(4u, log.Entries().size());
}

TEST(EntryPoint, ConvertingFormHandsBackTheFailureUnderTheName) {
    CRecordingLogger log;
    CRefusingStatus status;
    status.refused = kConfig;
    CEntryPoint entry(L"t", &status, L"CDTMCoreImpl::_GetDocumentation", L"f.cpp", 3, false);
    EXPECT_FALSE(entry.Converted(CEntryPoint::kNoStateCheck, [] {}).IsSet());
    const CBaseException refused = entry.Converted(kConfig, [] {});
    EXPECT_TRUE(refused.IsSet());
    EXPECT_EQ(L"IDtm::Config [State:Up]", refused.GetMessage());
    EXPECT_EQ(0u, refused.GetLocation().rfind(entry.Location(), 0)) << refused.GetLocation();
    EXPECT_TRUE(log.Entries().empty());
}

} // namespace
