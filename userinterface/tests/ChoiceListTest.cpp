#include "userinterface/choicelist.h"

#include <gtest/gtest.h>

namespace {

CChoiceList ThreeChoices() {
    CChoiceList list;
    list.Add(CChoice(L"Low", L"1", 10));
    list.Add(CChoice(L"High", L"2", 20));
    list.Add(CChoice(L"High again", L"2", 30));
    return list;
}

void ExpectPlaceholder(const CChoice& choice) {
    EXPECT_TRUE(choice.IsEmpty());
    EXPECT_EQ(L"", choice.GetCaption());
    EXPECT_EQ(L"", choice.GetValue());
}

} // namespace

TEST(ChoiceList, OutOfRangeAndNothingSelectedReadAsThePlaceholder) {
    CChoiceList list;
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(-1, list.GetSelectedIndex());
    ExpectPlaceholder(list.GetSelectedChoice());

    list = ThreeChoices();
    for (int index : {-1, -7, 3, 100})
        ExpectPlaceholder(list.GetAt(index));
    EXPECT_EQ(L"High", list.GetAt(1).GetCaption());

    list.SetSelectedIndex(3); // not below the count: ignored
    EXPECT_EQ(-1, list.GetSelectedIndex());
    list.SetSelectedIndex(2);
    list.DeleteAll();
    EXPECT_EQ(2, list.GetSelectedIndex());
    EXPECT_EQ(0, list.GetCount());
    ExpectPlaceholder(list.GetSelectedChoice());
    list.SetSelectedIndex(-5);
    EXPECT_EQ(-5, list.GetSelectedIndex());
}

TEST(ChoiceList, FindSelectsTheFirstMatchAndIndexOfValueOnlyLooks) {
    CChoiceList list = ThreeChoices();
    EXPECT_EQ(1, list.Find(L"2"));
    EXPECT_EQ(1, list.GetSelectedIndex());
    EXPECT_EQ(20, list.GetSelectedChoice().GetDatum());

    EXPECT_EQ(0, list.IndexOfValue(L"1"));
    EXPECT_EQ(-1, list.IndexOfValue(L"3"));
    EXPECT_EQ(1, list.GetSelectedIndex());

    EXPECT_EQ(-1, list.Find(L"High")) << "captions are not values";
    EXPECT_EQ(-1, list.GetSelectedIndex());
}

TEST(ChoiceList, CopiesAreDeepAndCompareByTheirChoicesOnly) {
    CChoiceList source = ThreeChoices();
    source.SetSelectedIndex(2);
    CChoiceList copy(source);
    EXPECT_EQ(2, copy.GetSelectedIndex());
    EXPECT_EQ(source, copy);

    copy.SetSelectedIndex(0);
    EXPECT_EQ(source, copy) << "the selected index is not compared";

    copy.DeleteAll();
    copy.Add(CChoice(L"Low", L"1", 10));
    EXPECT_EQ(3, source.GetCount());
    EXPECT_NE(source, copy);

    CChoiceList assigned;
    assigned = source;
    const CChoiceList& itself = assigned;
    assigned = itself; // assigning a list to itself keeps it
    EXPECT_EQ(source, assigned);
    EXPECT_EQ(2, assigned.GetSelectedIndex());
}

TEST(ChoiceList, ChoicesCompareByCaptionAndValue) {
    CChoice a(L"Low", L"1", 10);
    CChoice b(L"Low", L"1", 99);
    EXPECT_EQ(a, b) << "the datum is not compared";
    EXPECT_EQ(CChoice(true), CChoice(false)) << "nor the empty flag";
    EXPECT_NE(a, CChoice(L"low", L"1", 10));
    EXPECT_NE(a, CChoice(L"Low", L"2", 10));
    CChoice captionOnly(L"Caption");
    EXPECT_FALSE(captionOnly.IsEmpty());
    EXPECT_EQ(L"", captionOnly.GetValue());
}
