#include "userinterface/uievents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records the handlers called and answers m_answer.
class CRecordingCallback : public IUIEventCallback {
public:
    bool OnActionEvent(CActionEvent*) override { return Called("action"); }
    bool OnViewActivatedEvent(CViewActivatedEvent*) override { return Called("view activated"); }
    bool OnViewRequestEvent(CViewRequestEvent*) override { return Called("view request"); }
    bool OnBitEnumSetEvent(CBitEnumSetEvent*) override { return Called("bit enum set"); }
    bool OnComboBoxSetEvent(CComboBoxSetEvent*) override { return Called("combo box set"); }
    bool OnTextDataSetEvent(CTextDataSetEvent* event) override {
        event->SetReplyText(L"refused");
        return Called("text data set");
    }
    bool OnGenericSetEvent(CGenericSetEvent*) override { return Called("generic set"); }
    bool OnOptionSetEvent(COptionSetEvent*) override { return Called("option set"); }

    std::vector<std::string> m_called;
    bool m_answer = true;

private:
    bool Called(const char* name) {
        m_called.push_back(name);
        return m_answer;
    }
};

const CChoice kChoice(L"High", L"2", 7);

} // namespace

TEST(UIEvents, EachDispatchedKindReachesItsHandlerAndItsAnswerComesBack) {
    struct Case {
        std::function<std::unique_ptr<CUIEventBase>()> make;
        int kind;
        std::string handler;
    } cases[] = {
        {[] { return std::make_unique<CActionEventImpl>(100); }, kActionEvent, "action"},
        {[] { return std::make_unique<CViewActivatedEventImpl>(5); }, kViewActivatedEvent, "view activated"},
        {[] { return std::make_unique<CViewRequestEventImpl>(5); }, kViewRequestEvent, "view request"},
        {[] { return std::make_unique<CBitEnumSetEventImpl>(1, 2, L"7", 0x80000001u, true); },
         kBitEnumSetEvent, "bit enum set"},
        {[] { return std::make_unique<CComboBoxSetEventImpl>(1, 2, L"7", kChoice, 3); }, kComboBoxSetEvent,
         "combo box set"},
        {[] { return std::make_unique<CTextDataSetEventImpl>(1, 2, L"7", L"12.5", true); }, kTextDataSetEvent,
         "text data set"},
        {[] { return std::make_unique<CGenericSetEventImpl>(1, 2, L"7", L"2009-03-07", false); },
         kGenericSetEvent, "generic set"},
        {[] { return std::make_unique<COptionSetEventImpl>(1, 2, L"7", kChoice); }, kOptionSetEvent,
         "option set"},
    };
    for (const Case& c : cases) {
        for (bool answer : {true, false}) {
            CRecordingCallback callback;
            callback.m_answer = answer;
            std::unique_ptr<CUIEventBase> event = c.make();
            EXPECT_EQ(c.kind, event->GetKind());
            EXPECT_EQ(answer, event->Dispatch(&callback)) << c.handler;
            EXPECT_EQ(std::vector<std::string>{c.handler}, callback.m_called);
        }
        EXPECT_FALSE(c.make()->Dispatch(nullptr)) << c.handler;
    }
}

TEST(UIEvents, GetEventsReachNoHandler) {
    CChoiceList choices;
    choices.Add(kChoice);
    std::unique_ptr<CUIEventBase> events[] = {
        std::make_unique<CTextDataGetEventImpl>(1, 2, L"7"),
        std::make_unique<CComboBoxGetEventImpl>(1, 2, L"7"),
        std::make_unique<CBitEnumGetEventImpl>(1, 2, L"7"),
        std::make_unique<COptionGetEventImpl>(1, 2, L"7", choices),
    };
    CRecordingCallback callback;
    for (auto& event : events)
        EXPECT_FALSE(event->Dispatch(&callback)) << event->GetKind();
    EXPECT_TRUE(callback.m_called.empty());
}

TEST(UIEvents, TheReplyTravelsBackToTheSender) {
    CTextDataSetEventImpl event(1, 2, L"7", L"12.5", true);
    EXPECT_FALSE(event.HasReplyText());
    EXPECT_EQ(L"", event.GetReplyText());
    CRecordingCallback callback;
    event.Dispatch(&callback);
    EXPECT_TRUE(event.HasReplyText());
    EXPECT_EQ(L"refused", event.GetReplyText());

    // An empty reply is still a reply: the DTM accepted the value with nothing to say.
    CActionEventImpl action(300);
    action.SetReplyText(L"");
    EXPECT_TRUE(action.HasReplyText());
    EXPECT_EQ(L"", action.GetReplyText());
}

TEST(UIEvents, FieldsAsBuilt) {
    CActionEventImpl action(100);
    EXPECT_EQ(100, action.GetActionId());
    EXPECT_EQ(2, action.GetCheckState());
    EXPECT_EQ(L"", action.GetResultData());
    action.SetResultData(L"4711");
    action.SetCheckState(1);
    EXPECT_EQ(L"4711", action.GetResultData());
    EXPECT_EQ(1, action.GetCheckState());
    EXPECT_FALSE(action.HasReplyText()) << "result data is no reply";

    CBitEnumSetEventImpl bits(1, 2, L"7", 0x80000001u, true);
    EXPECT_EQ(1, bits.GetViewId());
    EXPECT_EQ(2, bits.GetControlId());
    EXPECT_EQ(L"7", bits.GetTag());
    EXPECT_EQ(0x80000001u, bits.GetBitMask());
    EXPECT_TRUE(bits.IsBitSet());

    CComboBoxGetEventImpl get(1, 2, L"7");
    EXPECT_TRUE(get.IsFlag1());
    EXPECT_FALSE(get.IsFlag2());
    EXPECT_FALSE(get.IsAnswered());
    EXPECT_FALSE(get.IsChoicesSet());
    CChoiceList choices;
    choices.Add(kChoice);
    get.SetChoices(choices);
    EXPECT_TRUE(get.IsChoicesSet());
    EXPECT_EQ(choices, get.GetChoiceList());
}

TEST(UIEvents, ChoicesComeOutAsCopies) {
    CComboBoxSetEventImpl combo(1, 2, L"7", kChoice, 3);
    CChoice taken = combo.GetChoice();
    taken.SetValue(L"changed");
    EXPECT_EQ(L"2", combo.GetChoice().GetValue());
    EXPECT_EQ(7, combo.GetChoice().GetDatum());
    EXPECT_EQ(3, combo.GetSelectedIndex());

    CChoice source = kChoice;
    COptionSetEventImpl option(1, 2, L"7", source);
    source.SetCaption(L"changed");
    CChoice fromOption = option.GetChoice();
    fromOption.SetCaption(L"changed too");
    EXPECT_EQ(L"High", option.GetChoice().GetCaption());
}
