#include "DeviceModel/DateParameter.h"
#include "DeviceModel/MethodExceptions.h"
#include "DeviceModel/Methods/MethodVariableVM.h"
#include "DeviceModel/Methods/tests/MethodTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {
constexpr LONG PAGE = CBuiltInLibraryBase::NOTIFY_METHOD_PAGE;
} // namespace

// The built-ins run in a method on the worker thread; the test answers their pages.
class DialogBuiltIns : public MethodFixture {
protected:
    // Runs the body as method 1 and answers its pages in turn.
    void Run(CLambdaMethod::Body body, const std::vector<std::wstring>& answers) {
        AddMethod(1, std::move(body));
        Start(1);
        for (const std::wstring& answer : answers)
            pages.push_back(AnswerPage(pages.size() + 1, answer));
        ASSERT_TRUE(WaitForEnd());
    }

    std::vector<std::wstring> pages;
};

TEST_F(DialogBuiltIns, MessagePages) {
    LONG acknowledged = -1;
    Run(
        [&acknowledged](CLambdaMethod& self) {
            acknowledged = self.Library().Acknowledge(L"\nFirst", nullptr);
            self.Library().PutMessage(L"Second", nullptr);
        },
        {Clicked(L"yes"), Clicked(L"ok")});
    EXPECT_EQ(acknowledged, 0);
    const struct {
        size_t page;
        const wchar_t* label;
        long buttons;
    } cases[] = {{0, L"First", 2}, {1, L"Second", 1}};
    for (const auto& c : cases) {
        const std::wstring& page = pages[c.page];
        EXPECT_EQ(PageAttribute(page, L"//FdtStaticTextControl", L"controlId"), L"2");
        EXPECT_EQ(PageAttribute(page, L"//FdtStaticTextControl", L"tag"), L"static_control");
        EXPECT_EQ(PageAttribute(page, L"//FdtStaticTextControl/OverwriteSize", L"controlWidth"), L"400");
        EXPECT_EQ(PageAttribute(page, L"//FdtStaticTextControl/OverwriteSize", L"controlHeight"), L"100");
        EXPECT_EQ(PageAttribute(page, L"//FdtButtonControl[@tag='ok']", L"controlId"), L"3");
        EXPECT_EQ(PageCount(page, L"//FdtButtonControl"), c.buttons);
        EXPECT_EQ(PageAttribute(page, L"/MethodPage/ControlData", L"tag"), L"static_control");
        EXPECT_EQ(PageAttribute(page, L"/MethodPage/ControlData", L"label"), c.label);
        EXPECT_EQ(PageAttribute(page, L"/MethodPage/Response", L"clicked"), L"ok");
    }
    EXPECT_EQ(PageAttribute(pages[0], L"//FdtButtonControl[@tag='cancel']", L"controlId"), L"4");
}

TEST_F(DialogBuiltIns, SelectFromListOffersTheNonEmptyEntries) {
    std::vector<ULONG> chosen;
    std::string failure;
    Run(
        [&](CLambdaMethod& self) {
            chosen.push_back(self.Library().SelectFromList(L"Pick\none", nullptr, L";;a;;b;"));
            try {
                self.Library().SelectFromList(L"Again", nullptr, L"a");
            } catch (const std::exception& e) {
                failure = e.what();
            }
        },
        {Clicked(L"ok", L"7"), Clicked(L"ok")});
    EXPECT_EQ(chosen, (std::vector<ULONG>{7}));
    EXPECT_EQ(failure, "Input is empty");
    const std::wstring& page = pages[0];
    EXPECT_EQ(PageCount(page, L"//Choice"), 2);
    EXPECT_EQ(PageAttribute(page, L"//Choice[@caption='a']", L"tag"), L"0");
    EXPECT_EQ(PageAttribute(page, L"//Choice[@caption='b']", L"tag"), L"1");
    EXPECT_EQ(PageAttribute(page, L"//FdtComboBoxControl", L"tag"), L"user_selection");
    EXPECT_EQ(PageAttribute(page, L"//FdtComboBoxControl", L"label"), L"Pick\none");
    EXPECT_EQ(PageAttribute(page, L"//FdtComboBoxControl/OverwriteLabelLines", L"labelLines"), L"2");
    EXPECT_EQ(PageAttribute(page, L"/MethodPage/ControlData", L"value"), L"0");
    EXPECT_EQ(PageAttribute(page, L"/MethodPage/Response/Value", L"tag"), L"user_selection");
    EXPECT_EQ(PageAttribute(page, L"/MethodPage/Response/Value", L"value"), L"0");
}

