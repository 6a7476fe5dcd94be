#include "DeviceModel/StringParameter.h"

#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/Conversions.h"
#include "common/LanguageSupport.h"
#include "common/RangeError.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Texts read back with trailing NULs compare equal to the text that was written.
std::wstring UpToNul(const std::wstring& text) {
    const size_t nul = text.find(L'\0');
    return nul == std::wstring::npos ? text : text.substr(0, nul);
}

std::wstring LengthExceeded(ULONG length) {
    return FormatLanguageText(::GetText(L"EDMERROR_ENGINEERING_VALUE_STRING_LENGTH_EXCEEDED"),
                              static_cast<long long>(length));
}

bool IsPackedAsciiCharacter(wchar_t c) {
    return c >= 0x20 && c <= 0x5F;
}

bool IsUnset(const std::vector<BYTE>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](BYTE b) { return b == 0; });
}

bool IsUpperHexDigit(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
}

} // namespace

// ---- slot ----

CStringSlotWrapper::CStringSlotWrapper(LONG storageType, CVirtualMemory* store, LONG parameterId,
                                       ULONG slotSize)
    : CValueWrapper(storageType, store, parameterId), m_scratch(new BYTE[slotSize > 0 ? slotSize : 1]()),
      m_slotSize(slotSize) {
    ReserveBytes(m_scratch.get(), m_slotSize);
}

void CStringSlotWrapper::SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector) {
    CopyRawBytes(bytes, count, false, selector);
}

std::vector<BYTE> CStringSlotWrapper::ReadSlot() const {
    if (m_slotSize == 0)
        return {};
    const CBinaryBuffer& buffer = ReadableCurrent();
    const BYTE* first = buffer.GetData() + m_offset;
    return std::vector<BYTE>(first, first + m_slotSize);
}

void CStringSlotWrapper::WriteSlot(const std::vector<BYTE>& bytes) {
    if (bytes.size() != m_slotSize || m_slotSize == 0)
        return;
    CurrentBuffer().Write(bytes.data(), m_slotSize, static_cast<ULONG>(m_offset));
}

bool CStringSlotWrapper::EqualsStored(const std::wstring& text) const {
    try {
        return UpToNul(ToString()) == UpToNul(text);
    } catch (const std::exception&) {
        // A slot that cannot be read is never equal: the write repairs it.
        return false;
    }
}

// ---- family ----

void CStringParameter::SetDefaultValue(const std::wstring& text) {
    const std::string error = CheckDefault(text);
    if (!error.empty())
        throw std::invalid_argument(error);
    m_defaultText = text;
}

std::string CStringParameter::CheckDefault(const std::wstring&) const {
    return std::string();
}

void CStringParameter::ApplyDefaultValue() {
    if (m_defaultText.empty())
        return;
    std::wstring message;
    SetFromEngineeringValue(m_defaultText, message);
}

void CStringParameter::AttachSlotWrapper(std::unique_ptr<CStringSlotWrapper> wrapper) {
    wrapper->SetDeclaredLength(m_length);
    SetValueWrapper(std::move(wrapper));
}

// ---- packed ASCII ----

CStringPackedAsciiParameter::CStringPackedAsciiParameter(CVirtualMemory* store, LONG id,
                                                         const std::wstring& name, ULONG length)
    : CStringParameter(store, id, length) {
    if (length % 4 != 0)
        throw CRangeError(::GetText(L"EDMERROR_INVALID_PACKED_ASCII_STRING_LENGTH"));
    SetName(name);
    SetDataType(EPackedAscii);
    AttachSlotWrapper(std::make_unique<CStringPackedAsciiValueWrapper>(store, id, length / 4 * 3));
}

std::wstring CStringPackedAsciiParameter::Validate(const std::wstring& text) const {
    if (text.size() > GetLength())
        return LengthExceeded(GetLength());
    for (wchar_t c : text) {
        if (!IsPackedAsciiCharacter(c))
            return ::GetText(L"EDMERROR_INVALID_PACKED_ASCII_STRING");
    }
    return std::wstring();
}

std::string CStringPackedAsciiParameter::CheckDefault(const std::wstring& text) const {
    return Validate(text).empty() ? std::string() : std::string("Not a valid packed ascii string");
}

