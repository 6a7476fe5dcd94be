#include "common/StringUtilities.h"
#include "platform/com/ComObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

TEST(StringUtilities, Equals) {
    EXPECT_TRUE(CStringUtilities::Equals(L"", L"", false));
    EXPECT_TRUE(CStringUtilities::Equals(L"", L"", true));
    EXPECT_TRUE(CStringUtilities::Equals(L"Abc", L"Abc", false));
    EXPECT_FALSE(CStringUtilities::Equals(L"Abc", L"aBC", false));
    EXPECT_TRUE(CStringUtilities::Equals(L"Abc\u00C9", L"aBC\u00E9", true));
    EXPECT_FALSE(CStringUtilities::Equals(L"abc", L"abcd", true));
}

TEST(StringUtilities, CaseTrimAndCuts) {
    EXPECT_EQ(L"mixed \u00E9", CStringUtilities::ToLower(L"MiXeD \u00C9"));
    EXPECT_EQ(L"a \t b", CStringUtilities::Trim(L"\t \r\n a \t b \n\r\t "));
    EXPECT_EQ(L"", CStringUtilities::Trim(L" \t\r\n"));
    EXPECT_EQ(L"\va\f", CStringUtilities::Trim(L" \va\f ")) << "only TAB, LF, CR and blank are trimmed";

    EXPECT_EQ(L"file.xml", CStringUtilities::SubstringAfterLast(L"a\\b/file.xml", L"\\/"));
    EXPECT_EQ(L"plain", CStringUtilities::SubstringAfterLast(L"plain", L"\\/"));
    EXPECT_EQ(L"", CStringUtilities::SubstringAfterLast(L"ends\\", L"\\"));
    EXPECT_EQ(L"a", CStringUtilities::SubstringBeforeFirst(L"a.b:c", L":."));
    EXPECT_EQ(L"plain", CStringUtilities::SubstringBeforeFirst(L"plain", L":."));

    EXPECT_EQ(L"bc", CStringUtilities::Mid(L"abc", 1, 2));
    EXPECT_EQ(L"", CStringUtilities::Mid(L"abc", 2, 2));
    EXPECT_EQ(L"", CStringUtilities::Mid(L"abc", 4, 0));
    EXPECT_EQ(L"", CStringUtilities::Mid(L"abc", 1, static_cast<size_t>(-1)));
    EXPECT_EQ(L"", CStringUtilities::Mid(L"abc", 3, 0));
}

TEST(StringUtilities, SearchAndReplace) {
    EXPECT_EQ(L"a-X-b-%m", CStringUtilities::ReplaceFirst(L"a-%m-b-%m", L"%m", L"X"));
    EXPECT_EQ(L"unchanged", CStringUtilities::ReplaceFirst(L"unchanged", L"%m", L"X"));

    EXPECT_TRUE(CStringUtilities::Contains(L"abc", L""));
    EXPECT_TRUE(CStringUtilities::StartsWith(L"abc", L""));
    EXPECT_TRUE(CStringUtilities::EndsWith(L"", L""));
    EXPECT_TRUE(CStringUtilities::Contains(L"abc", L"bc"));
    EXPECT_FALSE(CStringUtilities::Contains(L"abc", L"cb"));
    EXPECT_TRUE(CStringUtilities::StartsWith(L"abc", L"ab"));
    EXPECT_FALSE(CStringUtilities::StartsWith(L"ab", L"abc"));
    // An earlier occurrence overlapping the last one must not hide it.
    EXPECT_TRUE(CStringUtilities::EndsWith(L"aaa", L"aa"));
    EXPECT_TRUE(CStringUtilities::EndsWith(L"x.xml.xml", L".xml"));
    EXPECT_FALSE(CStringUtilities::EndsWith(L"ml", L"xml"));
}