TEST_F(DialogBuiltIns, DelayCountsDownOnePostPerSecond) {
    const struct {
        LONG seconds;
        std::vector<std::wstring> shown;
    } cases[] = {
        {0, {L"Wait\nDelay for 0 s"}},
        {-4, {L"Wait\nDelay for 0 s"}},
        {3, {L"Wait\nDelay for 3 s", L"Wait\nDelay for 2 s", L"Wait\nDelay for 1 s"}},
    };
    size_t posted = 0;
    for (const auto& c : cases) {
        AddMethod(1, [&c](CLambdaMethod& self) { self.Library().Delay(c.seconds, L"\nWait", nullptr); });
        Start(1);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            const std::wstring page = ui.WaitFor(PAGE, posted + i + 1);
            EXPECT_EQ(PageAttribute(page, L"/MethodPage/ControlData", L"label"), c.shown[i]);
            if (c.seconds > 0)
                Tick();
        }
        ASSERT_TRUE(WaitForEnd()) << c.seconds;
        posted += c.shown.size();
        EXPECT_EQ(ui.Of(PAGE).size(), posted);
    }
    const std::wstring page = ui.Of(PAGE).back().data;
    EXPECT_EQ(PageAttribute(page, L"//FdtStaticTextControl/OverwriteSize", L"controlHeight"), L"40");
    EXPECT_EQ(PageAttribute(page, L"//FdtButtonControl[@tag='cancel']", L"controlId"), L"5");
    EXPECT_EQ(PageCount(page, L"//FdtButtonControl"), 1);
    EXPECT_EQ(PageAttribute(page, L"/MethodPage/Response", L"clicked"), L"cancel");
    EXPECT_EQ(PageCount(page, L"/MethodPage/Response/Value"), 1);
}

TEST_F(DialogBuiltIns, DelayEndsAtTheTickAfterACancelAnswer) {
    bool cancelled = false;
    AddMethod(1, [&cancelled](CLambdaMethod& self) {
        try {
            self.Library().Delay(10, L"Wait", nullptr);
        } catch (const cancel_exception&) {
            cancelled = true;
        }
    });
    Start(1);
    // Another answer changes nothing: the next tick posts the delay's own page.
    AnswerPage(1, Clicked(L"ok"));
    Tick();
    EXPECT_EQ(PageAttribute(ui.WaitFor(PAGE, 2), L"/MethodPage/ControlData", L"label"),
              L"Wait\nDelay for 9 s");
    operations.SetMethodResponse(Clicked(L"cancel"));
    Tick();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(ui.Of(PAGE).size(), 2u);
}

TEST_F(DialogBuiltIns, GetLocalVarValueEditsTheVariable) {
    const struct {
        const wchar_t* name;
        const wchar_t* answer;
        LONG result;
        SHORT value;
    } cases[] = {
        {L"x", L"12", 0, 12},
        {L"x", L"twelve", 3, 4},
        {L"missing", L"12", 3, 4},
    };
    for (const auto& c : cases) {
        LONG result = -1;
        SHORT value = 0;
        pages.clear();
        ui.onNotify = nullptr;
        AddMethod(1, [&](CLambdaMethod& self) {
            auto* x = new CInt16Parameter(self.GetLocalVariables(), 0, L"x");
            self.GetLocalVariables()->Add(x, 0);
            x->SetValue(4);
            result = self.Library().GetLocalVarValue(L"Enter x", nullptr, c.name);
            value = x->GetValue();
        });
        const size_t before = ui.Of(PAGE).size();
        Start(1);
        const std::wstring page = AnswerPage(before + 1, L"<Response clicked='ok'><Value tag='0' value='" +
                                                             std::wstring(c.answer) + L"'/></Response>");
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(result, c.result) << c.name << c.answer;
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(PageAttribute(page, L"//FdtStaticTextControl", L"label"), L"Enter x");
        const bool declared = std::wstring(c.name) == L"x";
        EXPECT_EQ(PageCount(page, L"//FdtNumericControl"), declared ? 1 : 0);
        EXPECT_EQ(PageAttribute(page, L"/MethodPage/Response/Value", L"tag"), L"0");
        EXPECT_EQ(PageAttribute(page, L"/MethodPage/Response/Value", L"value"), declared ? L"4" : L"");
        if (declared) {
            EXPECT_EQ(PageAttribute(page, L"//FdtNumericControl", L"controlId"), L"3");
            EXPECT_EQ(PageAttribute(page, L"//FdtNumericControl", L"label"), L"x");
            EXPECT_EQ(PageAttribute(page, L"/MethodPage/ControlData", L"modified"), L"0");
        }
    }
    EXPECT_EQ(Logged(L"Local variable missing does not exist").size(), 1u);
}

TEST_F(DialogBuiltIns, GetDictionaryStringFillsTheBufferByteWise) {
    texts.AddText(L"KNOWN", L"Hi\u00e9");
    CLambdaMethod* method = AddMethod(1, nullptr);
    const struct {
        const wchar_t* key;
        LONG length;
        bool known;
        std::vector<char> bytes;
    } cases[] = {
        {L"KNOWN", 6, true, {'H', 'i', '\xe9', 0, 0, 0}},
        {L"KNOWN", 3, true, {'H', 'i', '\xe9'}},
        {L"ABC", 4, false, {'#', '#', 'A', 'B'}},
        {L"ABC", 0, false, {}},
    };
    for (const auto& c : cases) {
        std::vector<char> buffer(c.bytes.size() + 1, 'z');
        EXPECT_EQ(method->Library().GetDictionaryString(c.key, buffer.data(), c.length), c.known);
        EXPECT_EQ(std::vector<char>(buffer.begin(), buffer.end() - 1), c.bytes) << c.key << c.length;
        EXPECT_EQ(buffer.back(), 'z');
    }
}

