// The object base's end (FinalRelease, a failed FinalConstruct) and aggregation.
#include "platform/com/ClassFactory.h"
#include "platform/com/tests/OuterUnknownDouble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct IProbe : IUnknown {
    virtual HRESULT Ping() = 0;

protected:
    ~IProbe() = default;
};
DTM_INTERFACE_IID(IProbe, "{6b1f0c52-2a0e-4d8e-9a51-0f3c7a9e4d11}");

struct IOtherProbe : IUnknown {
    virtual HRESULT Pong() = 0;

protected:
    ~IOtherProbe() = default;
};
DTM_INTERFACE_IID(IOtherProbe, "{6b1f0c52-2a0e-4d8e-9a51-0f3c7a9e4d12}");

namespace {

std::vector<std::string> g_events;
HRESULT g_construct = S_OK;

// Holds a reference to itself from FinalConstruct until FinalRelease, as objects do that hand
// themselves to their parts.
template <bool Aggregatable> class CProbe : public CComObjectBase<CProbe<Aggregatable>, IProbe, IOtherProbe> {
public:
    static constexpr bool kAggregatable = Aggregatable;

    ~CProbe() override {
        g_events.push_back("destroyed");
        m_self.Release();
    }
    HRESULT FinalConstruct() {
        this->InternalQueryInterface(IID_IProbe, reinterpret_cast<void**>(&m_self));
        return g_construct;
    }
    void FinalRelease() { g_events.push_back("final release"); }
    HRESULT Ping() override { return S_OK; }
    HRESULT Pong() override { return S_OK; }

    // What the object's own reference holds on to until the object lets go.
    void LetGo() { m_self.Release(); }

    CComPtr<IProbe> m_self;
};

class ComObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_construct = S_OK;
    }
};

} // namespace

TEST_F(ComObjectTest, TheLastReleaseRunsFinalReleaseOnceThenTheDestructor) {
    IProbe* probe = nullptr;
    ASSERT_EQ(com::CreateComInstance<CProbe<false>>(nullptr, IID_IProbe, reinterpret_cast<void**>(&probe)),
              S_OK);
    auto* object = static_cast<CProbe<false>*>(probe);
    EXPECT_EQ(probe->Release(), 1u) << "the object's own reference keeps it";
    EXPECT_TRUE(g_events.empty());
    object->LetGo();
    // The destructor's release of the (already empty) own reference does not end the object twice.
    EXPECT_EQ(g_events, (std::vector<std::string>{"final release", "destroyed"}));
}

TEST_F(ComObjectTest, AFailedFinalConstructEndsTheObjectWhateverItHolds) {
    const long before = com::ModuleLockCount();
    for (HRESULT failure : {E_FAIL, E_OUTOFMEMORY}) {
        g_events.clear();
        g_construct = failure;
        IProbe* probe = reinterpret_cast<IProbe*>(1);
        EXPECT_EQ(
            com::CreateComInstance<CProbe<false>>(nullptr, IID_IProbe, reinterpret_cast<void**>(&probe)),
            failure);
        EXPECT_EQ(probe, nullptr);
        EXPECT_EQ(g_events, (std::vector<std::string>{"final release", "destroyed"}));
        EXPECT_EQ(com::ModuleLockCount(), before);
    }
}

TEST_F(ComObjectTest, OnlyAnAggregatableClassTakesAnOuterObjectAndOnlyForItsUnknown) {
    COuterUnknownDouble outer;
    void* answer = reinterpret_cast<void*>(1);
    EXPECT_EQ(com::CreateComInstance<CProbe<false>>(&outer, IID_IUnknown, &answer), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(com::CreateComInstance<CProbe<true>>(&outer, IID_IProbe, &answer), CLASS_E_NOAGGREGATION);
    EXPECT_TRUE(g_events.empty()) << "nothing was made";
    EXPECT_EQ(outer.count.load(), 1);
}

TEST_F(ComObjectTest, AnAggregatedObjectsInterfacesCountAndAskTheOuterObject) {
    COuterUnknownDouble outer;
    ASSERT_EQ(
        com::CreateComInstance<CProbe<true>>(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
        S_OK);
    EXPECT_EQ(outer.count.load(), 2) << "the object's own reference counts on the outer object";

    // The inner IUnknown is the object's own identity, not the outer one.
    IUnknown* identity = nullptr;
    ASSERT_EQ(outer.inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, outer.inner.p);
    EXPECT_EQ(identity->Release(), 1u);

    IProbe* probe = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IProbe, reinterpret_cast<void**>(&probe)), S_OK);
    EXPECT_EQ(outer.count.load(), 3);
    EXPECT_EQ(probe->AddRef(), 4u);
    EXPECT_EQ(probe->Release(), 3u);
    const int queries = outer.queries.load();
    IOtherProbe* other = nullptr;
    ASSERT_EQ(probe->QueryInterface(IID_IOtherProbe, reinterpret_cast<void**>(&other)), S_OK);
    IUnknown* outerIdentity = nullptr;
    ASSERT_EQ(other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&outerIdentity)), S_OK);
    EXPECT_EQ(outerIdentity, static_cast<IUnknown*>(&outer));
    EXPECT_EQ(outer.queries.load(), queries + 2);
    outerIdentity->Release();
    other->Release();
    probe->Release();
    EXPECT_EQ(outer.count.load(), 2);

    static_cast<CProbe<true>*>(probe)->LetGo();
    EXPECT_EQ(outer.count.load(), 1);
    EXPECT_TRUE(g_events.empty()) << "only the inner IUnknown ends the object";
    EXPECT_EQ(outer.inner.Detach()->Release(), 0u);
    EXPECT_EQ(g_events, (std::vector<std::string>{"final release", "destroyed"}));
}
