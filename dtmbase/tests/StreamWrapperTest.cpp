#include "dtmbase/StreamWrapper.h"

#include "common/ErrorCode.h"
#include "common/tests/TestServices.h"
#include "dtmbase/Repository.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "dtmbase/tests/PersistenceDoubles.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using doctest::FailureOf;
using persisttest::BytesOf;
using persisttest::MemoryStream;
using persisttest::PutDWORD;
using persisttest::PutText;
using Bytes = std::vector<unsigned char>;

namespace {

ULONGLONG PositionOf(IStream* stream) {
    LARGE_INTEGER zero{};
    ULARGE_INTEGER here{};
    stream->Seek(zero, STREAM_SEEK_CUR, &here);
    return here.QuadPart;
}

void SeekTo(IStream* stream, LONGLONG position) {
    LARGE_INTEGER to{};
    to.QuadPart = position;
    stream->Seek(to, STREAM_SEEK_SET, nullptr);
}

Bytes Written(const VARIANT& value) {
    CComPtr<IStream> stream = MemoryStream();
    CStreamWrapper(stream).WriteVariant(value);
    return BytesOf(stream);
}

TEST(StreamWrapper, VariantFormIsByteExact) {
    CComVariant text(L"abc");
    EXPECT_EQ((Bytes{8, 0, 8, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0}), Written(text));
    CComVariant nullText;
    nullText.vt = VT_BSTR;
    nullText.bstrVal = nullptr;
    EXPECT_EQ((Bytes{8, 0, 0, 0, 0, 0}), Written(nullText));
    EXPECT_EQ((Bytes{3, 0, 0x78, 0x56, 0x34, 0x12}), Written(CComVariant(0x12345678L)));
}

TEST(StreamWrapper, FixedSizeTypesWriteAndReadTheirSizes) {
    struct Case {
        CComVariant value;
        size_t size;
    };
    const Case cases[] = {
        {CComVariant(static_cast<signed char>(-3)), 1},
        {CComVariant(static_cast<unsigned char>(200)), 1},
        {CComVariant(static_cast<short>(-300)), 2},
        {CComVariant(true), 2},
        {CComVariant(static_cast<unsigned short>(7)), 2},
        {CComVariant(5L), 4},
        {CComVariant(1.5f), 4},
        {CComVariant(9UL), 4},
        {CComVariant(5, VT_INT), 4},
        {CComVariant(5u, VT_UINT), 4},
        {CComVariant(2.25), 8},
        {CComVariant(45000.5, VT_DATE), 8},
        {CComVariant(-5LL), 8},
        {CComVariant(5ULL), 8},
    };
    for (const Case& c : cases) {
        CComPtr<IStream> stream = MemoryStream();
        CStreamWrapper wrapper(stream);
        wrapper.WriteVariant(c.value);
        EXPECT_EQ(2 + c.size, BytesOf(stream).size()) << c.value.vt;
        SeekTo(stream, 0);
        const CComVariant back = wrapper.ReadVariant();
        EXPECT_EQ(c.value.vt, back.vt);
        EXPECT_TRUE(back == c.value) << c.value.vt;
    }
}

TEST(StreamWrapper, TextFormTypesComeBackWithTheirType) {
    CComVariant text(L"Pyrel");
    CComPtr<IStream> stream = MemoryStream();
    CStreamWrapper wrapper(stream);
    wrapper.WriteVariant(text);
    wrapper.WriteVariant(CComVariant());
    SeekTo(stream, 0);
    EXPECT_TRUE(wrapper.ReadVariant() == text);
    EXPECT_EQ(VT_EMPTY, wrapper.ReadVariant().vt);
}

// An object that could write itself into the stream: still refused.
class CUnknownDouble : public CComObjectBase<CUnknownDouble, IPersist> {
public:
    HRESULT GetClassID(CLSID* classId) override {
        *classId = CLSID{};
        return S_OK;
    }
};

TEST(StreamWrapper, ObjectsAreRefusedBothWays) {
    CComPtr<IUnknown> object(static_cast<IPersist*>(new CUnknownDouble));
    CComPtr<IStream> stream = MemoryStream();
    CStreamWrapper wrapper(stream);
    EXPECT_EQ(ERR_STREAM_ERROR, doctest::CodeOf([&] { wrapper.WriteVariant(CComVariant(object.p)); }));
    EXPECT_TRUE(BytesOf(stream).empty());
    for (VARTYPE type : {VT_UNKNOWN, VT_DISPATCH}) {
        Bytes bytes{static_cast<unsigned char>(type), 0};
        bytes.resize(2 + 16);
        CComPtr<IStream> objectStream = MemoryStream(bytes);
        EXPECT_EQ(ERR_STREAM_ERROR, doctest::CodeOf([&] { CStreamWrapper(objectStream).ReadVariant(); }));
    }
}

TEST(StreamWrapper, CutOrDamagedInputFailsWith522) {
    Bytes oddText;
    PutDWORD(oddText, 3);
    oddText.insert(oddText.end(), {'a', 0, 'b'});
    Bytes longText;
    PutDWORD(longText, 0x7FFFFFF0);
    longText.insert(longText.end(), {'a', 0});
    const struct {
        const char* name;
        Bytes bytes;
        std::function<void(CStreamWrapper&)> read;
    } cases[] = {
        {"short integer", {1, 2, 3}, [](CStreamWrapper& w) { w.ReadDWORD(); }},
        {"odd text count", oddText, [](CStreamWrapper& w) { w.ReadString(); }},
        {"text count past the end", longText, [](CStreamWrapper& w) { w.ReadString(); }},
        {"short fixed value", {3, 0, 1, 2}, [](CStreamWrapper& w) { w.ReadVariant(); }},
        {"text value count past the end",
         {8, 0, 0xF0, 0xFF, 0xFF, 0x7F, 'a', 0},
         [](CStreamWrapper& w) { w.ReadVariant(); }},
        {"no vartype", {8}, [](CStreamWrapper& w) { w.ReadVariant(); }},
    };
    for (const auto& c : cases) {
        CComPtr<IStream> stream = MemoryStream(c.bytes);
        CStreamWrapper wrapper(stream);
        const doctest::Failure failure = FailureOf([&] { c.read(wrapper); });
        EXPECT_EQ(doctest::Failure::Base, failure.kind) << c.name;
        EXPECT_EQ(ERR_STREAM_ERROR, failure.code) << c.name;
    }
}

TEST(StreamWrapper, AShortReadReportsItsHResultInSignedDecimal) {
    CComPtr<IStream> stream = MemoryStream({1, 2});
    CStreamWrapper wrapper(stream);
    const doctest::Failure failure = FailureOf([&] { wrapper.ReadDWORD(); });
    EXPECT_EQ(ERR_STREAM_ERROR, failure.code);
    EXPECT_EQ(L"1", failure.message); // S_FALSE
    EXPECT_NE(std::wstring::npos, failure.location.find(L"CStreamWrapper::ReadDWORD"));
}

TEST(StreamWrapper, EveryOperationWithoutStreamFailsWith528) {
    CStreamWrapper wrapper(nullptr);
    const std::function<void()> operations[] = {
        [&] { wrapper.StoreSeekPointer(); },
        [&] { wrapper.RestoreSeekPointer(); },
        [&] { wrapper.ReadDWORD(); },
        [&] { wrapper.WriteDWORD(1); },
        [&] { wrapper.ReadString(); },
        [&] { wrapper.WriteString(L"a"); },
        [&] { wrapper.ReadVariant(); },
        [&] { wrapper.WriteVariant(CComVariant(1L)); },
        [&] { wrapper.FindInitialReadPosition(); },
    };
    for (const auto& operation : operations)
        EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, doctest::CodeOf(operation));
}

