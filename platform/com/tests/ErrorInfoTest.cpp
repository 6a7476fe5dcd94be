#include "platform/com/ComUtil.h"
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr IID IID_ITestTarget = DTM_GUID("{6A1E7C52-0B6D-4B53-9C0E-2E6B8F1D4A01}");
constexpr IID IID_IOtherTarget = DTM_GUID("{6A1E7C52-0B6D-4B53-9C0E-2E6B8F1D4A02}");

CComPtr<IErrorInfo> makeError(const wchar_t* source, const wchar_t* description, REFGUID guid = GUID_NULL) {
    CComPtr<ICreateErrorInfo> create;
    EXPECT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetGUID(guid);
    create->SetSource(const_cast<LPOLESTR>(source));
    create->SetDescription(const_cast<LPOLESTR>(description));
    CComPtr<IErrorInfo> info;
    EXPECT_EQ(create.QueryInterface(&info), S_OK);
    return info;
}

// An error object whose reference count the tests can watch.
class CCountedError : public CComObjectBase<CCountedError, IErrorInfo> {
public:
    HRESULT GetGUID(GUID* g) override {
        *g = GUID_NULL;
        return S_OK;
    }
    HRESULT GetSource(BSTR* s) override {
        *s = SysAllocString(L"Counted.Source");
        return S_OK;
    }
    HRESULT GetDescription(BSTR* s) override {
        *s = SysAllocString(L"counted");
        return S_OK;
    }
    HRESULT GetHelpFile(BSTR* s) override {
        *s = nullptr;
        return S_OK;
    }
    HRESULT GetHelpContext(DWORD* c) override {
        *c = 7;
        return S_OK;
    }
};

// Says it sets error info for IID_ITestTarget only.
class CTarget : public CComObjectBase<CTarget, ISupportErrorInfo> {
public:
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
        return com::IsErrorInfoIid(riid, {IID_ITestTarget});
    }
};

std::wstring text(IErrorInfo* info, HRESULT (IErrorInfo::*get)(BSTR*)) {
    CComBSTR s;
    EXPECT_EQ((info->*get)(&s), S_OK);
    return s.str();
}

struct ErrorInfoSlot : testing::Test {
    void SetUp() override { SetErrorInfo(0, nullptr); }
    void TearDown() override { SetErrorInfo(0, nullptr); }
};

} // namespace

