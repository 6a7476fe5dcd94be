#include "userinterface/globalutilities.h"
#include "userinterface/tests/TextSourceDouble.h"
#include "userinterface/textprovider.h"
#include "userinterface/validators.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A control description: its element with the given attributes and validator.
std::unique_ptr<IValidator> ValidatorOf(const std::wstring& controlAttributes,
                                        const std::wstring& validator) {
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(
        L"<FdtTextControl " + controlAttributes + L">" + validator + L"</FdtTextControl>");
    EXPECT_TRUE(document);
    CComPtr<IXMLDOMElement> control;
    document->get_documentElement(&control);
    return CValidatorFactory::GetInstance().CreateValidator(control);
}

class Validators : public ::testing::Test {
protected:
    void SetUp() override { CValidatorFactory::GetInstance().SetTextResource(m_texts); }

    std::shared_ptr<CTextProvider> m_texts = std::make_shared<CTextProvider>();
};

} // namespace

TEST_F(Validators, TypedTextsAndTheirMessages) {
    const std::wstring range = L"<Validator type=\"numericRange\" min=\"0\" max=\"100\" step=\"5\"/>";
    struct Case {
        const wchar_t* control;
        std::wstring validator;
        const wchar_t* typed;
        bool passes;
        const wchar_t* message;
    } cases[] = {
        {L"", range, L"35", true, L""},
        {L"", range, L"37", false, L"Input value must be divisible by 5"},
        {L"", range, L"105", false, L"Numeric value must be within 0 and 100"},
        {L"", range, L"-5", false, L"Numeric value must be within 0 and 100"},
        {L"", range, L"abc", false, L"Input is not a valid whole number"},
        {L"", range, L"", false, L"Input is not a valid whole number"},
        {L"", range, L"3.5", false, L"Input is not a valid whole number"},
        {L"valueType=\"EUInt16\"", range, L"-1", false, L"Input is not a valid whole number"},
        {L"valueType=\"EUInt16\"", range, L"95", true, L""},
        {L"valueType=\"EUInt16\"", range, L"96", false, L"Input value must be divisible by 5"},
        {L"valueType=\"EInt16\"", range, L"-1", false, L"Numeric value must be within 0 and 100"},
        // The step divides the value itself, not its distance from min.
        {L"", L"<Validator type=\"numericRange\" min=\"1\" max=\"9\" step=\"2\"/>", L"3", false,
         L"Input value must be divisible by 2"},
        {L"", L"<Validator type=\"numericRange\"/>", L"-9223372036854775808", true, L""},
        {L"", L"<Validator type=\"numericRange\"/>", L"9223372036854775808", false,
         L"Input is not a valid whole number"},
        {L"valueType=\"EUInt64\"", L"<Validator type=\"numericRange\" min=\"\" max=\"\"/>",
         L"18446744073709551615", true, L""},
        {L"editFormat=\"%b\"", L"<Validator type=\"numericRange\" min=\"0\" max=\"1111\"/>", L"101", true,
         L""},
        {L"editFormat=\"%b\"", L"<Validator type=\"numericRange\" min=\"0\" max=\"1111\"/>", L"10000", false,
         L"Numeric value must be within 0 and 1111"},
        {L"editFormat=\"%b\"", L"<Validator type=\"numericRange\" min=\"0\" max=\"1111\"/>", L"12", false,
         L"Input is not a valid whole number"},
        {L"editFormat=\"%b\"", L"<Validator type=\"numericRange\" min=\"0010\" step=\"3\"/>", L"1", false,
         L"Numeric value must be within 0010 and "},
        {L"", L"<Validator type=\"numericRange_double\" min=\"-1.5\" max=\"2.5\" step=\"1\"/>", L"2.5", true,
         L""},
        {L"", L"<Validator type=\"numericRange_double\" min=\"-1.5\" max=\"2.5\" step=\"1\"/>", L"0.3", true,
         L""},
        {L"", L"<Validator type=\"numericRange_double\" min=\"-1.5\" max=\"0.1\"/>", L"2.6", false,
         L"Numeric value must be within -1.5 and 0.100000000000000006"},
        {L"", L"<Validator type=\"numericRange_double\" min=\"-1.5\" max=\"2.5\"/>", L"nan", false,
         L"Numeric value must be within -1.5 and 2.5"},
        {L"", L"<Validator type=\"numericRange_double\"/>", L"1,5", false,
         L"Input is not a valid floating number"},
        {L"", L"<Validator type=\"numericRange_double\"/>", L"-1e300", true, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " " << c.validator << " " << c.typed);
        std::unique_ptr<IValidator> validator = ValidatorOf(c.control, c.validator);
        ASSERT_TRUE(validator);
        EXPECT_EQ(c.passes, validator->Validate(CComVariant(c.typed)));
        EXPECT_EQ(c.message, validator->GetErrorText());
    }
}

TEST_F(Validators, DescriptionsThatGiveNoValidator) {
    for (const wchar_t* validator : {
             L"",
             L"<Other type=\"numericRange\"/>",
             L"<Validator type=\"NumericRange\"/>",
             L"<Validator type=\"numericRange\" min=\"abc\"/>",
             L"<Validator type=\"numericRange\" max=\"1 \"/>",
             L"<Validator type=\"numericRange\" step=\"x\"/>",
             L"<Validator type=\"numericRange_double\" max=\"1,5\"/>",
         })
        EXPECT_FALSE(ValidatorOf(L"", validator)) << validator;
    EXPECT_FALSE(ValidatorOf(L"editFormat=\"%b\"", L"<Validator type=\"numericRange\" max=\"12\"/>"));
    EXPECT_FALSE(ValidatorOf(L"valueType=\"EUInt8\"", L"<Validator type=\"numericRange\" min=\"-1\"/>"));
    EXPECT_FALSE(CValidatorFactory::GetInstance().CreateValidator(nullptr));
}

