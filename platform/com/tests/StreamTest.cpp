#include "platform/com/Activation.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Memory.h"
#include "platform/com/Stream.h"
#include "platform/com/Variant.h"
#include "platform/com/tests/FailingStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

LARGE_INTEGER offset(long long v) {
    LARGE_INTEGER li;
    li.QuadPart = v;
    return li;
}

ULARGE_INTEGER usize(unsigned long long v) {
    ULARGE_INTEGER u;
    u.QuadPart = v;
    return u;
}

CComPtr<IStream> memoryStream(const std::string& bytes = {}) {
    CComPtr<IStream> s;
    EXPECT_EQ(CreateMemoryStream(&s), S_OK);
    if (!bytes.empty()) {
        ULONG written = 0;
        EXPECT_EQ(s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
        EXPECT_EQ(written, bytes.size());
        EXPECT_EQ(s->Seek(offset(0), STREAM_SEEK_SET, nullptr), S_OK);
    }
    return s;
}

std::string readAll(IStream* s) {
    s->Seek(offset(0), STREAM_SEEK_SET, nullptr);
    std::string out;
    char buf[7];
    ULONG n = 0;
    while (SUCCEEDED(s->Read(buf, sizeof buf, &n)) && n)
        out.append(buf, n);
    return out;
}

// A fresh folder per test, removed afterwards.
struct FileStream : testing::Test {
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "streamtest-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The path in Windows form, as the system's code writes it.
    std::wstring windowsPath(const char* leaf) const {
        std::wstring p = (dir / leaf).wstring();
        for (wchar_t& c : p)
            if (c == L'/')
                c = L'\\';
        return p;
    }
    std::filesystem::path dir;
};

} // namespace

TEST(MemoryStream, ReadReportsShortReads) {
    CComPtr<IStream> s = memoryStream("hello");
    char buf[8] = {};
    ULONG n = 99;
    EXPECT_EQ(s->Read(buf, 3, &n), S_OK);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(buf, 3), "hel");
    EXPECT_EQ(s->Read(buf, 8, &n), S_FALSE); // fewer than asked
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::string(buf, 2), "lo");
    EXPECT_EQ(s->Read(buf, 1, &n), S_FALSE); // at the end
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(s->Read(buf, 0, nullptr), S_OK);
    s->Seek(offset(0), STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(s->Read(buf, 5, nullptr), S_OK); // the count is optional
    EXPECT_EQ(s->Read(nullptr, 1, &n), STG_E_INVALIDPOINTER);
}

TEST(MemoryStream, SeekFromEachOrigin) {
    CComPtr<IStream> s = memoryStream("0123456789");
    struct Case {
        long long move;
        DWORD origin;
        HRESULT hr;
        ULONGLONG position;
    } cases[] = {
        {4, STREAM_SEEK_SET, S_OK, 4},
        {2, STREAM_SEEK_CUR, S_OK, 6},
        {-3, STREAM_SEEK_CUR, S_OK, 3},
        {-1, STREAM_SEEK_END, S_OK, 9},
        {5, STREAM_SEEK_END, S_OK, 15},
        {-20, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 15},
        {-11, STREAM_SEEK_END, STG_E_INVALIDFUNCTION, 15},
        {-1, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION, 15},
        {0, 3, STG_E_INVALIDFUNCTION, 15},
        {0, STREAM_SEEK_CUR, S_OK, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move << " from " << c.origin);
        EXPECT_EQ(s->Seek(offset(c.move), c.origin, nullptr), c.hr);
        ULARGE_INTEGER pos;
        ASSERT_EQ(s->Seek(offset(0), STREAM_SEEK_CUR, &pos), S_OK);
        EXPECT_EQ(pos.QuadPart, c.position);
    }
}

