#include "common/XMLComparer.h"

#include "common/tests/XMLTestSupport.h"
#include "platform/com/ComUtil.h"

#include <gtest/gtest.h>

using namespace xmltest;

namespace {

bool Compare(const wchar_t* a, const wchar_t* b) {
    CComPtr<IXMLDOMDocument2> first = Parse(a), second = Parse(b);
    EXPECT_TRUE(first && second) << a << L" / " << b;
    if (!first || !second)
        return false;
    CComPtr<IXMLDOMElement> firstRoot, secondRoot;
    first->get_documentElement(&firstRoot);
    second->get_documentElement(&secondRoot);
    return CXMLComparer().Compare(firstRoot, secondRoot);
}

} // namespace

TEST(XMLComparer, EqualityIgnoresOrderNamespaceDeclarationsAndText) {
    const wchar_t* equal[][2] = {
        {L"<R a='1' b='2'><C x='1'/><D y='2'/></R>", L"<R b='2' a='1'><D y='2'/><C x='1'/></R>"},
        {L"<R xmlns:f='urn:f' a='1'/>", L"<R a='1'/>"},
        {L"<R xmlns='urn:one' a='1'/>", L"<R xmlns='urn:two' a='1'/>"},
        {L"<R a='1'>text</R>", L"<R a='1'>other<!--c--></R>"},
        {L"<R><C x='1'/></R>", L"<Other><C x='1'/></Other>"}, // the root's name only keys its own attributes
        {L"<R a='1'><Empty/></R>", L"<R a='1'/>"},
        {L"<R/>", L"<S/>"},
    };
    for (const auto& c : equal)
        EXPECT_TRUE(Compare(c[0], c[1])) << c[0] << L" / " << c[1];
}

TEST(XMLComparer, DifferencesThatCount) {
    const wchar_t* unequal[][2] = {
        {L"<R a='1'/>", L"<R a='2'/>"},
        {L"<R a='x'/>", L"<R a='X'/>"},
        {L"<R a='1'/>", L"<S a='1'/>"},
        {L"<R a='1'/>", L"<R b='1'/>"},
        {L"<R><C x='1'/><C x='1'/></R>", L"<R><C x='1'/></R>"}, // duplicates count
        {L"<R><C x='1'/></R>", L"<R><D x='1'/></R>"},
        {L"<R><C><G x='1'/></C></R>", L"<R><G x='1'/></R>"},
        {L"<R><Empty><G x='1'/></Empty></R>", L"<R><G x='1'/></R>"},
    };
    for (const auto& c : unequal)
        EXPECT_FALSE(Compare(c[0], c[1])) << c[0] << L" / " << c[1];
}

TEST(XMLComparer, MissingNodeIsAnEPointerComError) {
    CComPtr<IXMLDOMDocument2> document = Parse(L"<R/>");
    for (int side = 0; side < 2; ++side) {
        try {
            CXMLComparer().Compare(side ? document.p : nullptr, side ? nullptr : document.p);
            FAIL();
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }
    }
}