bool CStringPackedAsciiParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& message) {
    std::wstring padded = text;
    while (padded.size() % 4 != 0)
        padded += L' ';
    padded = text::ToUpper(padded);
    const std::wstring error = Validate(padded);
    if (!error.empty()) {
        message = error;
        return false;
    }
    GetValueWrapper()->FromString(padded);
    return true;
}

std::wstring CStringPackedAsciiParameter::CStringPackedAsciiValueWrapper::ToString(USHORT) const {
    std::vector<BYTE> bytes = ReadSlot();
    if (bytes.size() % 3 != 0)
        throw std::runtime_error(text::ToUtf8(::GetText(L"EDMERROR_INVALID_PACKED_ASCII_ARRAY_LENGTH")));
    // A field never written reads as the spaces a device holds in an unset packed field.
    if (IsUnset(bytes))
        return std::wstring(bytes.size() / 3 * 4, L' ');
    std::wstring text;
    text.reserve(bytes.size() / 3 * 4);
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
        const ULONG group = (ULONG{bytes[i]} << 16) | (ULONG{bytes[i + 1]} << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) {
            const ULONG v = (group >> shift) & 0x3F;
            text += static_cast<wchar_t>(v < 0x20 ? v + 0x40 : v);
        }
    }
    return text;
}

void CStringPackedAsciiParameter::CStringPackedAsciiValueWrapper::FromString(const std::wstring& text,
                                                                             USHORT) {
    // Spaces entered into an unset field are stored, so that the device gets spaces, not zeros.
    if (EqualsStored(text) && !IsUnset(ReadSlot()))
        return;
    const ULONG characters = m_slotSize / 3 * 4;
    std::wstring padded = text.substr(0, std::min<size_t>(text.size(), characters));
    while (padded.size() < characters)
        padded += L' ';
    if (padded.size() % 4 != 0)
        throw CRangeError(::GetText(L"EDMERROR_INVALID_PACKED_ASCII_STRING_LENGTH"));
    std::vector<BYTE> bytes(m_slotSize, 0);
    for (size_t group = 0; group * 4 < padded.size(); ++group) {
        ULONG packed = 0;
        for (size_t j = 0; j < 4; ++j)
            packed = (packed << 6) | (static_cast<ULONG>(padded[group * 4 + j]) & 0x3F);
        bytes[group * 3] = static_cast<BYTE>(packed >> 16);
        bytes[group * 3 + 1] = static_cast<BYTE>(packed >> 8);
        bytes[group * 3 + 2] = static_cast<BYTE>(packed);
    }
    WriteSlot(bytes);
    NotifyWritten();
}

// ---- ASCII ----

CStringAsciiParameter::CStringAsciiParameter(CVirtualMemory* store, LONG id, const std::wstring& name,
                                             ULONG length)
    : CStringParameter(store, id, length) {
    SetName(name);
    SetDataType(EAscii);
    AttachSlotWrapper(std::make_unique<CStringAsciiValueWrapper>(store, id, length));
}

bool CStringAsciiParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& message) {
    if (text.size() > GetLength()) {
        message = LengthExceeded(GetLength());
        return false;
    }
    GetValueWrapper()->FromString(text);
    return true;
}

std::wstring CStringAsciiParameter::CStringAsciiValueWrapper::ToString(USHORT) const {
    std::wstring text;
    for (BYTE b : ReadSlot()) {
        if (b != 0xFF)
            text += static_cast<wchar_t>(b);
    }
    return text;
}

void CStringAsciiParameter::CStringAsciiValueWrapper::FromString(const std::wstring& text, USHORT) {
    if (EqualsStored(text))
        return;
    std::vector<BYTE> bytes(m_slotSize, 0);
    const size_t count = std::min<size_t>({text.size(), m_declaredLength, m_slotSize});
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<BYTE>(text[i] & 0xFF);
    WriteSlot(bytes);
}

// ---- bit string ----

CStringBitStringParameter::CStringBitStringParameter(CVirtualMemory* store, LONG id, const std::wstring& name,
                                                     ULONG length)
    : CStringParameter(store, id, length) {
    SetName(name);
    SetDataType(EBitString);
    SetDefaultText(std::wstring(length, L'0'));
    AttachSlotWrapper(std::make_unique<CStringBitStringValueWrapper>(store, id, length / 8));
}

