// Checks of the text a user typed, before it goes to the DTM, with the message to show when the
// text is refused. A control's description may carry a "Validator" element; the factory turns it
// into the validator the control keeps. User-interface thread.
#pragma once

#include "platform/base/Types.h"
#include "platform/com/Variant.h"
#include "platform/xml/XmlDom.h"
#include "userinterface/textprovider.h"

#include <memory>
#include <string>

class IValidator {
public:
    virtual ~IValidator() = default;
    // Never raises: a value that does not convert is refused like one out of range.
    virtual bool Validate(const VARIANT& value) = 0;
    // The message of the last check; empty after a passing one and without a text resource.
    virtual std::wstring GetErrorText() const = 0;
};

// A control's check of its value: valid without a validator; message becomes the validator's text
// after a refusal and empty otherwise.
bool ValidateValue(IValidator* validator, const VARIANT& value, std::wstring& message);

// Where an application could add validator types; nothing in the system installs one.
class ICustomValidatorFactory {
public:
    virtual ~ICustomValidatorFactory() = default;
    virtual std::unique_ptr<IValidator> CreateValidator(IXMLDOMNode* controlNode) = 0;
};

// The message and the text resource every validator kind shares.
class CValidatorBase : public IValidator {
public:
    std::wstring GetErrorText() const override { return m_errorText; }

protected:
    explicit CValidatorBase(std::shared_ptr<ITextResource> texts) : m_texts(std::move(texts)) {}
    // Empties the message; the check's result starts false.
    bool Begin();
    // Each sets the message of its text, when there is a text resource, and answers false for the
    // check. Only the first of each placeholder is replaced, "{min}" before "{max}".
    bool Refuse(int textId);
    bool RefuseRange(const std::wstring& min, const std::wstring& max);
    bool RefuseStep(const std::wstring& step);

private:
    std::shared_ptr<ITextResource> m_texts;
    std::wstring m_errorText;
};

// Whole numbers in [min, max] that, with a step above 0, the step divides (the value itself, not
// its distance from min). Signed and unsigned 64-bit.
template <class T> class CValidatorWholeRange : public CValidatorBase {
public:
    CValidatorWholeRange(T min, T max, T step, std::shared_ptr<ITextResource> texts)
        : CValidatorBase(std::move(texts)), m_min(min), m_max(max), m_step(step) {}
    bool Validate(const VARIANT& value) override;

private:
    T m_min, m_max, m_step;
};

class CValidatorNumericRange : public CValidatorWholeRange<LONGLONG> {
public:
    using CValidatorWholeRange::CValidatorWholeRange;
};

class CValidatorNumericRangeUnsigned : public CValidatorWholeRange<ULONGLONG> {
public:
    using CValidatorWholeRange::CValidatorWholeRange;
};

// Floating numbers in [min, max]; not-a-number never passes.
class CValidatorNumericRange_double : public CValidatorBase {
public:
    CValidatorNumericRange_double(double min, double max, std::shared_ptr<ITextResource> texts);
    bool Validate(const VARIANT& value) override;

private:
    double m_min, m_max;
};

// 32-bit values typed in base-2 digits; the message shows the bounds as the description wrote them.
class CValidatorNumericRangeBase2 : public CValidatorBase {
public:
    CValidatorNumericRangeBase2(ULONG min, ULONG max, const std::wstring& minText,
                                const std::wstring& maxText, std::shared_ptr<ITextResource> texts);
    bool Validate(const VARIANT& value) override;

private:
    ULONG m_min, m_max;
    std::wstring m_minText, m_maxText;
};

// One per module. Each control's initialisation hands it the control's text resource, which every
// validator created from then on keeps.
class CValidatorFactory {
public:
    static CValidatorFactory& GetInstance();

    // Null is ignored.
    void SetTextResource(std::shared_ptr<ITextResource> texts);
    // Not owned; null is ignored.
    void SetCustomValidatorFactory(ICustomValidatorFactory* factory);

    // From the "Validator" element under the control's node: "numericRange" (base 2 with the
    // control's "editFormat" "%b", unsigned with a "valueType" beginning "EUInt", else signed) or
    // "numericRange_double"; other types go to the custom factory. Null without a validator, for an
    // unknown type, and when a bound or the step does not convert. Never raises.
    std::unique_ptr<IValidator> CreateValidator(IXMLDOMNode* controlNode);

    // Empty bounds and step take the defaults of the type (its whole range, no step); one that does
    // not convert raises the conversion's exception.
    std::unique_ptr<IValidator> CreateSignedValidator(const std::wstring& min, const std::wstring& max,
                                                      const std::wstring& step);
    std::unique_ptr<IValidator> CreateUnsignedValidator(const std::wstring& min, const std::wstring& max,
                                                        const std::wstring& step);
    std::unique_ptr<IValidator> CreateDoubleValidator(const std::wstring& min, const std::wstring& max);
    std::unique_ptr<IValidator> CreateBinaryValidator(const std::wstring& min, const std::wstring& max);

private:
    CValidatorFactory() = default;

    ICustomValidatorFactory* m_customFactory = nullptr;
    std::shared_ptr<ITextResource> m_texts;
};