TEST(ErrorInfo, CreatedObjectKeepsWhatWasSet) {
    constexpr GUID g = DTM_GUID("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    CComPtr<IErrorInfo> info = makeError(L"Vendor.Thing.1", L"it broke", g);
    GUID got{};
    EXPECT_EQ(info->GetGUID(&got), S_OK);
    EXPECT_EQ(got, g);
    EXPECT_EQ(text(info, &IErrorInfo::GetSource), L"Vendor.Thing.1");
    EXPECT_EQ(text(info, &IErrorInfo::GetDescription), L"it broke");
    EXPECT_EQ(text(info, &IErrorInfo::GetHelpFile), L""); // never set
    DWORD context = 99;
    EXPECT_EQ(info->GetHelpContext(&context), S_OK);
    EXPECT_EQ(context, 0u);

    CComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(info.QueryInterface(&create), S_OK);
    EXPECT_EQ(create->SetSource(nullptr), S_OK);
    EXPECT_EQ(text(info, &IErrorInfo::GetSource), L"");
    EXPECT_EQ(CreateErrorInfo(nullptr), E_INVALIDARG);
}

TEST_F(ErrorInfoSlot, GetTakesTheObjectOut) {
    auto* counted = new CCountedError;
    CComPtr<IErrorInfo> info(counted);
    EXPECT_EQ(SetErrorInfo(0, info), S_OK);
    EXPECT_EQ(counted->RefCountForTest(), 2); // the slot holds its own reference

    CComPtr<IErrorInfo> got;
    EXPECT_EQ(GetErrorInfo(0, &got), S_OK);
    EXPECT_EQ(got.p, info.p);
    EXPECT_EQ(counted->RefCountForTest(), 2); // handed over, not added

    CComPtr<IErrorInfo> again;
    EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
    EXPECT_EQ(again.p, nullptr);
}

TEST_F(ErrorInfoSlot, ReservedMustBeZero) {
    CComPtr<IErrorInfo> info = makeError(L"s", L"d");
    EXPECT_EQ(SetErrorInfo(1, info), E_INVALIDARG);
    CComPtr<IErrorInfo> got;
    EXPECT_EQ(GetErrorInfo(1, &got), E_INVALIDARG);
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
}

TEST_F(ErrorInfoSlot, OneSlotPerThread) {
    SetErrorInfo(0, makeError(L"main", L"main thread"));
    HRESULT seenOnWorker = E_FAIL;
    std::thread worker([&] {
        CComPtr<IErrorInfo> got;
        seenOnWorker = GetErrorInfo(0, &got);
        SetErrorInfo(0, makeError(L"worker", L"left behind")); // released when the thread ends
    });
    worker.join();
    EXPECT_EQ(seenOnWorker, S_FALSE);
    CComPtr<IErrorInfo> mine;
    ASSERT_EQ(GetErrorInfo(0, &mine), S_OK);
    EXPECT_EQ(text(mine, &IErrorInfo::GetSource), L"main");
}

TEST(ComError, CarriesCodeMessageAndErrorObject) {
    _com_error e(E_NOINTERFACE, makeError(L"Vendor.Thing.1", L"no such thing").Detach());
    EXPECT_EQ(e.Error(), E_NOINTERFACE);
    EXPECT_EQ(std::wstring(e.ErrorMessage()), HResultMessage(E_NOINTERFACE));
    EXPECT_EQ(e.Description().str(), L"no such thing");
    EXPECT_EQ(e.Source().str(), L"Vendor.Thing.1");

    _com_error copy = e;
    EXPECT_EQ(copy.Description().str(), L"no such thing");
    IErrorInfo* info = copy.ErrorInfo();
    ASSERT_NE(info, nullptr);
    info->Release(); // ErrorInfo() hands out a reference of its own

    _com_error bare(E_FAIL);
    EXPECT_EQ(bare.ErrorInfo(), nullptr);
    EXPECT_TRUE(!bare.Description());
    EXPECT_EQ(bare.Source().length(), 0u);
    bare = e;
    EXPECT_EQ(bare.Error(), E_NOINTERFACE);
}

TEST(ComError, ReferenceOwnership) {
    auto* counted = new CCountedError;
    CComPtr<IErrorInfo> keep(counted);
    {
        _com_error shared(E_FAIL, keep, true); // AddRef'ed
        EXPECT_EQ(counted->RefCountForTest(), 2);
        _com_error copy(shared);
        EXPECT_EQ(counted->RefCountForTest(), 3);
        EXPECT_EQ(copy.HelpContext(), 7u);
    }
    EXPECT_EQ(counted->RefCountForTest(), 1);
    keep.p->AddRef();
    { _com_error taken(E_FAIL, keep); } // takes the extra reference over and releases it
    EXPECT_EQ(counted->RefCountForTest(), 1);
}

TEST(ComError, WCodes) {
    EXPECT_EQ(_com_error::HRESULTToWCode(hr_(0x80040224)), 0x24);
    EXPECT_EQ(_com_error::HRESULTToWCode(E_FAIL), 0);
    EXPECT_EQ(_com_error::WCodeToHRESULT(0x24), hr_(0x80040224));
    EXPECT_EQ(_com_error(hr_(0x80040201)).WCode(), 1);
}

TEST_F(ErrorInfoSlot, IssueErrorExTakesTheThreadsObjectWhenSupported) {
    CComPtr<CTarget> target = CTarget::Create();
    SetErrorInfo(0, makeError(L"Target.1", L"explained"));
    try {
        _com_issue_errorex(E_INVALIDARG, static_cast<ISupportErrorInfo*>(target), IID_ITestTarget);
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_INVALIDARG);
        EXPECT_EQ(e.Description().str(), L"explained");
    }
    CComPtr<IErrorInfo> left;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);

    SetErrorInfo(0, makeError(L"Other", L"not for this interface"));
    try {
        _com_issue_errorex(E_FAIL, static_cast<ISupportErrorInfo*>(target), IID_IOtherTarget);
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.ErrorInfo(), nullptr);
    }
    EXPECT_EQ(GetErrorInfo(0, &left), S_OK); // untouched
}

TEST(ComError, ThrowIfFailed) {
    EXPECT_EQ(com::ThrowIfFailed(S_FALSE), S_FALSE);
    EXPECT_EQ(com::ThrowIfFailed(S_OK), S_OK);
    try {
        com::ThrowIfFailed(E_OUTOFMEMORY);
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_OUTOFMEMORY);
    }
    EXPECT_THROW(_com_issue_error(E_FAIL), _com_error);
}
