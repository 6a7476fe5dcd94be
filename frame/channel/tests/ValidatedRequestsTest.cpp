#include "frame/channel/ValidatedRequests.h"

#include "platform/base/Guid.h"

#include <gtest/gtest.h>

using channel::CValidatedRequests;
using frameschemas::Flavour;

namespace {

const std::wstring kRoot =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";

std::wstring NewReference() {
    UUID id{};
    UuidCreate(&id);
    return GuidToString(id, true, false);
}

// A command number no other test sends.
std::wstring Exchange(const std::wstring& reference, int command = 201) {
    return kRoot + L"<DataExchangeRequest commandNumber='" + std::to_wstring(command) +
           L"' communicationReference='" + reference + L"'/></FDT>";
}

std::wstring ConnectWithSystemTag() {
    return kRoot +
           L"<ConnectRequest fdt:tag='t' fdt:systemTag='s'><ShortAddress shortAddress='0'/></ConnectRequest>"
           L"</FDT>";
}

} // namespace

// Every channel of a flavour shares what was validated: a text goes through the schemas once, a
// refused one stays refused, and each flavour judges by its own schemas.
TEST(ValidatedRequests, EachDistinctTextIsValidatedOncePerFlavour) {
    CValidatedRequests& fdt12 = CValidatedRequests::For(Flavour::Fdt12);
    CValidatedRequests& fdt121 = CValidatedRequests::For(Flavour::Fdt121);
    EXPECT_EQ(&fdt12, &CValidatedRequests::For(Flavour::Fdt12));
    ASSERT_NE(&fdt12, &fdt121);

    // Each connection has a new reference: its requests share the outcome of the first.
    const std::wstring one = NewReference(), other = NewReference();
    const std::size_t before = fdt12.Validations();
    const auto first = fdt12.Parse(Exchange(one));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, channel::HartRequest::Kind::Transaction);
    EXPECT_EQ(first->command, 201);
    EXPECT_EQ(first->reference, one);
    const auto again = fdt12.Parse(Exchange(other));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->reference, other);
    EXPECT_EQ(fdt12.Validations() - before, 1u);
    // A reference of other characters is judged on its own.
    const auto odd = fdt12.Parse(Exchange(L"a&amp;b", 202));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->reference, L"a&b");
    EXPECT_EQ(fdt12.Validations() - before, 2u);
    const std::wstring broken = kRoot + L"<DataExchangeRequest commandNumber='203' communicationReference='" +
                                one + L"'><Reset/></DataExchangeRequest></FDT>";
    EXPECT_FALSE(fdt12.Parse(broken));
    EXPECT_FALSE(fdt12.Parse(broken));
    EXPECT_EQ(fdt12.Validations() - before, 3u) << "a refused text stays refused without another validation";

    const std::wstring tagged = ConnectWithSystemTag();
    EXPECT_FALSE(fdt12.Parse(tagged)) << "a system tag is not FDT 1.2";
    EXPECT_TRUE(fdt121.Parse(tagged));
}