TEST_F(Validators, MessagesAndTheirPlaceholders) {
    // Only the first of each placeholder is replaced, "{min}" before "{max}".
    CComPtr<uitest::CDtmServicesDouble> dtm = uitest::CDtmServicesDouble::Create();
    dtm->m_texts = {{L"UI_TEXT_20", L"{max} {min} {min} {step}"}, {L"UI_TEXT_24", L"{step}/{step}"}};
    m_texts->SetDtmServices(dtm);
    std::unique_ptr<IValidator> validator =
        ValidatorOf(L"", L"<Validator type=\"numericRange\" min=\"0\" max=\"100\" step=\"5\"/>");
    ASSERT_TRUE(validator);
    EXPECT_FALSE(validator->Validate(CComVariant(L"105")));
    EXPECT_EQ(L"100 0 {min} {step}", validator->GetErrorText());
    EXPECT_FALSE(validator->Validate(CComVariant(L"7")));
    EXPECT_EQ(L"5/{step}", validator->GetErrorText());
    // A passing check clears the message of the failing one before it.
    EXPECT_TRUE(validator->Validate(CComVariant(L"10")));
    EXPECT_EQ(L"", validator->GetErrorText());
    // Values that are not texts are converted first; one without a text form does not convert.
    EXPECT_TRUE(validator->Validate(CComVariant(15L)));
    CComVariant nothing;
    nothing.vt = VT_UNKNOWN;
    nothing.punkVal = nullptr;
    EXPECT_FALSE(validator->Validate(nothing));
}

TEST(ValidatorsWithoutTexts, TheResultStandsWithAnEmptyMessage) {
    CValidatorNumericRange validator(0, 10, 0, nullptr);
    EXPECT_FALSE(validator.Validate(CComVariant(L"11")));
    EXPECT_EQ(L"", validator.GetErrorText());
    EXPECT_FALSE(validator.Validate(CComVariant(L"x")));
    EXPECT_EQ(L"", validator.GetErrorText());
    EXPECT_TRUE(validator.Validate(CComVariant(L"10")));
}

TEST_F(Validators, AValidatorKeepsTheTextsItWasMadeWithAfterItsControlIsGone) {
    CComPtr<uitest::CDtmServicesDouble> first = uitest::CDtmServicesDouble::Create();
    CComPtr<uitest::CDtmServicesDouble> second = uitest::CDtmServicesDouble::Create();
    first->m_texts = {{L"UI_TEXT_22", L"first"}};
    second->m_texts = {{L"UI_TEXT_22", L"second"}};
    auto firstTexts = std::make_shared<CTextProvider>();
    auto secondTexts = std::make_shared<CTextProvider>();
    firstTexts->SetDtmServices(first);
    secondTexts->SetDtmServices(second);
    CValidatorFactory& factory = CValidatorFactory::GetInstance();
    const std::wstring description = L"<Validator type=\"numericRange\"/>";

    factory.SetTextResource(firstTexts);
    std::unique_ptr<IValidator> ofFirst = ValidatorOf(L"", description);
    factory.SetTextResource(secondTexts);
    factory.SetTextResource(nullptr); // ignored
    std::unique_ptr<IValidator> ofSecond = ValidatorOf(L"", description);
    ASSERT_TRUE(ofFirst && ofSecond);

    EXPECT_FALSE(ofFirst->Validate(CComVariant(L"x")));
    EXPECT_EQ(L"first", ofFirst->GetErrorText());
    EXPECT_FALSE(ofSecond->Validate(CComVariant(L"x")));
    EXPECT_EQ(L"second", ofSecond->GetErrorText());

    // The first control goes: its provider lets the DTM go and answers from its own texts.
    firstTexts->ReleaseSources();
    firstTexts.reset();
    const int asked = first->m_asked;
    EXPECT_FALSE(ofFirst->Validate(CComVariant(L"x")));
    EXPECT_EQ(L"Input is not a valid whole number", ofFirst->GetErrorText());
    EXPECT_EQ(asked, first->m_asked);
}

TEST_F(Validators, OtherTypesGoToTheCustomFactory) {
    class CAlways : public CValidatorBase {
    public:
        CAlways() : CValidatorBase(nullptr) {}
        bool Validate(const VARIANT&) override { return true; }
    };
    // Installed for the rest of the process, as an application would: it answers its own type only.
    static class CCustom : public ICustomValidatorFactory {
    public:
        std::unique_ptr<IValidator> CreateValidator(IXMLDOMNode* node) override {
            if (CGlobalUtilities::GetNodeValue(node, L"./Validator/@type", L"") != L"regex")
                return nullptr;
            m_node = CGlobalUtilities::GetNodeValue(node, L"./@tag", L"");
            return std::make_unique<CAlways>();
        }
        std::wstring m_node;
    } custom;
    CValidatorFactory::GetInstance().SetCustomValidatorFactory(&custom);
    std::unique_ptr<IValidator> validator = ValidatorOf(L"tag=\"7\"", L"<Validator type=\"regex\"/>");
    ASSERT_TRUE(validator);
    EXPECT_TRUE(validator->Validate(CComVariant(L"anything")));
    EXPECT_EQ(L"7", custom.m_node);
    EXPECT_TRUE(ValidatorOf(L"", L"<Validator type=\"numericRange\"/>"))
        << "the built-in types stay built in";
}