TEST(StreamWrapper, FindInitialReadPosition) {
    const struct {
        LONGLONG start;
        size_t warnings;
        ULONGLONG after;
    } cases[] = {{0, 0, 0}, {8, 2, 0}, {3, 1, 3}};
    for (const auto& c : cases) {
        CRecordingLogger log;
        CComPtr<IStream> stream = MemoryStream(Bytes(8, 0));
        SeekTo(stream, c.start);
        CStreamWrapper wrapper(stream);
        wrapper.FindInitialReadPosition();
        EXPECT_EQ(c.after, PositionOf(stream)) << c.start;
        const auto entries = log.Entries();
        ASSERT_EQ(c.warnings, entries.size()) << c.start;
        if (c.warnings > 0) {
            EXPECT_EQ(LOG_LEVEL_WARNING, entries[0].level);
            EXPECT_EQ(L"Stream pointer is not 0!", entries[0].message);
        }
        if (c.warnings > 1) {
            EXPECT_EQ(L"Stream pointer was at the end of the stream. Set pointer to 0!", entries[1].message);
        }
    }
}

TEST(StreamWrapper, StreamSize) {
    CComPtr<IStream> stream = MemoryStream(Bytes(5, 1));
    EXPECT_EQ(5u, GetStreamSize(stream));
    EXPECT_EQ(5u, PositionOf(stream));
    const doctest::Failure failure = FailureOf([] { GetStreamSize(nullptr); });
    EXPECT_EQ(doctest::Failure::Com, failure.kind);
    EXPECT_EQ(E_POINTER, failure.hr);
}

