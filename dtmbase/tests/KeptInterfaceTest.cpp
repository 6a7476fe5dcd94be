// The parent's communication as each thread of the DTM gets it, and what its release leaves.
#include "dtmbase/KeptInterface.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/tests/ApartmentThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Notes the thread of the calls that reach it.
class CThreadNotingParent : public CComObjectBase<CThreadNotingParent, IFdtCommunication> {
public:
    HRESULT Abort(BSTR) override { return Note(); }
    HRESULT ConnectRequest(IFdtCommunicationEvents*, BSTR, BSTR, BSTR, VARIANT_BOOL*) override {
        return Note();
    }
    HRESULT DisconnectRequest(BSTR, BSTR, VARIANT_BOOL*) override { return Note(); }
    HRESULT TransactionRequest(BSTR, BSTR, VARIANT_BOOL* accepted) override {
        *accepted = VARIANT_TRUE;
        return Note();
    }
    HRESULT GetSupportedProtocols(BSTR*) override { return Note(); }
    HRESULT SequenceBegin(BSTR, VARIANT_BOOL*) override { return Note(); }
    HRESULT SequenceStart(BSTR, VARIANT_BOOL*) override { return Note(); }
    HRESULT SequenceEnd(BSTR, VARIANT_BOOL*) override { return Note(); }

    // The references held beside the caller's.
    ULONG Others() {
        AddRef();
        return Release() - 1;
    }

    std::atomic<DWORD> lastThread{0};
    std::atomic<int> calls{0};

private:
    HRESULT Note() {
        lastThread = GetCurrentThreadId();
        ++calls;
        return S_OK;
    }
};

HRESULT Transaction(IFdtCommunication* parent) {
    VARIANT_BOOL accepted = VARIANT_FALSE;
    return parent->TransactionRequest(CComBSTR(L"1"), CComBSTR(L"<r/>"), &accepted);
}

class KeptCommunicationTest : public ::testing::Test {
protected:
    void TearDown() override {
        dtm.Run([this] { kept.Set(nullptr); });
    }

    CApartmentThread dtm;    // where the communication is set, as the DTM's own apartment
    CApartmentThread worker; // where requests are made from
    CKeptCommunication kept;
    CComPtr<CThreadNotingParent> parent = MakeComObject<CThreadNotingParent>();
};

TEST_F(KeptCommunicationTest, EachThreadKeepsWhatItGotAndItsCallsRunInTheSettingApartment) {
    ASSERT_TRUE(dtm.Run([this] { kept.Set(parent); }));
    IFdtCommunication* first = nullptr;
    ASSERT_TRUE(worker.Run([&] {
        CComPtr<IFdtCommunication> fetched = kept.Get();
        ASSERT_TRUE(fetched);
        first = fetched;
        EXPECT_NE(static_cast<IFdtCommunication*>(parent), first) << "another apartment gets a proxy";
        EXPECT_EQ(S_OK, Transaction(fetched));
        CComPtr<IFdtCommunication> again = kept.Get();
        EXPECT_EQ(first, again.p);
        EXPECT_EQ(S_OK, Transaction(again));
    }));
    EXPECT_EQ(2, parent->calls.load());
    EXPECT_EQ(dtm.ThreadId(), parent->lastThread.load());
    ASSERT_TRUE(dtm.Run([&] {
        EXPECT_EQ(static_cast<IFdtCommunication*>(parent), kept.Get().p)
            << "its own apartment gets the object";
    }));
}

TEST_F(KeptCommunicationTest, ASetDropsEveryKeptProxyAndNothingReachesTheOldParentAfterwards) {
    const ULONG alone = parent->Others();
    ASSERT_TRUE(dtm.Run([this] { kept.Set(parent); }));
    ASSERT_TRUE(worker.Run([&] { EXPECT_EQ(S_OK, Transaction(kept.Get())); }));
    ASSERT_TRUE(dtm.Run([&] { EXPECT_TRUE(kept.Get()); }));

    CComPtr<CThreadNotingParent> next = MakeComObject<CThreadNotingParent>();
    ASSERT_TRUE(dtm.Run([&] { kept.Set(next); }));
    EXPECT_EQ(alone, parent->Others()) << "a kept proxy outlived its communication";
    ASSERT_TRUE(worker.Run([&] { EXPECT_EQ(S_OK, Transaction(kept.Get())); }));
    EXPECT_EQ(1, parent->calls.load());
    EXPECT_EQ(1, next->calls.load());

    ASSERT_TRUE(dtm.Run([&] { kept.Set(nullptr); }));
    ASSERT_TRUE(worker.Run([&] { EXPECT_FALSE(kept.Get()); }));
    EXPECT_EQ(1, next->calls.load());
}

} // namespace
