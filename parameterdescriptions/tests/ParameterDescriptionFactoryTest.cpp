#include "DescriptionFixture.h"
#include "parameterdescriptions/numericparameterdescriptor.h"

#include <stdexcept>

namespace descriptiontest {
namespace {

using Factory = DescriptionTest;

TEST_F(Factory, AParameterWithoutADescriptionIsAskedForOnce) {
    for (const LONG type : {4L, 5L, 8L, -1L}) {
        Describe(100 + type, type, ControlData(L"label='x'"));
        EXPECT_EQ(nullptr, factory->GetParameterDescription(1, 100 + type)) << type;
        EXPECT_EQ(nullptr, factory->GetParameterDescription(2, 100 + type)) << type;
    }
    EXPECT_EQ(4u, Asked());
}

TEST_F(Factory, OneDescriptorPerIdRefreshedFromTheStoreOfEachRequest) {
    dtm->SetParameterDescription(1, 9, 0,
                                 ControlData(L"label='Damping' valueType='EFloat' max='60'"));
    // The DTM reports another type later: the descriptor keeps its class.
    dtm->SetParameterDescription(
        2, 9, 1, ControlData(L"label='Damping online' valueType='EFloat' max='128'"));

    auto* first = Request<CNumericParameterDescriptor>(9, 1);
    ASSERT_TRUE(first);
    const std::wstring& label = first->GetLabel();
    EXPECT_EQ(L"Damping", label);
    EXPECT_EQ(1u, Asked());

    EXPECT_EQ(first, Request<CNumericParameterDescriptor>(9, 2));
    EXPECT_EQ(2u, Asked());
    EXPECT_EQ((std::vector<std::wstring>{L"2", L"9"}), dtm->CallsTo(L"GetParameterDescription").back().args);
    EXPECT_EQ(L"Damping online", label);
    EXPECT_EQ(L"128", first->GetMax());
}

TEST_F(Factory, AFailedFirstRequestCachesNothing) {
    const std::wstring good = ControlData(L"label='Good' valueType='EFloat'");
    const std::pair<LONG, std::wstring> failing[] = {
        {3, ControlData(L"valueType='EBitEnum8'",
                        L"<BitEnumeratorList><BitEnumerator label='a' value='1'/>"
                        L"<BitEnumerator label='b' value=''/></BitEnumeratorList>")},
        {0, L"<ControlData label='unclosed'>"},
        {0, L""},
    };
    for (const auto& [type, text] : failing) {
        factory = std::make_unique<CParameterDescriptionFactory>(dtm);
        Describe(15, type, text);
        EXPECT_ANY_THROW(factory->GetParameterDescription(1, 15)) << std::string(text.begin(), text.end());
        // Made afresh, of the class the DTM now reports.
        Describe(15, 0, good);
        EXPECT_TRUE(Request<CNumericParameterDescriptor>(15));
    }

    dtm->SetFailing(L"GetParameterDescription");
    try {
        factory->GetParameterDescription(1, 16);
        ADD_FAILURE() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(E_FAIL, e.Error());
    }
    dtm->SetFailing(L"GetParameterDescription", false);
    Describe(16, 0, good);
    EXPECT_TRUE(Request<CNumericParameterDescriptor>(16));
}

TEST_F(Factory, AFailedRefreshKeepsWhatTheDescriptorHad) {
    Describe(9, 0, ControlData(L"label='Damping' valueType='EFloat'"));
    auto* descriptor = Request<CNumericParameterDescriptor>(9);
    ASSERT_TRUE(descriptor);
    dtm->SetFailing(L"GetParameterDescription");
    EXPECT_THROW(factory->GetParameterDescription(1, 9), _com_error);
    dtm->SetFailing(L"GetParameterDescription", false);
    Describe(9, 0, L"<NotWellFormed");
    EXPECT_THROW(factory->GetParameterDescription(1, 9), std::runtime_error);
    Describe(9, 0, L"<Other label='x'/>");
    EXPECT_EQ(descriptor, factory->GetParameterDescription(1, 9));
    EXPECT_EQ(L"Damping", descriptor->GetLabel());
    EXPECT_EQ(EValueType::EFloat, descriptor->GetValueType());
}

TEST_F(Factory, AnEmptyFirstAnswerIsAskedForAgain) {
    Describe(9, 0, L"");
    dtm->OnCall([this](const uitest::ScriptedCall& call) {
        if (call.name == L"GetParameterDescription" && Asked() == 2)
            Describe(9, 0, ControlData(L"label='Damping'"));
    });
    auto* descriptor = Request<CNumericParameterDescriptor>(9);
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(L"Damping", descriptor->GetLabel());
    EXPECT_EQ(2u, Asked());
}

TEST_F(Factory, CommonAttributesAndTheValueType) {
    Describe(1, 0,
             L"<ViewData>" +
                 ControlData(L"label='L' unit='bar' name='N' value='1.5' tooltip='T' valueType='efloat'") +
                 L"</ViewData>");
    auto* read = Request<CNumericParameterDescriptor>(1);
    ASSERT_TRUE(read);
    EXPECT_EQ((std::vector<std::wstring>{L"L", L"bar", L"N", L"1.5", L"T"}),
              (std::vector<std::wstring>{read->GetLabel(), read->GetUnit(), read->GetName(), read->GetValue(),
                                         read->GetToolTip()}));
    EXPECT_EQ(EValueType::EFloat, read->GetValueType());

    const std::pair<std::wstring, LONG> valueTypes[] = {
        {L"valueType='EBitEnum16'", 71},
        {L"valueType='EUInt8'", 10},
        {L"valueType='EUInt64'", 0},
        {L"valueType='ECustomDate'", 0},
        {L"valueType=''", 0},
        {L"", 0},
    };
    LONG id = 10;
    for (const auto& [attribute, code] : valueTypes) {
        Describe(++id, 0, ControlData(attribute));
        auto* descriptor = Request<CNumericParameterDescriptor>(id);
        ASSERT_TRUE(descriptor);
        EXPECT_EQ(code, static_cast<LONG>(descriptor->GetValueType()))
            << std::string(attribute.begin(), attribute.end());
        EXPECT_EQ(L"", descriptor->GetLabel());
    }
    // Without a ControlData element a new descriptor stays empty.
    Describe(30, 0, L"<Other label='x'/>");
    auto* empty = Request<CNumericParameterDescriptor>(30);
    ASSERT_TRUE(empty);
    EXPECT_EQ(L"", empty->GetLabel());
}

TEST(ValueTypeNames, MatchWholeNamesInAnyCase) {
    EXPECT_EQ(EValueType::EBitEnum16, StringToValueType(L"EBitEnum16"));
    EXPECT_EQ(EValueType::EFFDateAndTime, StringToValueType(L"EFFDATEANDTIME"));
    EXPECT_EQ(EValueType::EUnknownValueType, StringToValueType(L"eUnknownValueType"));
    try {
        StringToValueType(L"EFloat ");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ("Can't convert the passed string to EValueType", e.what());
    }
    EXPECT_EQ(eParameterType::eReferenceStruct, StringToParameterType(L"EReferenceStruct"));
    EXPECT_THROW(StringToParameterType(L"EFloat"), std::exception);
}

} // namespace
} // namespace descriptiontest