TEST_F(DialogBuiltIns, AssignmentsTruncateToTheParameterType) {
    auto* u8 = new CUInt8Parameter(&online, 1, L"u8");
    online.Add(u8, 1);
    auto* i16 = new CInt16Parameter(&online, 2, L"i16");
    online.Add(i16, 2);
    auto* f = new CFloatParameter(&online, 3, L"f");
    online.Add(f, 3);
    auto* date = new CDateParameter(&online, 4, L"date");
    online.Add(date, 4);
    CLambdaMethod* method = AddMethod(1, nullptr);
    CBuiltInLibraryBase& library = method->Library();
    library.SetParameterStore(&online);
    EXPECT_EQ(library.AssignFloat(1, 2.9f), 1);
    EXPECT_EQ(u8->GetValueWrapper()->GetUChar(), 2);
    EXPECT_EQ(library.AssignFloat(2, -1.5f), 1);
    EXPECT_EQ(i16->GetValue(), -1);
    EXPECT_EQ(library.AssignInteger(2, 70000), 1);
    EXPECT_EQ(i16->GetValue(), static_cast<SHORT>(70000));
    EXPECT_EQ(library.AssignFloat(3, 1.25f), 1);
    EXPECT_EQ(f->GetValue(), 1.25f);
    const std::vector<BYTE> dateBytes = date->GetValueWrapper()->CopyBytes();
    EXPECT_EQ(library.AssignInteger(4, 5), 1);
    EXPECT_EQ(date->GetValueWrapper()->CopyBytes(), dateBytes);
    EXPECT_EQ(library.AssignInteger(99, 5), 0);
}

TEST_F(DialogBuiltIns, GetDevVarValueEditsTheParameterOfTheRun) {
    auto* value = new CUInt8Parameter(&online, 10, L"p10");
    online.Add(value, 10);
    const VariableIds ids{10};
    const struct {
        const wchar_t* answer;
        LONG result;
        BYTE value;
    } cases[] = {{L"<Response clicked='ok'><Value tag='10' value='12'/></Response>", 0, 12},
                 {L"<Response clicked='ok'><Value tag='10' value='300'/></Response>", 3, 4},
                 {L"<Response clicked='ok'/>", -1, 4}};
    for (const auto& c : cases) {
        value->GetValueWrapper()->SetUChar(4);
        LONG result = -1;
        AddMethod(
            1, [&](CLambdaMethod& self) { result = self.Library().GetDevVarValue(L"Set %{0}", &ids, 10); });
        const size_t before = ui.Of(PAGE).size();
        Start(1);
        const std::wstring page = AnswerPage(before + 1, c.answer);
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(result, c.result) << c.answer;
        EXPECT_EQ(value->GetValueWrapper()->GetUChar(), c.value);
        EXPECT_EQ(PageAttribute(page, L"//FdtNumericControl", L"controlId"), L"3");
        EXPECT_EQ(PageAttribute(page, L"//FdtNumericControl", L"tag"), L"10");
        EXPECT_EQ(PageAttribute(page, L"//FdtNumericControl", L"label"), L"Set 4");
        EXPECT_EQ(PageAttribute(page, L"//FdtButtonControl[@tag='ok']", L"controlId"), L"4");
        EXPECT_EQ(PageAttribute(page, L"//FdtButtonControl[@tag='cancel']", L"controlId"), L"5");
        EXPECT_EQ(PageAttribute(page, L"/MethodPage/ControlData", L"parameterID"), L"10");
        EXPECT_EQ(PageAttribute(page, L"/MethodPage/ControlData", L"modified"), L"0");
        EXPECT_EQ(PageAttribute(page, L"/MethodPage/ControlData", L"label"), L"Set %{0}");
        EXPECT_EQ(PageAttribute(page, L"/MethodPage/Response/Value", L"tag"), L"10");
        EXPECT_EQ(PageAttribute(page, L"/MethodPage/Response/Value", L"value"), L"4");
    }
}

TEST_F(DialogBuiltIns, GetDevVarValueOfAnUnknownParameterPostsNothing) {
    bool failed = false;
    AddMethod(1, [&failed](CLambdaMethod& self) {
        try {
            self.Library().GetDevVarValue(L"Set", nullptr, 77);
        } catch (const std::exception&) {
            failed = true;
        }
    });
    Start(1);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(failed);
    EXPECT_TRUE(ui.Of(PAGE).empty());
}