TEST(StringUtilities, JoinSplitAndAppend) {
    struct JoinCase {
        const wchar_t *left, *right, *separator, *joined;
    } joins[] = {
        {L"C:\\dir", L"file", L"\\", L"C:\\dir\\file"},
        {L"C:\\dir\\", L"\\file", L"\\", L"C:\\dir\\file"},
        {L"a\\", L"b", L"\\", L"a\\b"},
        {L"a", L"\\b", L"\\", L"a\\b"},
        {L"a", L"b", L"", L"ab"},
        {L"a::", L"::b", L"::", L"a::b"},
        {L"", L"", L"/", L"/"},
    };
    for (const JoinCase& c : joins)
        EXPECT_EQ(c.joined, CStringUtilities::Join(c.left, c.right, c.separator)) << c.left << " " << c.right;

    struct SplitCase {
        const wchar_t* text;
        std::vector<std::wstring> pieces;
    } splits[] = {
        {L"1.2..3", {L"1", L"2", L"", L"3"}},
        {L"", {L""}},
        {L"a.", {L"a", L""}},
        {L".", {L"", L""}},
    };
    for (const SplitCase& c : splits) {
        std::vector<std::wstring> pieces{L"kept"};
        CStringUtilities::Split(c.text, pieces, L'.');
        std::vector<std::wstring> expected{L"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(expected, pieces) << c.text;
    }

    std::wstring text = L"n=";
    EXPECT_EQ(L"n=-12 ok",
              CStringUtilities::Append(CStringUtilities::Append(text, -12), std::wstring(L" ok")));
    EXPECT_EQ(L"n=-12 ok!", CStringUtilities::Append(text, L"!"));
    EXPECT_EQ(L"n=-12 ok!", CStringUtilities::Append(text, static_cast<const wchar_t*>(nullptr)));
}

TEST(StringUtilities, OneSidedTrimsUpperCaseAndByteLength) {
    EXPECT_EQ(L"a \t", CStringUtilities::TrimLeft(L" \r\n\ta \t"));
    EXPECT_EQ(L" \ta", CStringUtilities::TrimRight(L" \ta\t \n"));
    EXPECT_EQ(L"", CStringUtilities::TrimLeft(L" \t "));
    EXPECT_EQ(L"", CStringUtilities::TrimRight(L""));
    EXPECT_FALSE(CStringUtilities::IsWhiteSpace(L'\v'));
    EXPECT_EQ(L"MIXED \u00C9", CStringUtilities::ToUpper(L"MiXeD \u00E9"));
    EXPECT_EQ(6, CStringUtilities::ByteLength(L"abc"));
    EXPECT_EQ(4, CStringUtilities::ByteLength(L"\U0001F600")) << "a surrogate pair in the stream form";
}

namespace {

// A memory stream that can be told to fail its writes after a number of bytes.
class CFaultyStream : public CComObjectBase<CFaultyStream, IStream> {
public:
    CFaultyStream() { CreateMemoryStream(&m_inner); }
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override { return m_inner->Read(pv, cb, pcbRead); }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (cb > m_writeBudget)
            return m_writeFailure;
        m_writeBudget -= cb;
        return m_inner->Write(pv, cb, pcbWritten);
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* pos) override {
        return m_inner->Seek(move, origin, pos);
    }
    HRESULT SetSize(ULARGE_INTEGER size) override { return m_inner->SetSize(size); }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override { return m_inner->Stat(stat, flags); }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

    ULONG m_writeBudget = 0xFFFFFFFFu;
    HRESULT m_writeFailure = STG_E_WRITEFAULT;

private:
    CComPtr<IStream> m_inner;
};

CComPtr<IStream> MemoryStream() {
    CComPtr<IStream> stream;
    EXPECT_EQ(S_OK, CreateMemoryStream(&stream));
    return stream;
}

void Rewind(IStream* stream) {
    LARGE_INTEGER zero{};
    ASSERT_EQ(S_OK, stream->Seek(zero, STREAM_SEEK_SET, nullptr));
}

std::string AllBytes(IStream* stream) {
    Rewind(stream);
    std::string bytes;
    char buffer[64];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof(buffer), &read)) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

void WriteRaw(IStream* stream, const std::string& bytes) {
    ULONG written = 0;
    ASSERT_EQ(S_OK, stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written));
}

