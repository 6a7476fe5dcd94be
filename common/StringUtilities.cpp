#include "common/StringUtilities.h"

#include "platform/base/Text.h"
#include "platform/com/ComPtr.h"

#include <stdexcept>

namespace {

[[noreturn]] void ThrowStreamFailure(const char* what, HRESULT hr) {
    throw std::runtime_error(std::string(what) + std::to_string(static_cast<long>(hr)));
}

// Reads exactly count bytes; anything less is a failure (S_FALSE for a short read reported as S_OK).
void ReadExactly(IStream* stream, void* buffer, ULONG count) {
    ULONG read = 0;
    HRESULT hr = stream->Read(buffer, count, &read);
    if (hr == S_OK && read != count)
        hr = S_FALSE;
    if (hr != S_OK)
        ThrowStreamFailure("CStringUtilities::ReadFromStream: Failed reading from stream. HRESULT=", hr);
}

void WriteExactly(IStream* stream, const void* buffer, ULONG count) {
    ULONG written = 0;
    HRESULT hr = stream->Write(buffer, count, &written);
    if (hr == S_OK && written != count)
        hr = STG_E_MEDIUMFULL;
    if (hr != S_OK)
        ThrowStreamFailure("CStringUtilities::WriteToStream: Failed writing to stream. HRESULT=", hr);
}

} // namespace

bool CStringUtilities::Equals(const std::wstring& a, const std::wstring& b, bool ignoreCase) {
    if (a.size() != b.size())
        return false;
    if (a.empty())
        return true;
    return ignoreCase ? text::EqualsNoCase(a, b) : a == b;
}

std::wstring CStringUtilities::ToLower(const std::wstring& text) {
    return text::ToLower(text);
}

std::wstring CStringUtilities::ToUpper(const std::wstring& text) {
    return text::ToUpper(text);
}

bool CStringUtilities::IsWhiteSpace(wchar_t c) {
    return c == L'\t' || c == L'\n' || c == L'\r' || c == L' ';
}

std::wstring CStringUtilities::Trim(const std::wstring& text) {
    return TrimLeft(TrimRight(text));
}

std::wstring CStringUtilities::TrimLeft(const std::wstring& text) {
    size_t begin = 0;
    while (begin < text.size() && IsWhiteSpace(text[begin]))
        ++begin;
    return text.substr(begin);
}

std::wstring CStringUtilities::TrimRight(const std::wstring& text) {
    size_t end = text.size();
    while (end > 0 && IsWhiteSpace(text[end - 1]))
        --end;
    return text.substr(0, end);
}

std::wstring CStringUtilities::SubstringAfterLast(const std::wstring& text, const std::wstring& characters) {
    const size_t pos = text.find_last_of(characters);
    return pos == std::wstring::npos ? text : text.substr(pos + 1);
}

std::wstring CStringUtilities::SubstringBeforeFirst(const std::wstring& text,
                                                    const std::wstring& characters) {
    const size_t pos = text.find_first_of(characters);
    return pos == std::wstring::npos ? text : text.substr(0, pos);
}

std::wstring CStringUtilities::Mid(const std::wstring& text, size_t start, size_t count) {
    if (start > text.size() || count > text.size() - start)
        return std::wstring();
    return text.substr(start, count);
}

std::wstring CStringUtilities::ReplaceFirst(const std::wstring& text, const std::wstring& what,
                                            const std::wstring& with) {
    const size_t pos = text.find(what);
    if (pos == std::wstring::npos)
        return text;
    std::wstring result = text;
    result.replace(pos, what.size(), with);
    return result;
}

bool CStringUtilities::Contains(const std::wstring& text, const std::wstring& what) {
    return text.find(what) != std::wstring::npos;
}

bool CStringUtilities::StartsWith(const std::wstring& text, const std::wstring& what) {
    return text.size() >= what.size() && text.compare(0, what.size(), what) == 0;
}

bool CStringUtilities::EndsWith(const std::wstring& text, const std::wstring& what) {
    return text.size() >= what.size() && text.compare(text.size() - what.size(), what.size(), what) == 0;
}

std::wstring& CStringUtilities::Append(std::wstring& text, const wchar_t* value) {
    if (value)
        text += value;
    return text;
}

std::wstring& CStringUtilities::Append(std::wstring& text, const std::wstring& value) {
    text += value;
    return text;
}

std::wstring& CStringUtilities::Append(std::wstring& text, LONG value) {
    text += std::to_wstring(value);
    return text;
}

std::wstring CStringUtilities::Join(const std::wstring& left, const std::wstring& right,
                                    const std::wstring& separator) {
    if (separator.empty())
        return left + right;
    const bool leftHas = EndsWith(left, separator);
    const bool rightHas = StartsWith(right, separator);
    if (leftHas && rightHas)
        return left + right.substr(separator.size());
    if (leftHas || rightHas)
        return left + right;
    return left + separator + right;
}

void CStringUtilities::Split(const std::wstring& text, std::vector<std::wstring>& pieces, wchar_t delimiter) {
    size_t begin = 0;
    for (;;) {
        const size_t pos = text.find(delimiter, begin);
        if (pos == std::wstring::npos) {
            pieces.push_back(text.substr(begin));
            return;
        }
        pieces.push_back(text.substr(begin, pos - begin));
        begin = pos + 1;
    }
}

int CStringUtilities::ByteLength(const std::wstring& text) {
    return static_cast<int>(text::ToUtf16(text).size() * 2);
}

void CStringUtilities::WriteToStream(const std::wstring& text, IStream* stream) {
    if (!stream)
        throw std::invalid_argument("CStringUtilities::WriteToStream: Stream is null");
    CComPtr<IStream> hold(stream);
    const std::string bytes = text::ToUtf16LeBytes(text);
    if (bytes.size() > 0xFFFFFFFFu)
        throw std::length_error("CStringUtilities::WriteToStream: Text is too long");
    const auto count = static_cast<ULONG>(bytes.size());
    const BYTE header[4] = {static_cast<BYTE>(count), static_cast<BYTE>(count >> 8),
                            static_cast<BYTE>(count >> 16), static_cast<BYTE>(count >> 24)};
    WriteExactly(hold, header, sizeof(header));
    if (count > 0)
        WriteExactly(hold, bytes.data(), count);
}

std::wstring CStringUtilities::ReadFromStream(IStream* stream) {
    if (!stream)
        throw std::invalid_argument("CStringUtilities::ReadFromStream: Stream is null");
    CComPtr<IStream> hold(stream);
    BYTE header[4] = {};
    ReadExactly(hold, header, sizeof(header));
    const ULONG count = static_cast<ULONG>(header[0]) | (static_cast<ULONG>(header[1]) << 8) |
                        (static_cast<ULONG>(header[2]) << 16) | (static_cast<ULONG>(header[3]) << 24);
    if (count == 0)
        return std::wstring();
    // The count comes from the stream: grow with what actually arrives rather than trusting it with
    // one allocation, so a damaged count fails as a short read instead of exhausting memory.
    constexpr ULONG kChunk = 64 * 1024;
    std::string bytes;
    try {
        ULONG remaining = count;
        while (remaining > 0) {
            const ULONG step = remaining < kChunk ? remaining : kChunk;
            const size_t offset = bytes.size();
            bytes.resize(offset + step);
            ReadExactly(hold, bytes.data() + offset, step);
            remaining -= step;
        }
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("CStringUtilities::ReadFromStream: Out of memory");
    }
    bytes.resize(bytes.size() & ~size_t{1});
    return text::FromUtf16LeBytes(bytes);
}
