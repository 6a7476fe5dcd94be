// String parameters: packed ASCII, ASCII, bit string and octet string values of a declared length.
#pragma once

#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/ValueWrapper.h"

#include <memory>
#include <string>
#include <vector>

// The slot of a string: zeroed scratch bytes of the slot size, appended as they are. Each string
// class's wrapper converts between the slot and its text form. A text equal to the stored one (up
// to the first NUL) writes and notifies nothing.
class CStringSlotWrapper : public CValueWrapper {
public:
    void SetRawBytes(const BYTE* bytes, ULONG count, USHORT selector = CURRENT_BUFFER) override;
    LONG GetSize(USHORT = CURRENT_BUFFER) const override { return static_cast<LONG>(m_slotSize); }

    // The owning parameter's declared length (characters, bits or bytes).
    void SetDeclaredLength(ULONG length) { m_declaredLength = length; }
    ULONG GetDeclaredLength() const { return m_declaredLength; }

protected:
    CStringSlotWrapper(LONG storageType, CVirtualMemory* store, LONG parameterId, ULONG slotSize);

    // The slot's bytes in the current buffer; throws when the slot lies outside it.
    std::vector<BYTE> ReadSlot() const;
    // Writes exactly the slot into the current buffer.
    void WriteSlot(const std::vector<BYTE>& bytes);
    bool EqualsStored(const std::wstring& text) const;

    std::unique_ptr<BYTE[]> m_scratch;
    ULONG m_slotSize;
    ULONG m_declaredLength = 0;
};

// Family base. The declared length counts characters (packed ASCII, ASCII), bits (bit string) or
// bytes (octet string). Thread: as CPrimitiveParameter.
class CStringParameter : public CPrimitiveParameter {
public:
    CStringParameter(CVirtualMemory* store, LONG id, ULONG length)
        : CPrimitiveParameter(store, id), m_length(length) {}
    ULONG GetLength() const { return m_length; }

    // Checked as the class's entries are (without padding or case change); a refused text throws
    // std::invalid_argument and keeps the old default.
    virtual void SetDefaultValue(const std::wstring& text);
    virtual std::wstring GetDefaultValue() const { return m_defaultText; }

    // A non-empty default goes through SetFromEngineeringValue; its answer is dropped.
    void ApplyDefaultValue() override;

protected:
    // Empty when the text may be a default, else the text of the error.
    virtual std::string CheckDefault(const std::wstring& text) const;
    void SetDefaultText(const std::wstring& text) { m_defaultText = text; }
    // The slot wrapper, for the declared length.
    void AttachSlotWrapper(std::unique_ptr<CStringSlotWrapper> wrapper);

private:
    ULONG m_length;
    std::wstring m_defaultText;
};

// Four characters (space to underscore) in three bytes.
class CStringPackedAsciiParameter : public CStringParameter {
public:
    class CStringPackedAsciiValueWrapper : public CStringSlotWrapper {
    public:
        CStringPackedAsciiValueWrapper(CVirtualMemory* store, LONG parameterId, ULONG slotSize)
            : CStringSlotWrapper(EPackedAscii, store, parameterId, slotSize) {}
        // Never written (all zero) reads as question marks; trailing spaces are kept.
        std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
        // Pads with spaces to the declared length; a text longer than it is cut there.
        void FromString(const std::wstring& text, USHORT selector = CURRENT_BUFFER) override;
    };

    // A length that is not a multiple of 4 throws CRangeError.
    CStringPackedAsciiParameter(CVirtualMemory* store, LONG id, const std::wstring& name, ULONG length);

    // Pads to a multiple of 4 and converts to upper case before checking.
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& message) override;
    // Empty when the text fits; else the message.
    std::wstring Validate(const std::wstring& text) const;

protected:
    std::string CheckDefault(const std::wstring& text) const override;
};

class CStringAsciiParameter : public CStringParameter {
public:
    class CStringAsciiValueWrapper : public CStringSlotWrapper {
    public:
        CStringAsciiValueWrapper(CVirtualMemory* store, LONG parameterId, ULONG slotSize)
            : CStringSlotWrapper(EAscii, store, parameterId, slotSize) {}
        // One character per byte, 0xFF skipped; a shorter text reads back with trailing NULs.
        std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
        // Unlike the other strings, raises no read notification.
        void FromString(const std::wstring& text, USHORT selector = CURRENT_BUFFER) override;

    protected:
        std::wstring m_cachedText;
    };

    CStringAsciiParameter(CVirtualMemory* store, LONG id, const std::wstring& name, ULONG length);

    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& message) override;
};

// One bit per declared unit of length, rounded down to whole bytes; the first character is the
// most significant bit of the first byte.
class CStringBitStringParameter : public CStringParameter {
public:
    class CStringBitStringValueWrapper : public CStringSlotWrapper {
    public:
        CStringBitStringValueWrapper(CVirtualMemory* store, LONG parameterId, ULONG slotSize)
            : CStringSlotWrapper(EBitString, store, parameterId, slotSize) {}
        std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
        // A length other than the declared one throws CRangeError.
        void FromString(const std::wstring& text, USHORT selector = CURRENT_BUFFER) override;

    protected:
        std::wstring m_cachedText;
    };

    CStringBitStringParameter(CVirtualMemory* store, LONG id, const std::wstring& name, ULONG length);

    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& message) override;
    std::wstring Validate(const std::wstring& text) const;

protected:
    std::string CheckDefault(const std::wstring& text) const override;
};

// The bytes themselves, shown as two upper-case hexadecimal digits each; unit "hex".
class COctetStringParameter : public CStringParameter {
public:
    class CStringFFOctetValueWrapper : public CStringSlotWrapper {
    public:
        CStringFFOctetValueWrapper(CVirtualMemory* store, LONG parameterId, ULONG slotSize)
            : CStringSlotWrapper(EOctetString, store, parameterId, slotSize) {}
        std::wstring ToString(USHORT selector = CURRENT_BUFFER) const override;
        // A length other than twice the declared one throws CRangeError.
        void FromString(const std::wstring& text, USHORT selector = CURRENT_BUFFER) override;

    protected:
        std::wstring m_cachedText;
    };

    COctetStringParameter(CVirtualMemory* store, LONG id, const std::wstring& name, ULONG length);

    // Converts to upper case before checking.
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& message) override;
    std::wstring Validate(const std::wstring& text) const;

protected:
    std::string CheckDefault(const std::wstring& text) const override;
};
