#include "common/BaseException.h"
#include "common/Services.h"
#include "common/tests/TestServices.h"
#include "platform/com/Activation.h"
#include "platform/com/ComUtil.h"
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

// Class lookups may reach the registry store: keep it in a folder of this test run.
struct RegistryInTemp {
    RegistryInTemp() {
        char name[] = "/tmp/common_tests_XXXXXX";
        if (mkdtemp(name)) {
            folder = name;
            setenv("DTM_REGISTRY_DIR", name, 1);
        }
    }
    ~RegistryInTemp() {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
} g_registryInTemp;

class CAdapter : public IBaseExceptionAdapter {
public:
    USHORT GetErrorCode() const override { return 577; }
    std::wstring GetLocation() const override { return L"Adapter::Where"; }
    std::wstring GetDescription() const override { return L"adapter text"; }
};

_com_error MakeComError(HRESULT hr, const wchar_t* description, const wchar_t* source) {
    CComPtr<ICreateErrorInfo> create;
    EXPECT_EQ(S_OK, CreateErrorInfo(&create));
    create->SetDescription(const_cast<wchar_t*>(description));
    create->SetSource(const_cast<wchar_t*>(source));
    CComPtr<IErrorInfo> info;
    EXPECT_EQ(S_OK, create.QueryInterface(&info));
    return _com_error(hr, info, true);
}

} // namespace

TEST(BaseException, DefaultIsAnUnsetPlaceholder) {
    CBaseException e;
    EXPECT_FALSE(e.IsSet());
    EXPECT_EQ(512, e.GetErrorCode());
    EXPECT_EQ(L"", e.GetLocation());
    EXPECT_EQ(L"", e.GetMessage());
    EXPECT_EQ(L"", e.GetDescription());

    // The placeholder pattern: assign what a guarded block caught, test afterwards.
    try {
        throw CBaseException(L"F", ERR_DTM_BUSY, L"m");
    } catch (const CBaseException& caught) {
        e = caught;
    }
    EXPECT_TRUE(e.IsSet());
    EXPECT_EQ(538, e.GetErrorCode());
}

TEST(BaseException, ConstructorForms) {
    CBaseException coded(L"L", ERR_INVALID_XPATH, L"msg");
    EXPECT_TRUE(coded.IsSet());
    EXPECT_EQ(558, coded.GetErrorCode());
    EXPECT_EQ(L"L", coded.GetLocation());
    EXPECT_EQ(L"msg", coded.GetMessage());
    EXPECT_EQ(L"Invalid XPath", coded.GetDescription());

    CBaseException described(L"L", std::wstring(L"user text"), L"msg");
    EXPECT_EQ(512, described.GetErrorCode());
    EXPECT_EQ(L"user text", described.GetDescription());
    EXPECT_EQ(L"msg", described.GetMessage());

    // what() is ANSI text: 0xE9 is e-acute there.
    CBaseException standard(L"L", std::runtime_error("caf\xE9"));
    EXPECT_EQ(550, standard.GetErrorCode());
    EXPECT_EQ(L"caf\u00E9", standard.GetMessage());
    EXPECT_EQ(L"Catched standard C++ exception", standard.GetDescription());

    CBaseException com(L"L", MakeComError(E_POINTER, L"bad pointer", L"Some.Source"));
    EXPECT_EQ(549, com.GetErrorCode());
    EXPECT_EQ(FormatComError(MakeComError(E_POINTER, L"bad pointer", L"Some.Source")), com.GetMessage());

    CBaseException adapted(L"L", CAdapter());
    EXPECT_TRUE(adapted.IsSet());
    EXPECT_EQ(577, adapted.GetErrorCode());
    EXPECT_EQ(L"L\n", adapted.GetLocation());
    EXPECT_EQ(L"adapter text", adapted.GetMessage());

    CBaseException inner(L"C", ERR_TIMEOUT, L"detail");
    CBaseException outer(L"B", inner);
    EXPECT_EQ(L"B\nC", outer.GetLocation());
    EXPECT_EQ(565, outer.GetErrorCode());
    EXPECT_EQ(L"detail", outer.GetMessage());
    EXPECT_TRUE(outer.IsSet());
    EXPECT_FALSE(CBaseException(L"B", CBaseException()).IsSet());
}

TEST(BaseException, RethrowBuildsTheTrailOutermostFirst) {
    auto c = [] { throw CBaseException(L"C", ERR_STREAM_ERROR, L""); };
    auto b = [&] {
        try {
            c();
        } catch (CBaseException& e) {
            e.Rethrow(L"B");
        }
    };
    try {
        try {
            b();
        } catch (CBaseException& e) {
            e.Rethrow(L"A");
        }
        FAIL() << "nothing thrown";
    } catch (const CBaseException& e) {
        EXPECT_EQ(L"A\nB\nC", e.GetLocation());
        EXPECT_EQ(522, e.GetErrorCode());
    }
}