std::wstring CStringBitStringParameter::Validate(const std::wstring& text) const {
    if (text.size() != GetLength())
        return LengthExceeded(GetLength());
    for (wchar_t c : text) {
        if (c != L'0' && c != L'1')
            return ::GetText(L"EDMERROR_INVALID_BIT_STRING_FORMAT");
    }
    return std::wstring();
}

std::string CStringBitStringParameter::CheckDefault(const std::wstring& text) const {
    return Validate(text).empty() ? std::string() : std::string("not a valid string for ff bit string");
}

bool CStringBitStringParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& message) {
    const std::wstring error = Validate(text);
    if (!error.empty()) {
        message = error;
        return false;
    }
    GetValueWrapper()->FromString(text);
    return true;
}

std::wstring CStringBitStringParameter::CStringBitStringValueWrapper::ToString(USHORT) const {
    std::wstring text;
    for (BYTE b : ReadSlot()) {
        for (int bit = 7; bit >= 0; --bit)
            text += (b >> bit) & 1 ? L'1' : L'0';
    }
    return text;
}

void CStringBitStringParameter::CStringBitStringValueWrapper::FromString(const std::wstring& text, USHORT) {
    if (EqualsStored(text))
        return;
    if (text.size() != m_declaredLength)
        throw CRangeError(::GetText(L"EDMERROR_ENGINEERING_VALUE_STRING_LENGTH_MISMATCH"));
    std::vector<BYTE> bytes(m_slotSize, 0);
    for (size_t i = 0; i < m_slotSize; ++i) {
        BYTE value = 0;
        for (size_t j = 0; j < 8; ++j)
            value = static_cast<BYTE>(value + ((static_cast<ULONG>(text[8 * i + j]) - 0x30) << (7 - j)));
        bytes[i] = value;
    }
    WriteSlot(bytes);
    NotifyWritten();
}

// ---- octet string ----

COctetStringParameter::COctetStringParameter(CVirtualMemory* store, LONG id, const std::wstring& name,
                                             ULONG length)
    : CStringParameter(store, id, length) {
    SetName(name);
    SetDataType(EOctetString);
    std::wstring zeros;
    for (ULONG i = 0; i < length; ++i)
        zeros += L"00";
    SetDefaultText(zeros);
    SetUnit(L"hex");
    AttachSlotWrapper(std::make_unique<CStringFFOctetValueWrapper>(store, id, length));
}

std::wstring COctetStringParameter::Validate(const std::wstring& text) const {
    if (text.size() != 2 * static_cast<size_t>(GetLength()))
        return LengthExceeded(GetLength());
    for (wchar_t c : text) {
        if (!IsUpperHexDigit(c))
            return ::GetText(L"FF_OCTET_PARAMETER_INVALID_FORMAT");
    }
    return std::wstring();
}

std::string COctetStringParameter::CheckDefault(const std::wstring& text) const {
    return Validate(text).empty() ? std::string() : std::string("not a valid ff octet string");
}

bool COctetStringParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& message) {
    const std::wstring upper = text::ToUpper(text);
    const std::wstring error = Validate(upper);
    if (!error.empty()) {
        message = error;
        return false;
    }
    GetValueWrapper()->FromString(upper);
    return true;
}

std::wstring COctetStringParameter::CStringFFOctetValueWrapper::ToString(USHORT) const {
    const std::vector<BYTE> bytes = ReadSlot();
    if (bytes.empty())
        return std::wstring();
    return CConversions::to_hex_string(bytes.data(), bytes.size());
}

void COctetStringParameter::CStringFFOctetValueWrapper::FromString(const std::wstring& text, USHORT) {
    if (EqualsStored(text))
        return;
    if (text.size() != 2 * static_cast<size_t>(m_declaredLength))
        throw CRangeError(L"Length of strings does not match.");
    std::vector<BYTE> bytes = CConversions::to_byte_array(text);
    bytes.resize(m_slotSize, 0);
    WriteSlot(bytes);
    NotifyWritten();
}
