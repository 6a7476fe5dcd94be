#include "userinterface/validators.h"

#include "common/Conversions.h"
#include "common/StringUtilities.h"
#include "platform/com/ComUtil.h"
#include "userinterface/globalutilities.h"

#include <exception>
#include <limits>
#include <optional>
#include <type_traits>

namespace {

// The typed text, or nothing for a value that has no text form.
std::optional<std::wstring> TextOf(const VARIANT& value) {
    CComVariant text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)))
        return std::nullopt;
    return std::wstring(com::BstrView(text.bstrVal));
}

// The value the conversion reads from the typed text, or nothing when it does not convert.
template <class T, class Convert> std::optional<T> Converted(const VARIANT& value, Convert convert) {
    const std::optional<std::wstring> text = TextOf(value);
    if (!text)
        return std::nullopt;
    try {
        return convert(*text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

template <class T, class Convert> T BoundOr(const std::wstring& text, T fallback, Convert convert) {
    return text.empty() ? fallback : convert(text);
}

} // namespace

bool CValidatorBase::Begin() {
    m_errorText.clear();
    return false;
}

bool CValidatorBase::Refuse(int textId) {
    if (m_texts)
        m_errorText = m_texts->GetTextById(textId);
    return false;
}

bool CValidatorBase::RefuseRange(const std::wstring& min, const std::wstring& max) {
    if (m_texts)
        m_errorText = CStringUtilities::ReplaceFirst(
            CStringUtilities::ReplaceFirst(m_texts->GetTextById(kTextValueOutOfRange), L"{min}", min),
            L"{max}", max);
    return false;
}

bool CValidatorBase::RefuseStep(const std::wstring& step) {
    if (m_texts)
        m_errorText =
            CStringUtilities::ReplaceFirst(m_texts->GetTextById(kTextNotDivisibleByStep), L"{step}", step);
    return false;
}

template <class T> bool CValidatorWholeRange<T>::Validate(const VARIANT& value) {
    Begin();
    const auto number = Converted<T>(value, [](const std::wstring& text) {
        if constexpr (std::is_signed_v<T>)
            return CConversions::to_int64(text);
        else
            return CConversions::to_uint64(text);
    });
    if (!number)
        return Refuse(kTextNotAWholeNumber);
    if (*number < m_min || *number > m_max)
        return RefuseRange(CConversions::to_string(m_min), CConversions::to_string(m_max));
    if (m_step > 0 && *number % m_step != 0)
        return RefuseStep(CConversions::to_string(m_step));
    return true;
}

template class CValidatorWholeRange<LONGLONG>;
template class CValidatorWholeRange<ULONGLONG>;

CValidatorNumericRange_double::CValidatorNumericRange_double(double min, double max,
                                                             std::shared_ptr<ITextResource> texts)
    : CValidatorBase(std::move(texts)), m_min(min), m_max(max) {}

bool CValidatorNumericRange_double::Validate(const VARIANT& value) {
    Begin();
    const auto number =
        Converted<double>(value, [](const std::wstring& text) { return CConversions::to_double(text); });
    if (!number)
        return Refuse(kTextNotAFloatingNumber);
    if (!(m_min <= *number && *number <= m_max))
        return RefuseRange(CConversions::to_string(m_min), CConversions::to_string(m_max));
    return true;
}

CValidatorNumericRangeBase2::CValidatorNumericRangeBase2(ULONG min, ULONG max, const std::wstring& minText,
                                                         const std::wstring& maxText,
                                                         std::shared_ptr<ITextResource> texts)
    : CValidatorBase(std::move(texts)), m_min(min), m_max(max), m_minText(minText), m_maxText(maxText) {}

bool CValidatorNumericRangeBase2::Validate(const VARIANT& value) {
    Begin();
    const auto number =
        Converted<ULONG>(value, [](const std::wstring& text) { return CConversions::to_ulong(text, 2); });
    if (!number)
        return Refuse(kTextNotAWholeNumber);
    if (*number < m_min || *number > m_max)
        return RefuseRange(m_minText, m_maxText);
    return true;
}

CValidatorFactory& CValidatorFactory::GetInstance() {
    static CValidatorFactory factory;
    return factory;
}

void CValidatorFactory::SetTextResource(std::shared_ptr<ITextResource> texts) {
    if (texts)
        m_texts = std::move(texts);
}

void CValidatorFactory::SetCustomValidatorFactory(ICustomValidatorFactory* factory) {
    if (factory)
        m_customFactory = factory;
}

std::unique_ptr<IValidator> CValidatorFactory::CreateValidator(IXMLDOMNode* controlNode) {
    try {
        if (!controlNode)
            return nullptr;
        CComPtr<IXMLDOMNode> validator;
        CComBSTR query(L"./Validator");
        if (FAILED(controlNode->selectSingleNode(query, &validator)) || !validator)
            return nullptr;
        const std::wstring type = CGlobalUtilities::GetNodeValue(validator, L"./@type", L"");
        const std::wstring min = CGlobalUtilities::GetNodeValue(validator, L"./@min", L"");
        const std::wstring max = CGlobalUtilities::GetNodeValue(validator, L"./@max", L"");
        const std::wstring step = CGlobalUtilities::GetNodeValue(validator, L"./@step", L"");
        const std::wstring editFormat = CGlobalUtilities::GetNodeValue(validator, L"../@editFormat", L"");
        if (type == L"numericRange") {
            if (editFormat == L"%b")
                return CreateBinaryValidator(min, max);
            if (CGlobalUtilities::GetNodeValue(validator, L"../@valueType", L"").starts_with(L"EUInt"))
                return CreateUnsignedValidator(min, max, step);
            return CreateSignedValidator(min, max, step);
        }
        if (type == L"numericRange_double")
            return CreateDoubleValidator(min, max);
        if (m_customFactory)
            return m_customFactory->CreateValidator(controlNode);
        return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    } catch (const _com_error&) {
        return nullptr;
    }
}

std::unique_ptr<IValidator> CValidatorFactory::CreateSignedValidator(const std::wstring& min,
                                                                     const std::wstring& max,
                                                                     const std::wstring& step) {
    const auto convert = [](const std::wstring& text) { return CConversions::to_int64(text); };
    using Limits = std::numeric_limits<LONGLONG>;
    return std::make_unique<CValidatorNumericRange>(BoundOr(min, Limits::min(), convert),
                                                    BoundOr(max, Limits::max(), convert),
                                                    BoundOr(step, LONGLONG{0}, convert), m_texts);
}

std::unique_ptr<IValidator> CValidatorFactory::CreateUnsignedValidator(const std::wstring& min,
                                                                       const std::wstring& max,
                                                                       const std::wstring& step) {
    const auto convert = [](const std::wstring& text) { return CConversions::to_uint64(text); };
    return std::make_unique<CValidatorNumericRangeUnsigned>(
        BoundOr(min, ULONGLONG{0}, convert), BoundOr(max, std::numeric_limits<ULONGLONG>::max(), convert),
        BoundOr(step, ULONGLONG{0}, convert), m_texts);
}

std::unique_ptr<IValidator> CValidatorFactory::CreateDoubleValidator(const std::wstring& min,
                                                                     const std::wstring& max) {
    const auto convert = [](const std::wstring& text) { return CConversions::to_double(text); };
    using Limits = std::numeric_limits<double>;
    return std::make_unique<CValidatorNumericRange_double>(
        BoundOr(min, -Limits::infinity(), convert), BoundOr(max, Limits::infinity(), convert), m_texts);
}

std::unique_ptr<IValidator> CValidatorFactory::CreateBinaryValidator(const std::wstring& min,
                                                                     const std::wstring& max) {
    const auto convert = [](const std::wstring& text) { return CConversions::to_ulong(text, 2); };
    return std::make_unique<CValidatorNumericRangeBase2>(
        BoundOr(min, ULONG{0}, convert), BoundOr(max, std::numeric_limits<ULONG>::max(), convert), min, max,
        m_texts);
}

bool ValidateValue(IValidator* validator, const VARIANT& value, std::wstring& message) {
    if (!validator) {
        message.clear();
        return true;
    }
    const bool valid = validator->Validate(value);
    message = valid ? std::wstring() : validator->GetErrorText();
    return valid;
}