TEST(BaseException, DescriptionRules) {
    CFakeLanguageTexts language;
    language.AddText(L"ERROR_TEXT_537", L"Ansicht offen");
    language.AddText(L"ERROR_TEXT_512", L"must never be used");

    EXPECT_EQ(L"Ansicht offen", CBaseException(L"", ERR_DTM_HAS_OPEN_VIEWS, L"").GetDescription());
    EXPECT_EQ(L"DTM is busy", CBaseException(L"", ERR_DTM_BUSY, L"").GetDescription());
    EXPECT_EQ(L"_not_found_", CBaseException(L"", USHORT{2}, L"").GetDescription());
    EXPECT_EQ(L"_not_found_", CBaseException(L"", USHORT{586}, L"").GetDescription());

    language.lookups = 0;
    EXPECT_EQ(L"", CBaseException(L"", std::wstring(), L"").GetDescription());
    EXPECT_EQ(L"", CBaseException(L"", USHORT{512}, L"m").GetDescription());
    EXPECT_EQ(0, language.lookups) << "code 512 must not consult the language texts";
    EXPECT_EQ(L"ERROR_TEXT_537", CBaseException(L"", ERR_DTM_HAS_OPEN_VIEWS, L"").GetErrorTextKey());
}

TEST(BaseException, FormatFillsEachMarkerOnce) {
    CBaseException e(L"Loc", std::wstring(L"Desc"), L"Msg");
    EXPECT_EQ(L"Loc Desc Msg", e.Format(L"%s %m %d"));
    EXPECT_EQ(L"[Msg] Loc %s", e.Format(L"[%d] %s %s"));
    EXPECT_EQ(L"plain", e.Format(L"plain"));
}

TEST(BaseException, SetErrorInfoGivesTheHResultAndTheThreadErrorObject) {
    const CLSID clsid = DTM_GUID("{6A3C1E10-3F0B-4A9E-9B1D-0D2C5E7F8A01}");
    const IID iid = DTM_GUID("{6A3C1E10-3F0B-4A9E-9B1D-0D2C5E7F8A02}");
    com::RegisterBuiltinClass(clsid, L"CommonTests.Thing.1",
                              [](IUnknown*, REFIID, void**) { return E_NOTIMPL; });

    EXPECT_EQ(static_cast<HRESULT>(0x80040224),
              CBaseException(L"", ERR_GIT_REGISTRATION_FAILED, L"").SetErrorInfo(clsid, iid));
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(S_OK, GetErrorInfo(0, &info));
    CComBSTR source, description;
    GUID guid{};
    info->GetSource(&source);
    info->GetDescription(&description);
    info->GetGUID(&guid);
    EXPECT_EQ(L"CommonTests.Thing.1", source.str());
    EXPECT_EQ(L"Interface cannot be registered to the global interface table", description.str());
    EXPECT_EQ(iid, guid);

    // A class without a ProgID still gives the object, with no source.
    const CLSID unknown = DTM_GUID("{6A3C1E10-3F0B-4A9E-9B1D-0D2C5E7F8A03}");
    EXPECT_EQ(static_cast<HRESULT>(0x80040200),
              CBaseException(L"", std::wstring(L"d"), L"").SetErrorInfo(unknown, iid));
    CComPtr<IErrorInfo> second;
    ASSERT_EQ(S_OK, GetErrorInfo(0, &second));
    CComBSTR noSource;
    second->GetSource(&noSource);
    EXPECT_EQ(L"", noSource.str());
}

TEST(BaseException, FormatLocationKeepsItsPartsUnchanged) {
    EXPECT_EQ(L"CGIT::RegisterInterface (..\\..\\GIT.cpp:42)",
              FormatLocation(L"CGIT::RegisterInterface", L"..\\..\\GIT.cpp", 42));
    EXPECT_EQ(L" (x.cpp:7)", FormatLocation(L"", L"x.cpp", 7));
    const std::wstring here = DTM_LOCATION(L"F");
    EXPECT_EQ(0u, here.find(L"F ("));
    EXPECT_NE(std::wstring::npos, here.find(L"BaseExceptionTest.cpp:"));
}

TEST(BaseException, FormatComErrorReport) {
    const std::wstring withInfo = FormatComError(MakeComError(E_POINTER, L"bad pointer", L"Some.Source"));
    const _com_error plain(E_POINTER);
    const std::wstring message = plain.ErrorMessage();
    EXPECT_EQ(L"Report:\nDescription: bad pointer\nError Message: " + message + L"\nSource: Some.Source\n",
              withInfo);
    EXPECT_EQ(L"Report:\nDescription: \nError Message: " + message + L"\nSource: \n", FormatComError(plain));
}
