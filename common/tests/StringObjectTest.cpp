#include "common/StringObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

TEST(StringObject, ModifiedFlag) {
    CStringObject tag;
    EXPECT_TRUE(tag.IsDirty()) << "a new object counts as modified";
    tag.ClearDirty();
    tag.SetValue(L"");
    EXPECT_FALSE(tag.IsDirty()) << "an equal text changes nothing";
    tag.SetValue(L"PT-101");
    EXPECT_TRUE(tag.IsDirty());
    EXPECT_EQ(L"PT-101", tag.GetValue());
    EXPECT_EQ(L"PT-101", tag.WriteToXML());
}

TEST(StringObject, ReadsPlainTextAndStringObjectDocumentsAlike) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* value;
    } cases[] = {
        {L"PT-101", L"PT-101"},
        {L"<StringObject>PT-101</StringObject>", L"PT-101"},
        {L"<Root><Other/><StringObject>PT-101</StringObject><StringObject>2</StringObject></Root>",
         L"PT-101"},
        {L"<Root>no string object</Root>", L"<Root>no string object</Root>"},
        {L"<StringObject>unclosed", L"<StringObject>unclosed"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CStringObject tag;
        tag.SetValue(L"before");
        tag.ReadFromXML(c.stored);
        EXPECT_EQ(c.value, tag.GetValue());
        EXPECT_FALSE(tag.IsDirty());
    }
}

// What is stored reads back as the same text, also a text that is itself a StringObject document.
TEST(StringObject, StoredTextReadsBackWhole) {
    const wchar_t* values[] = {
        L"PT-101",
        L"<StringObject>y</StringObject>",
        L"<Root><StringObject>x &amp; y</StringObject></Root>",
        L"a & b <StringObject>",
        L"",
    };
    for (const wchar_t* value : values) {
        SCOPED_TRACE(value);
        CStringObject written;
        written.SetValue(value);
        CStringObject read;
        read.ReadFromXML(written.WriteToXML());
        EXPECT_EQ(value, read.GetValue());
    }
    CStringObject plain;
    plain.SetValue(L"PT-101");
    EXPECT_EQ(L"PT-101", plain.WriteToXML()) << "an ordinary tag is stored as it stands";
}

// Texts of different lengths change the storage under a copy that is not locked against the write.
TEST(StringObject, AReaderOnAnotherThreadGetsOneWholeTextWhileItIsRewritten) {
    const std::wstring kShort = L"PT-1";
    const std::wstring kLong = L"PT-4711-A LONG TAG OF THE WHOLE PLANT SECTION";
    CStringObject tag;
    tag.SetValue(kShort);
    std::atomic<bool> done{false};
    std::vector<std::wstring> torn;
    std::thread reader([&] {
        while (!done.load()) {
            for (const std::wstring& read : {tag.GetValue(), tag.WriteToXML()})
                if (read != kShort && read != kLong)
                    torn.push_back(read);
        }
    });
    for (int round = 0; round < 1000; ++round) {
        tag.SetValue(round % 2 ? kShort : kLong);
        tag.ReadFromXML(L"<StringObject>" + (round % 2 ? kLong : kShort) + L"</StringObject>");
        tag.ClearDirty();
    }
    done = true;
    reader.join();
    EXPECT_TRUE(torn.empty()) << torn.size() << " torn reads";
}