TEST(MemoryStream, WritePastTheEndFillsWithZerosAndSetSizeCuts) {
    CComPtr<IStream> s = memoryStream("ab");
    ASSERT_EQ(s->Seek(offset(4), STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(s->Write("z", 1, nullptr), S_OK);
    EXPECT_EQ(readAll(s), std::string("ab\0\0z", 5));

    STATSTG stat;
    ASSERT_EQ(s->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 5u);
    EXPECT_EQ(stat.type, STGTY_STREAM);
    EXPECT_EQ(stat.pwcsName, nullptr);

    ASSERT_EQ(s->SetSize(usize(1)), S_OK);
    EXPECT_EQ(readAll(s), "a");
    ASSERT_EQ(s->SetSize(usize(3)), S_OK);
    EXPECT_EQ(readAll(s), std::string("a\0\0", 3));
}

TEST(MemoryStream, InterfacesAndUnsupportedCalls) {
    CComPtr<IStream> s;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    CComPtr<ISequentialStream> seq;
    EXPECT_EQ(s.QueryInterface(&seq), S_OK);
    CComPtr<IUnknown> unk;
    EXPECT_EQ(s.QueryInterface(&unk), S_OK);
    CComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(s.QueryInterface(&persist), E_NOINTERFACE);
    EXPECT_EQ(s->LockRegion(usize(0), usize(1), LOCK_WRITE), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(s->UnlockRegion(usize(0), usize(1), LOCK_WRITE), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(s->Commit(STGC_DEFAULT), S_OK);

    CComPtr<IStream> other;
    int block = 0;
    EXPECT_EQ(CreateStreamOnHGlobal(&block, TRUE, &other), E_INVALIDARG);
    EXPECT_EQ(other.p, nullptr);
}

TEST(MemoryStream, ClonesShareBytesNotPosition) {
    CComPtr<IStream> s = memoryStream("abcdef");
    s->Seek(offset(2), STREAM_SEEK_SET, nullptr);
    CComPtr<IStream> clone;
    ASSERT_EQ(s->Clone(&clone), S_OK);
    char c = 0;
    ASSERT_EQ(clone->Read(&c, 1, nullptr), S_OK);
    EXPECT_EQ(c, 'c'); // starts where the original was
    ASSERT_EQ(s->Read(&c, 1, nullptr), S_OK);
    EXPECT_EQ(c, 'c'); // the original did not move
    clone->Write("XY", 2, nullptr);
    s.Release();
    EXPECT_EQ(readAll(clone), "abcXYf");
}

TEST(MemoryStream, CopyTo) {
    CComPtr<IStream> from = memoryStream("0123456789");
    CComPtr<IStream> to = memoryStream();
    from->Seek(offset(2), STREAM_SEEK_SET, nullptr);
    ULARGE_INTEGER read, written;
    ASSERT_EQ(from->CopyTo(to, usize(5), &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 5u);
    EXPECT_EQ(written.QuadPart, 5u);
    EXPECT_EQ(readAll(to), "23456");
    ASSERT_EQ(from->CopyTo(to, usize(~0ull), &read, &written), S_OK); // to the end
    EXPECT_EQ(read.QuadPart, 3u);
    EXPECT_EQ(from->CopyTo(nullptr, usize(1), nullptr, nullptr), STG_E_INVALIDPOINTER);

    auto failing = com::testing::CFailingStream::Create();
    failing->FailWritesAfter(2, STG_E_MEDIUMFULL);
    from->Seek(offset(0), STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(from->CopyTo(failing, usize(10), &read, &written), STG_E_MEDIUMFULL);
    EXPECT_EQ(written.QuadPart, 2u);
    EXPECT_EQ(readAll(failing->Inner()), "01");
}

TEST(FailingStreamHelper, FailsAfterItsBudget) {
    auto s = com::testing::CFailingStream::Create();
    ASSERT_EQ(s->Write("abcdef", 6, nullptr), S_OK);
    s->Seek(offset(0), STREAM_SEEK_SET, nullptr);
    s->FailReadsAfter(4);
    char buf[8];
    ULONG n = 0;
    EXPECT_EQ(s->Read(buf, 3, &n), S_OK);
    EXPECT_EQ(s->Read(buf, 3, &n), STG_E_READFAULT);
    EXPECT_EQ(n, 1u); // what was left of the budget
}

TEST_F(FileStream, WriteThenReadBack) {
    std::wstring path = windowsPath("data.bin");
    {
        CComPtr<IStream> w;
        ASSERT_EQ(CreateFileStream(path.c_str(), true, &w), S_OK);
        ULONG n = 0;
        ASSERT_EQ(w->Write("file bytes", 10, &n), S_OK);
        EXPECT_EQ(n, 10u);
        ASSERT_EQ(w->Seek(offset(5), STREAM_SEEK_SET, nullptr), S_OK);
        ASSERT_EQ(w->Write("B", 1, nullptr), S_OK);
        EXPECT_EQ(w->Commit(STGC_DEFAULT), S_OK);
    }
    std::ifstream native(dir / "data.bin", std::ios::binary);
    std::string onDisk((std::istreambuf_iterator<char>(native)), {});
    EXPECT_EQ(onDisk, "file Bytes");

    CComPtr<IStream> r;
    ASSERT_EQ(CreateFileStream(path.c_str(), false, &r), S_OK);
    char buf[16];
    ULONG n = 0;
    EXPECT_EQ(r->Read(buf, sizeof buf, &n), S_FALSE);
    EXPECT_EQ(std::string(buf, n), "file Bytes");
    EXPECT_EQ(r->Write("x", 1, &n), STG_E_ACCESSDENIED);
    EXPECT_EQ(r->SetSize(usize(0)), STG_E_ACCESSDENIED);
    ULARGE_INTEGER end;
    ASSERT_EQ(r->Seek(offset(-4), STREAM_SEEK_END, &end), S_OK);
    EXPECT_EQ(end.QuadPart, 6u);
    EXPECT_EQ(r->Read(buf, 4, &n), S_OK);
    EXPECT_EQ(std::string(buf, n), "ytes");
}

TEST_F(FileStream, WriteTruncatesAndStatNamesTheFile) {
    std::wstring path = windowsPath("named.txt");
    std::ofstream(dir / "named.txt") << "old content that is long";
    CComPtr<IStream> w;
    ASSERT_EQ(CreateFileStream(path.c_str(), true, &w), S_OK);
    w->Write("new", 3, nullptr);
    STATSTG stat;
    ASSERT_EQ(w->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 3u);
    ASSERT_NE(stat.pwcsName, nullptr);
    EXPECT_STREQ(stat.pwcsName, L"named.txt");
    CoTaskMemFree(stat.pwcsName);
    EXPECT_NE(stat.mtime.dwHighDateTime, 0u);
    ASSERT_EQ(w->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.pwcsName, nullptr);
    CComPtr<IStream> clone;
    EXPECT_EQ(w->Clone(&clone), E_NOTIMPL);
}

TEST_F(FileStream, OpenFailures) {
    CComPtr<IStream> s;
    EXPECT_EQ(CreateFileStream(windowsPath("missing.bin").c_str(), false, &s), HRESULT_FROM_WIN32(2));
    EXPECT_EQ(s.p, nullptr);
    EXPECT_EQ(CreateFileStream(windowsPath("no-such-dir\\x.bin").c_str(), true, &s), HRESULT_FROM_WIN32(3));
    std::filesystem::create_directory(dir / "sub");
    EXPECT_EQ(CreateFileStream(windowsPath("sub").c_str(), false, &s), E_ACCESSDENIED);
    EXPECT_EQ(CreateFileStream(nullptr, false, &s), E_INVALIDARG);
    EXPECT_EQ(CreateFileStream(windowsPath("x").c_str(), false, nullptr), E_INVALIDARG);
}

namespace {
constexpr CLSID CLSID_TestNumber = DTM_GUID("{3C0F5E1A-7B2D-4C8E-9A61-5D4E3F2A1B01}");

// A built-in test class that persists one number through IPersistStreamInit only.
class CPersistedNumber : public CComObjectBase<CPersistedNumber, IPersistStreamInit> {
public:
    void* QueryInterfaceExtra(REFIID riid) {
        return riid == IID_IPersist ? static_cast<IPersist*>(this) : nullptr;
    }
    HRESULT GetClassID(CLSID* clsid) override {
        *clsid = CLSID_TestNumber;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* s) override { return s->Read(&m_value, sizeof m_value, nullptr); }
    HRESULT Save(IStream* s, BOOL) override { return s->Write(&m_value, sizeof m_value, nullptr); }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
        size->QuadPart = sizeof m_value;
        return S_OK;
    }
    HRESULT InitNew() override { return S_OK; }
    LONG m_value = 0;
};
} // namespace

TEST(ObjectStreamForm, SavesClassIdThenStateAndLoadsBack) {
    com::RegisterBuiltinClass(CLSID_TestNumber, L"Test.PersistedNumber.1",
                              &com::CreateComInstance<CPersistedNumber>);
    CComPtr<CPersistedNumber> number = CPersistedNumber::Create();
    number->m_value = 0x01020304;
    CComPtr<IStream> s = memoryStream();
    CComVariant v(static_cast<IUnknown*>(static_cast<IPersistStreamInit*>(number)));
    ASSERT_EQ(v.WriteToStream(s), S_OK);
    EXPECT_EQ(readAll(s).size(), 2u + 16u + 4u);

    s->Seek(offset(2), STREAM_SEEK_SET, nullptr);
    CLSID clsid;
    ASSERT_EQ(ReadClassStm(s, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestNumber);

    s->Seek(offset(0), STREAM_SEEK_SET, nullptr);
    CComVariant back;
    ASSERT_EQ(back.ReadFromStream(s), S_OK);
    ASSERT_EQ(back.vt, VT_UNKNOWN);
    ASSERT_NE(back.punkVal, nullptr);
    CComQIPtr<IPersistStreamInit> loaded(back.punkVal);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(static_cast<CPersistedNumber*>(loaded.p)->m_value, 0x01020304);

    CComPtr<IStream> empty = memoryStream("short");
    EXPECT_EQ(ReadClassStm(empty, &clsid), STG_E_READFAULT);
}