std::string StreamError(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(StringStream, RoundTripsWithAByteCountOfUtf16Units) {
    CComPtr<IStream> stream = MemoryStream();
    const std::wstring text = L"Tag \u00E9\U0001F600";
    CStringUtilities::WriteToStream(text, stream);
    CStringUtilities::WriteToStream(L"second", stream);

    const std::string bytes = AllBytes(stream);
    // 5 BMP characters and one surrogate pair: 7 code units, 14 bytes.
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(std::string("\x0E\0\0\0T\0a\0g\0", 10), bytes.substr(0, 10));
    EXPECT_EQ(std::string("\x3D\xD8\x00\xDE", 4), bytes.substr(14, 4));

    Rewind(stream);
    EXPECT_EQ(text, CStringUtilities::ReadFromStream(stream));
    EXPECT_EQ(L"second", CStringUtilities::ReadFromStream(stream));
}

TEST(StringStream, EmptyTextIsFourZeroBytes) {
    CComPtr<IStream> stream = MemoryStream();
    CStringUtilities::WriteToStream(L"", stream);
    EXPECT_EQ(std::string(4, '\0'), AllBytes(stream));
    Rewind(stream);
    EXPECT_EQ(L"", CStringUtilities::ReadFromStream(stream));
}

TEST(StringStream, ShortReadsAreErrors) {
    const std::string prefix = "CStringUtilities::ReadFromStream: ";
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no count", std::string()},
        {"half a count", std::string("\x02\0", 2)},
        {"fewer bytes than counted", std::string("\x08\0\0\0a\0b\0", 8)},
        {"a damaged huge count", std::string("\xFF\xFF\xFF\x7F"
                                             "a\0",
                                             6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IStream> stream = MemoryStream();
        WriteRaw(stream, c.bytes);
        Rewind(stream);
        const std::string error = StreamError([&] { CStringUtilities::ReadFromStream(stream); });
        EXPECT_EQ(0u, error.find(prefix)) << error;
        EXPECT_NE(std::string::npos, error.find("HRESULT=1")) << error;
    }
    EXPECT_EQ("CStringUtilities::ReadFromStream: Stream is null",
              StreamError([] { CStringUtilities::ReadFromStream(nullptr); }));
}

TEST(StringStream, FailedWritesAreErrors) {
    for (ULONG budget : {0u, 4u}) {
        CComPtr<CFaultyStream> stream = CFaultyStream::Create();
        stream->m_writeBudget = budget;
        EXPECT_EQ("CStringUtilities::WriteToStream: Failed writing to stream. HRESULT=-2147287011",
                  StreamError([&] { CStringUtilities::WriteToStream(L"abc", stream); }))
            << budget;
    }
    EXPECT_EQ("CStringUtilities::WriteToStream: Stream is null",
              StreamError([] { CStringUtilities::WriteToStream(L"x", nullptr); }));
}

TEST(StringStream, ThreeCharactersAndAFailedWriteOfTheStream) {
    CComPtr<IStream> stream = MemoryStream();
    CStringUtilities::WriteToStream(L"abc", stream);
    EXPECT_EQ(std::string("\x06\0\0\0a\0b\0c\0", 10), AllBytes(stream));
    Rewind(stream);
    EXPECT_EQ(L"abc", CStringUtilities::ReadFromStream(stream));

    CComPtr<CFaultyStream> failing = CFaultyStream::Create();
    failing->m_writeBudget = 0;
    failing->m_writeFailure = E_FAIL;
    const std::string error = StreamError([&] { CStringUtilities::WriteToStream(L"abc", failing); });
    EXPECT_TRUE(error.ends_with("HRESULT=-2147467259")) << error;
}

TEST(StringStream, HoldsNoReferenceAfterwards) {
    CComPtr<CFaultyStream> stream = CFaultyStream::Create();
    const long before = stream->RefCountForTest();
    CStringUtilities::WriteToStream(L"abc", stream);
    EXPECT_EQ(before, stream->RefCountForTest());
}
