#include "dtmbase/StreamWrapper.h"

#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/Logger.h"
#include "common/Services.h"
#include "common/StringUtilities.h"
#include "platform/com/ComUtil.h"
#include "platform/com/VariantStreamForm.h"

#include <stdexcept>
#include <string>

namespace {

bool IsObject(VARTYPE type) {
    return type == VT_DISPATCH || type == VT_UNKNOWN;
}
} // namespace

void CStreamWrapper::Fail(const wchar_t* operation, HRESULT hr) {
    throw CBaseException(DTM_LOCATION(operation), ERR_STREAM_ERROR, std::to_wstring(static_cast<long>(hr)));
}

IStream* CStreamWrapper::Stream(const wchar_t* operation) const {
    if (!m_stream)
        throw CBaseException(DTM_LOCATION(operation), ERR_CLASS_NOT_INITIALIZED, L"");
    return m_stream;
}

ULONGLONG CStreamWrapper::Seek(const wchar_t* operation, LONGLONG move, DWORD origin) {
    LARGE_INTEGER distance{};
    distance.QuadPart = move;
    ULARGE_INTEGER position{};
    const HRESULT hr = Stream(operation)->Seek(distance, origin, &position);
    if (hr != S_OK)
        Fail(operation, hr);
    return position.QuadPart;
}

ULONGLONG CStreamWrapper::BytesLeft(const wchar_t* operation) {
    const ULONGLONG here = Seek(operation, 0, STREAM_SEEK_CUR);
    const ULONGLONG end = Seek(operation, 0, STREAM_SEEK_END);
    Seek(operation, static_cast<LONGLONG>(here), STREAM_SEEK_SET);
    return end > here ? end - here : 0;
}

void CStreamWrapper::Read(const wchar_t* operation, void* buffer, ULONG size) {
    ULONG read = 0;
    const HRESULT hr = Stream(operation)->Read(buffer, size, &read);
    if (hr != S_OK)
        Fail(operation, hr);
    if (read != size)
        Fail(operation, S_FALSE);
}

void CStreamWrapper::StoreSeekPointer() {
    m_position = Seek(L"CStreamWrapper::StoreSeekPointer", 0, STREAM_SEEK_CUR);
}

void CStreamWrapper::RestoreSeekPointer() {
    Seek(L"CStreamWrapper::RestoreSeekPointer", static_cast<LONGLONG>(m_position), STREAM_SEEK_SET);
}

DWORD CStreamWrapper::ReadDWORD() {
    unsigned char bytes[4] = {};
    Read(L"CStreamWrapper::ReadDWORD", bytes, sizeof bytes);
    return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
           static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
}

void CStreamWrapper::WriteDWORD(DWORD value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 24)};
    ULONG written = 0;
    const HRESULT hr = Stream(L"CStreamWrapper::WriteDWORD")->Write(bytes, sizeof bytes, &written);
    if (hr != S_OK)
        Fail(L"CStreamWrapper::WriteDWORD", hr);
    if (written != sizeof bytes)
        Fail(L"CStreamWrapper::WriteDWORD", STG_E_MEDIUMFULL);
}

std::wstring CStreamWrapper::ReadString() {
    constexpr const wchar_t* operation = L"CStreamWrapper::ReadString";
    IStream* stream = Stream(operation);
    const ULONGLONG start = Seek(operation, 0, STREAM_SEEK_CUR);
    const ULONGLONG left = BytesLeft(operation);
    const DWORD count = ReadDWORD();
    if (count % 2 != 0 || count > left - 4)
        Fail(operation, STG_E_READFAULT);
    Seek(operation, static_cast<LONGLONG>(start), STREAM_SEEK_SET);
    return CStringUtilities::ReadFromStream(stream);
}

void CStreamWrapper::WriteString(const std::wstring& text) {
    CStringUtilities::WriteToStream(text, Stream(L"CStreamWrapper::WriteString"));
}

void CStreamWrapper::WriteVariant(const VARIANT& value) {
    constexpr const wchar_t* operation = L"CStreamWrapper::WriteVariant";
    IStream* stream = Stream(operation);
    CComVariant copy;
    const HRESULT copied = copy.Copy(&value);
    if (FAILED(copied))
        throw std::runtime_error("CStreamWrapper::WriteVariant: Failed copying the value. HRESULT=" +
                                 std::to_string(static_cast<long>(copied)));
    if (IsObject(copy.vt))
        Fail(operation, E_INVALIDARG);
    const HRESULT hr = copy.WriteToStream(stream);
    if (hr != S_OK)
        Fail(operation, hr);
}

CComVariant CStreamWrapper::ReadVariant() {
    constexpr const wchar_t* operation = L"CStreamWrapper::ReadVariant";
    IStream* stream = Stream(operation);
    const ULONGLONG start = Seek(operation, 0, STREAM_SEEK_CUR);
    const ULONGLONG left = BytesLeft(operation);
    unsigned char typeBytes[2] = {};
    Read(operation, typeBytes, sizeof typeBytes);
    const VARTYPE type = static_cast<VARTYPE>(typeBytes[0] | typeBytes[1] << 8);
    if (IsObject(type))
        Fail(operation, E_INVALIDARG);
    const ULONG fixed = com::VariantStreamValueSize(type);
    if (fixed != 0) {
        if (left - 2 < fixed)
            Fail(operation, STG_E_READFAULT);
    } else if (ReadDWORD() > left - 6) {
        Fail(operation, STG_E_READFAULT);
    }
    Seek(operation, static_cast<LONGLONG>(start), STREAM_SEEK_SET);
    CComVariant value;
    const HRESULT hr = value.ReadFromStream(stream);
    if (hr != S_OK)
        Fail(operation, hr);
    return value;
}

CComPtr<IStream> CStreamWrapper::CreateMemoryStream() {
    CComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream)
        throw CBaseException(DTM_LOCATION(L"CStreamWrapper::CreateMemoryStream"),
                             ERR_COM_OBJECT_CREATION_FAILED, L"IStream");
    return stream;
}

void CStreamWrapper::FindInitialReadPosition() {
    constexpr const wchar_t* operation = L"CStreamWrapper::FindInitialReadPosition";
    const ULONGLONG position = Seek(operation, 0, STREAM_SEEK_CUR);
    if (position == 0)
        return;
    GetLogger().Log(LOG_LEVEL_WARNING, L"", DTM_LOCATION(operation), L"Stream pointer is not 0!", L"");
    const ULONGLONG end = Seek(operation, 0, STREAM_SEEK_END);
    if (position == end) {
        GetLogger().Log(LOG_LEVEL_WARNING, L"", DTM_LOCATION(operation),
                        L"Stream pointer was at the end of the stream. Set pointer to 0!", L"");
        Seek(operation, 0, STREAM_SEEK_SET);
    } else {
        m_position = Seek(operation, static_cast<LONGLONG>(position), STREAM_SEEK_SET);
    }
}

DWORD GetStreamSize(IStream* stream) {
    if (!stream)
        _com_issue_error(E_POINTER);
    LARGE_INTEGER distance{};
    ULARGE_INTEGER end{};
    if (FAILED(stream->Seek(distance, STREAM_SEEK_END, &end)))
        return 0;
    return static_cast<DWORD>(end.QuadPart);
}