TEST(Repository, IsWrittenInUtf16NameOrder) {
    CRepository repository;
    repository.SetItem(L"ab", CComVariant(3L));
    repository.SetItem(L"a", CComVariant(2L));
    repository.SetItem(L"B", CComVariant(1L));
    // A character beyond 16 bits goes as its surrogate pair, below U+E000.
    repository.SetItem(std::wstring(1, static_cast<wchar_t>(0xE000)), CComVariant(5L));
    repository.SetItem(std::wstring(1, static_cast<wchar_t>(0x10000)), CComVariant(4L));
    CComPtr<IStream> stream = MemoryStream();
    CStreamWrapper wrapper(stream);
    repository.Write(wrapper);
    Bytes expected;
    PutDWORD(expected, 5);
    const std::wstring names[] = {L"B", L"a", L"ab"};
    for (int i = 0; i < 3; ++i) {
        PutText(expected, names[i]);
        expected.insert(expected.end(), {3, 0, static_cast<unsigned char>(i + 1), 0, 0, 0});
    }
    expected.insert(expected.end(), {4, 0, 0, 0, 0x00, 0xD8, 0x00, 0xDC, 3, 0, 4, 0, 0, 0});
    expected.insert(expected.end(), {2, 0, 0, 0, 0x00, 0xE0, 3, 0, 5, 0, 0, 0});
    EXPECT_EQ(expected, BytesOf(stream));
}

TEST(Repository, EmptyIsASingleZero) {
    CRepository repository;
    EXPECT_TRUE(repository.IsDirty());
    CComPtr<IStream> stream = MemoryStream();
    CStreamWrapper wrapper(stream);
    repository.Write(wrapper);
    EXPECT_EQ((Bytes{0, 0, 0, 0}), BytesOf(stream));
}

TEST(Repository, ReadReplacesTheHeldItemsOrKeepsThemWhenItFails) {
    CRepository written;
    written.SetItem(L"shared", CComVariant(L"new"));
    written.SetItem(L"only in stream", CComVariant(7L));
    CComPtr<IStream> stream = MemoryStream();
    CStreamWrapper wrapper(stream);
    written.Write(wrapper);
    EXPECT_TRUE(written.IsDirty());
    const Bytes whole = BytesOf(stream);

    CRepository read;
    read.SetItem(L"shared", CComVariant(L"old"));
    read.SetItem(L"kept", CComVariant(1L));
    // Cut off in the second item: nothing of the first is taken.
    CComPtr<IStream> cut = MemoryStream(Bytes(whole.begin(), whole.end() - 2));
    CStreamWrapper cutWrapper(cut);
    EXPECT_EQ(ERR_STREAM_ERROR, doctest::CodeOf([&] { read.Read(cutWrapper); }));
    EXPECT_TRUE(read.IsDirty());
    EXPECT_TRUE(read.GetItem(L"shared") == CComVariant(L"old"));
    EXPECT_TRUE(read.GetItem(L"kept") == CComVariant(1L));

    SeekTo(stream, 0);
    read.Read(wrapper);
    EXPECT_FALSE(read.IsDirty());
    EXPECT_TRUE(read.GetItem(L"shared") == CComVariant(L"new"));
    EXPECT_TRUE(read.GetItem(L"only in stream") == CComVariant(7L));
    EXPECT_EQ(doctest::Failure::Standard, FailureOf([&] { read.GetItem(L"kept"); }).kind);
    CComPtr<IStream> again = MemoryStream();
    CStreamWrapper againWrapper(again);
    read.Write(againWrapper);
    EXPECT_EQ(whole, BytesOf(again));
}

TEST(Repository, MissingNameAndItemCountPastTheEnd) {
    CRepository repository;
    const doctest::Failure failure = FailureOf([&] { repository.GetItem(L"none"); });
    EXPECT_EQ(doctest::Failure::Standard, failure.kind);
    EXPECT_EQ(L"CRepository: Item not found", failure.message);

    Bytes bytes;
    PutDWORD(bytes, 0xFFFFFFFF);
    CComPtr<IStream> stream = MemoryStream(bytes);
    CStreamWrapper wrapper(stream);
    EXPECT_EQ(ERR_STREAM_ERROR, doctest::CodeOf([&] { repository.Read(wrapper); }));
}

} // namespace
