// The descriptions of the DTM's own parameters, from its offline data set and from the online data
// set of the connected transmitter.
#include "frame/tests/EndToEnd.h"
#include "parameterdescriptions/bitenumparameterdescriptor.h"
#include "parameterdescriptions/dateortimeparameterdescriptor.h"
#include "parameterdescriptions/enumparameterdescriptor.h"
#include "parameterdescriptions/numericparameterdescriptor.h"
#include "parameterdescriptions/parameterdescriptionfactory.h"
#include "parameterdescriptions/stringparameterdescriptor.h"
#include "platform/base/Text.h"

#include <algorithm>

namespace endtoend {
namespace {

constexpr LONG kDamping = 9, kPressureUnits = 5, kAlarmState = 15, kDescriptor = 111, kDate = 112;
constexpr LONG kStatusImage = 60000; // a parameter that is no value

class DtmDescriptions : public EndToEnd {
protected:
    void CheckDescriptions(Dtm& dtm, LONG mode) {
        CComPtr<IParameterAccess> access = dtm.As<IParameterAccess>();
        ASSERT_TRUE(access);
        CParameterDescriptionFactory factory(access);

        auto* damping =
            dynamic_cast<CNumericParameterDescriptor*>(factory.GetParameterDescription(mode, kDamping));
        ASSERT_TRUE(damping);
        EXPECT_EQ(EValueType::EFloat, damping->GetValueType());
        EXPECT_EQ(0.0, std::wcstod(damping->GetMin().c_str(), nullptr)) << text::ToUtf8(damping->GetMin());
        EXPECT_EQ(128.0, std::wcstod(damping->GetMax().c_str(), nullptr)) << text::ToUtf8(damping->GetMax());

        auto* units =
            dynamic_cast<CEnumParameterDescriptor*>(factory.GetParameterDescription(mode, kPressureUnits));
        ASSERT_TRUE(units);
        std::vector<std::wstring> captions;
        for (const ParameterChoice& choice : units->GetChoices())
            captions.push_back(choice.text);
        for (const wchar_t* unit : {L"bar", L"mbar", L"kPa", L"MPa", L"inH2O"})
            EXPECT_NE(std::find(captions.begin(), captions.end(), unit), captions.end())
                << text::ToUtf8(unit);
        ASSERT_GT(units->GetChoiceCount(), 0u);
        EXPECT_EQ(std::to_wstring(units->GetChoices()[units->GetSelectedIndex()].tag), units->GetValue());

        auto* alarms =
            dynamic_cast<CBitEnumParameterDescriptor*>(factory.GetParameterDescription(mode, kAlarmState));
        ASSERT_TRUE(alarms);
        std::vector<ULONG> bits;
        for (const ParameterBit& bit : alarms->GetBitEnumerators())
            bits.push_back(bit.tag);
        EXPECT_EQ((std::vector<ULONG>{1, 2, 4, 8}), bits);
        EXPECT_EQ(L"Pressure below the low alarm limit", alarms->GetBitLabel(1));

        auto* descriptor =
            dynamic_cast<CStringParameterDescriptor*>(factory.GetParameterDescription(mode, kDescriptor));
        ASSERT_TRUE(descriptor);
        EXPECT_EQ(16, descriptor->GetStringLength());
        EXPECT_TRUE(descriptor->IsPackedAscii());

        auto* date = dynamic_cast<CDateParameterDescriptor*>(factory.GetParameterDescription(mode, kDate));
        ASSERT_TRUE(date);
        EXPECT_NE(0, date->GetParts().year) << text::ToUtf8(date->GetValue());

        LONG type = -1;
        CComBSTR controlData;
        ASSERT_EQ(S_OK, access->GetParameterDescription(mode, kStatusImage, &type, &controlData));
        ASSERT_EQ(4, type);
        EXPECT_EQ(nullptr, factory.GetParameterDescription(mode, kStatusImage));
        EXPECT_EQ(nullptr, factory.GetParameterDescription(mode, kStatusImage));
    }
};

TEST_P(DtmDescriptions, OfTheOfflineDataSet) {
    Dtm dtm = Create(L"PT-401");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(CheckDescriptions(dtm, 1));
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

TEST_P(DtmDescriptions, OfTheOnlineDataSetOfTheConnectedTransmitter) {
    Dtm dtm = Create(L"PT-402");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    ASSERT_TRUE(Connect(dtm));
    ASSERT_NO_FATAL_FAILURE(CheckDescriptions(dtm, 2));
    ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

INSTANTIATE_TEST_SUITE_P(Fdt, DtmDescriptions, ::testing::Values("1.2"));

} // namespace
} // namespace endtoend
