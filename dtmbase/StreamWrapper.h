// CStreamWrapper: integers, texts and VARIANTs of the data set on an IStream; GetStreamSize.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/com/Variant.h"

#include <string>

// The stream comes from the frame's project: every read is checked against the bytes left, so a
// damaged stream fails (522) instead of reading zeros or allocating what a count claims. Without a
// stream every operation fails with 528. Used on one thread at a time.
class CStreamWrapper {
public:
    explicit CStreamWrapper(IStream* stream) : m_stream(stream) {}
    virtual ~CStreamWrapper() = default;

    void StoreSeekPointer();
    void RestoreSeekPointer();
    DWORD ReadDWORD();
    void WriteDWORD(DWORD value);
    // The byte count must be even and no larger than what is left (522).
    std::wstring ReadString();
    void WriteString(const std::wstring& text);
    // Objects are refused both ways (522): reading one would create the class the stream names.
    void WriteVariant(const VARIANT& value);
    CComVariant ReadVariant();
    // A memory stream that frees its block with itself; 534 "IStream" on failure.
    static CComPtr<IStream> CreateMemoryStream();
    // A stream left at its very end is rewound to 0; elsewhere it stays (and is remembered).
    void FindInitialReadPosition();

private:
    IStream* Stream(const wchar_t* operation) const;
    ULONGLONG Seek(const wchar_t* operation, LONGLONG move, DWORD origin);
    ULONGLONG BytesLeft(const wchar_t* operation);
    void Read(const wchar_t* operation, void* buffer, ULONG size);
    [[noreturn]] static void Fail(const wchar_t* operation, HRESULT hr);

    CComPtr<IStream> m_stream;
    ULONGLONG m_position = 0;
};

// The size of the stream, low 32 bits; the stream is left at its end. A null stream is a COM
// error E_POINTER; a failing seek answers 0.
DWORD GetStreamSize(IStream* stream);
