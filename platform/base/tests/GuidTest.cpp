#include "platform/base/Guid.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace {

constexpr GUID kSample = DTM_GUID("{F5078F32-C551-11D3-89B9-0000F81FE221}");

TEST(Guid, TextFormsRoundTrip) {
    EXPECT_EQ(GuidToString(kSample), L"{F5078F32-C551-11D3-89B9-0000F81FE221}");
    EXPECT_EQ(GuidToString(kSample, false, false), L"f5078f32-c551-11d3-89b9-0000f81fe221");
    EXPECT_EQ(GuidToString(kSample, true, false), L"F5078F32-C551-11D3-89B9-0000F81FE221");
    for (const wchar_t* text :
         {L"{F5078F32-C551-11D3-89B9-0000F81FE221}", L"{f5078f32-c551-11d3-89b9-0000f81fe221}",
          L"f5078F32-C551-11d3-89B9-0000f81FE221"}) {
        auto g = GuidFromString(text);
        ASSERT_TRUE(g.has_value()) << testing::PrintToString(std::wstring(text));
        EXPECT_EQ(*g, kSample);
    }
    GUID fresh = NewGuid();
    EXPECT_EQ(GuidFromString(GuidToString(fresh)), fresh);
    EXPECT_EQ(GuidFromString(GuidToString(fresh, false, false)), fresh);
}

TEST(Guid, RejectsAnythingElse) {
    for (const wchar_t* text :
         {L"", L"{}", L"{F5078F32-C551-11D3-89B9-0000F81FE221", L"F5078F32-C551-11D3-89B9-0000F81FE221}",
          L" {F5078F32-C551-11D3-89B9-0000F81FE221}", L"{F5078F32-C551-11D3-89B9-0000F81FE221} ",
          L"{F5078F32C551-11D3-89B9-0000F81FE221}", L"{F5078F32-C551-11D3-89B9-0000F81FE22G}",
          L"{F5078F32-C551-11D3-89B9-0000F81FE2211}", L"(F5078F32-C551-11D3-89B9-0000F81FE221)",
          L"F5078F32-C551-11D3-89B9+0000F81FE221", L"{F5078F32-C551-11D3-89B9-0000F81FE2\uff11}"})
        EXPECT_FALSE(GuidFromString(text).has_value()) << testing::PrintToString(std::wstring(text));
}

TEST(Guid, NewGuidsAreVersion4AndDistinct) {
    std::unordered_set<GUID, GuidHash> seen;
    for (int i = 0; i < 1000; ++i) {
        GUID g = NewGuid();
        EXPECT_EQ(g.Data3 >> 12, 4);
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        EXPECT_TRUE(seen.insert(g).second);
    }
    GUID a{}, b{};
    EXPECT_EQ(CoCreateGuid(&a), S_OK);
    EXPECT_EQ(UuidCreate(&b), RPC_S_OK);
    EXPECT_NE(a, b);
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(Guid, OrderingAndHashFollowTheValue) {
    GUID low = kSample, high = kSample;
    high.Data4[7]++;
    EXPECT_LT(low, high);
    GUID d1 = kSample;
    d1.Data1++;
    EXPECT_LT(high, d1); // Data1 decides before Data4
    std::set<GUID> ordered{d1, high, low};
    EXPECT_EQ(*ordered.begin(), low);
    EXPECT_EQ(GuidHash{}(kSample), GuidHash{}(DTM_GUID("f5078f32-c551-11d3-89b9-0000f81fe221")));
}

TEST(RpcUuidFunctions, LowerCaseWithoutBraces) {
    wchar_t* s = nullptr;
    ASSERT_EQ(UuidToStringW(&kSample, &s), RPC_S_OK);
    EXPECT_STREQ(s, L"f5078f32-c551-11d3-89b9-0000f81fe221");
    UUID back{};
    EXPECT_EQ(UuidFromStringW(s, &back), RPC_S_OK);
    EXPECT_EQ(back, kSample);
    EXPECT_EQ(RpcStringFreeW(&s), RPC_S_OK);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(UuidFromStringW(L"{f5078f32-c551-11d3-89b9-0000f81fe221}", &back), RPC_S_INVALID_STRING_UUID);
    EXPECT_EQ(UuidFromStringW(L"nope", &back), RPC_S_INVALID_STRING_UUID);
    EXPECT_EQ(UuidFromStringW(nullptr, &back), RPC_S_OK);
    EXPECT_EQ(back, GUID_NULL);
}

TEST(ComGuidFunctions, BracedFormAndDocumentedResults) {
    wchar_t buf[39];
    EXPECT_EQ(StringFromGUID2(kSample, buf, 39), 39);
    EXPECT_STREQ(buf, L"{F5078F32-C551-11D3-89B9-0000F81FE221}");
    EXPECT_EQ(StringFromGUID2(kSample, buf, 38), 0);

    CLSID clsid{};
    EXPECT_EQ(CLSIDFromString(L"{f5078f32-c551-11d3-89b9-0000f81fe221}", &clsid), S_OK);
    EXPECT_EQ(clsid, kSample);
    EXPECT_EQ(CLSIDFromString(L"f5078f32-c551-11d3-89b9-0000f81fe221", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(L"Some.ProgId", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, CLSID_NULL);
    EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_NULL);

    IID iid{};
    EXPECT_EQ(IIDFromString(L"{F5078F32-C551-11D3-89B9-0000F81FE221}", &iid), S_OK);
    EXPECT_EQ(iid, kSample);
    EXPECT_EQ(IIDFromString(L"{F5078F32-C551-11D3-89B9}", &iid), E_INVALIDARG);
    EXPECT_EQ(IIDFromString(nullptr, &iid), S_OK);
    EXPECT_EQ(iid, IID_NULL);
}

} // namespace
