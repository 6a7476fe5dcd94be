#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/BuiltInAbortException.h"
#include "DeviceModel/MethodExceptions.h"
#include "DeviceModel/Methods/BuiltInUIBase.h"
#include "DeviceModel/Methods/MethodVariableVM.h"
#include "DeviceModel/Methods/tests/MethodTestSupport.h"

#include <gtest/gtest.h>

TEST(MethodExceptions, CarryTheirTexts) {
    EXPECT_STREQ(method_abort_exception().what(), "Method aborted");
    EXPECT_STREQ(cancel_exception().what(), "BuiltIn canceled!");
    EXPECT_STREQ(invalid_message_exception().what(), "Input message is invalid!");
    const CBuiltInAbortException abort(L"Wrong device or no device available", 4);
    EXPECT_EQ(abort.m_code, 4);
    EXPECT_EQ(abort.m_text, L"Wrong device or no device available");
}

class LocalVariables : public ::testing::Test {
protected:
    CInt16Parameter* Declare(LONG id, const std::wstring& name) {
        auto* variable = new CInt16Parameter(&locals, id, name);
        locals.Add(variable, id);
        return variable;
    }

    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CCommonServices services;
    CBinaryBuffer buffer;
    CMethodVariableVM locals{&buffer, &services, L"MethodLocalVariables"};
};

TEST_F(LocalVariables, FirstOfTwoWithOneNameStays) {
    CInt16Parameter* first = Declare(0, L"x");
    CInt16Parameter* second = Declare(1, L"x");
    first->SetValue(7);
    second->SetValue(9);

    EXPECT_EQ(locals.GetVariable(L"x"), first);
    EXPECT_EQ(locals.GetPrimitiveVariable(L"x"), first);
    EXPECT_EQ(locals.GetCheckedVariable(L"x"), first);
    EXPECT_FALSE(locals.Contains(1));
    EXPECT_EQ(locals.GetName(), L"MethodLocalVariables");
    EXPECT_FALSE(locals.IsOnline());
    locals.Add(nullptr, 2);
    EXPECT_FALSE(locals.Contains(2));
}

TEST_F(LocalVariables, UnknownNameIsLoggedAndGivesNone) {
    Declare(0, L"x");
    EXPECT_EQ(locals.GetVariable(L"y"), nullptr);
    EXPECT_EQ(locals.GetPrimitiveVariable(L"y"), nullptr);
    EXPECT_EQ(locals.GetCheckedVariable(L"y"), nullptr);
    size_t entries = 0;
    for (const LogEntry& e : log.Entries())
        if (e.message == L"Local variable y does not exist") {
            EXPECT_EQ(e.details, L"Access violation!");
            ++entries;
        }
    EXPECT_EQ(entries, 3u);
}

// Online device variables 10 (12) and 11 (an enumeration at 1), local x = 5.
class ExpandMessage : public MethodFixture {
protected:
    ExpandMessage() {
        auto* value = new CInt16Parameter(&online, 10, L"pressure");
        online.Add(value, 10);
        value->SetValue(12);
        auto* unit = new CEnum8Parameter(&online, 11, L"unit");
        online.Add(unit, 11);
        unit->AddPossibleValue(BYTE{1}, L"UNIT_BAR", L"");
        unit->GetValueWrapper()->SetUChar(1);
        texts.AddText(L"UNIT_BAR", L"bar");
        auto* x = new CInt16Parameter(&locals, 0, L"x");
        locals.Add(x, 0);
        x->SetValue(5);
    }
    std::wstring Expand(const std::wstring& message, const VariableIds* ids) {
        return CBuiltInEmbedVarBase(&environment, &locals, ids).ExpandMessage(message);
    }

    CBinaryBuffer buffer;
    CMethodVariableVM locals{&buffer, &services, L"MethodLocalVariables"};
    VariableIds ids{10, 11};
};

TEST_F(ExpandMessage, ReplacesReferences) {
    const struct {
        const wchar_t* message;
        const wchar_t* shown;
    } cases[] = {
        {L"plain", L"plain"},
        {L"100 % sure", L"100 % sure"},
        {L"open %{x without close", L"open %{x without close"},
        {L"%%{x}", L"%5"},
        {L"a %5.2f{0} b", L"a 12 b"},
        {L"%{x} and %{0}", L"5 and 12"},
        {L"unit %{1}", L"unit bar"},
        {L"%{0}%{1}%", L"12bar%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expand(c.message, &ids), c.shown) << c.message;
}

TEST_F(ExpandMessage, ThrowsForAReferenceItCannotShow) {
    const VariableIds unknownId{99};
    const struct {
        const wchar_t* message;
        const VariableIds* ids;
    } cases[] = {
        {L"%{missing}", &ids}, {L"%{}", &ids}, {L"%{2}", &ids}, {L"%{0}", nullptr}, {L"%{0}", &unknownId},
    };
    for (const auto& c : cases)
        EXPECT_THROW(Expand(c.message, c.ids), invalid_message_exception) << c.message;
}

TEST_F(ExpandMessage, DisplayDropsOneLeadingLineFeed) {
    CBuiltInEmbedVarBase context(&environment, &locals, &ids);
    EXPECT_EQ(context.DisplayMessage(L"\n\nx=%{x}"), L"\nx=5");
    EXPECT_EQ(LineCount(L"a\nb\n"), 3);
}
