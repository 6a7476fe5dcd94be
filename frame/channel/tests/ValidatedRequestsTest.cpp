#include "frame/channel/ValidatedRequests.h"

#include "platform/base/Guid.h"

#include <gtest/gtest.h>

using channel::CValidatedRequests;
using frameschemas::Flavour;

namespace {

// A text no other test sends: its reference is new.
std::wstring Exchange() {
    UUID id{};
    UuidCreate(&id);
    return L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
           L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<DataExchangeRequest commandNumber='3' communicationReference='" +
           GuidToString(id, true, false) + L"'/></FDT>";
}

std::wstring ConnectWithSystemTag() {
    return L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
           L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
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

    const std::wstring exchange = Exchange();
    const std::size_t before = fdt12.Validations();
    const auto first = fdt12.Parse(exchange);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, channel::HartRequest::Kind::Transaction);
    EXPECT_EQ(first->command, 3);
    const auto again = fdt12.Parse(exchange);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->reference, first->reference);
    EXPECT_FALSE(fdt12.Parse(L"<FDT"));
    EXPECT_FALSE(fdt12.Parse(L"<FDT"));
    EXPECT_LE(fdt12.Validations() - before, 2u) << "the exchange and (unless kept before) the broken text";
    EXPECT_GE(fdt12.Validations() - before, 1u);

    const std::wstring tagged = ConnectWithSystemTag();
    EXPECT_FALSE(fdt12.Parse(tagged)) << "a system tag is not FDT 1.2";
    EXPECT_TRUE(fdt121.Parse(tagged));
}
