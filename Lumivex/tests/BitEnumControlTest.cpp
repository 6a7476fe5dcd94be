// The about deliverable's bit-enumeration control, built through its own factory, and the command
// event of the older button control.
#include "Lumivex/commandevent.h"
#include "Lumivex/fdtbitenumcontrol.h"
#include "Lumivex/lumivexcontrolfactory.h"

#include "userinterface/editmodelbase.h"
#include "userinterface/globalutilities.h"
#include "userinterface/testsupport/framedoubles.h"
#include "userinterface/uicontroller.h"

#include "common/UserInterfaceIds.h"
#include "platform/com/Apartment.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kElement[] = L"<FdtBitEnumControl tag='77' label='Alarms'>"
                               L"<Bit label='Low' value='0'/><Bit label='High' value='2'/>"
                               L"<Bit label='Top' value='30'/></FdtBitEnumControl>";

class BitEnumControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        container = std::make_unique<ui::CTestContainer>(SIZE{500, 300});
        view = std::make_unique<uitest::CRecordingView>(log, 5, container->Window());
        ::ShowWindow(view->GetWindow(), SW_SHOW);
        ::MoveWindow(view->GetWindow(), 0, 0, 500, 300, TRUE);
        editModel.editingAllowed = true;
        editModel.onEvent = [this](CUIEventBase* event) {
            events.push_back(event->GetKind());
            if (auto* set = dynamic_cast<CBitEnumSetEvent*>(event)) {
                masks.push_back(set->GetBitMask());
                if (!reply.empty())
                    event->SetReplyText(reply);
            }
            if (auto* get = dynamic_cast<CBitEnumGetEvent*>(event); get && answer) {
                get->SetValue(answerValue);
                get->SetFlag1(answerEditable);
                get->SetFlag2(answerInconsistent);
                get->SetAnswered();
            }
            return true;
        };
        controller.SetEditModel(&editModel);
        CLumivexControlFactory::Install();
    }
    void TearDown() override {
        control.reset();
        view.reset();
        container.reset();
        CoUninitialize();
    }

    std::unique_ptr<IFdtControl> Build(const wchar_t* xml) {
        CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(xml);
        CComPtr<IXMLDOMElement> root;
        document->get_documentElement(&root);
        return CFdtControlFactory::GetInstance().CreateControl(root, view.get(), &controller);
    }
    CFdtBitEnumControl* BitEnum() { return dynamic_cast<CFdtBitEnumControl*>(control.get()); }
    bool Ticked(size_t box) {
        return ::SendMessageW(BitEnum()->GetCheckBoxWindow(box), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    bool Enabled(size_t box) { return ::IsWindowEnabled(BitEnum()->GetCheckBoxWindow(box)) != FALSE; }
    void ApplyControlData(const wchar_t* xml) {
        CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(xml);
        CComPtr<IXMLDOMElement> root;
        document->get_documentElement(&root);
        control->SetControlData(root);
    }

    uitest::CallLog log;
    std::unique_ptr<ui::CTestContainer> container;
    std::unique_ptr<uitest::CRecordingView> view;
    CUIController controller;
    uitest::CEditModelDouble editModel{log, &controller};
    std::unique_ptr<IFdtControl> control;
    std::vector<int> events;
    std::vector<std::uint32_t> masks;
    std::wstring reply;
    bool answer = true;
    int answerValue = 0;
    bool answerEditable = true;
    bool answerInconsistent = false;
};

} // namespace

TEST_F(BitEnumControlTest, OwnFactoryBuildsItBesideTheStandardControls) {
    control = Build(kElement);
    ASSERT_NE(nullptr, BitEnum());
    EXPECT_EQ(L"FdtBitEnumControl", control->GetControlType());
    EXPECT_EQ(L"77", control->GetTag());
    const int x = kDefaultLabelWidth + CFdtBitEnumControl::kRowGap + CFdtBitEnumControl::kIconSize;
    for (size_t box = 0; box < 3; ++box) {
        HWND window = BitEnum()->GetCheckBoxWindow(box);
        ASSERT_NE(nullptr, window);
        RECT r{};
        ::GetWindowRect(window, &r);
        POINT at{r.left, r.top};
        ::ScreenToClient(view->GetWindow(), &at);
        EXPECT_EQ(x, at.x);
        EXPECT_EQ(static_cast<int>(box) * 26, at.y);
        EXPECT_EQ(CFdtBitEnumControl::kCheckBoxWidth, r.right - r.left);
    }
    // The standard element is still the standard control's.
    auto standard = Build(L"<FdtBitEnumeratedControl tag='78'><BitEnumerator label='A' value='1'/>"
                          L"</FdtBitEnumeratedControl>");
    ASSERT_NE(nullptr, standard);
    EXPECT_EQ(L"FdtBitEnumeratedControl", standard->GetControlType());
    // A bit the mask cannot hold, or no bit number at all, builds nothing.
    for (const wchar_t* bad : {L"<FdtBitEnumControl><Bit label='X' value='31'/></FdtBitEnumControl>",
                               L"<FdtBitEnumControl><Bit label='X' value='-1'/></FdtBitEnumControl>",
                               L"<FdtBitEnumControl><Bit label='X' value='x'/></FdtBitEnumControl>"})
        EXPECT_ANY_THROW(Build(bad)) << bad;
}

TEST_F(BitEnumControlTest, SetBitFiresOnlyWhenTheMaskChanges) {
    control = Build(kElement);
    ASSERT_NE(nullptr, BitEnum());
    container->Robot().Click(BitEnum()->GetCheckBoxWindow(1));
    container->PumpUntilIdle();
    BitEnum()->SetBit(2, true);  // already set
    BitEnum()->SetBit(0, false); // already clear
    BitEnum()->SetBit(30, true);
    BitEnum()->SetBit(2, false);
    EXPECT_EQ((std::vector<std::uint32_t>{4, 0x40000004, 0x40000000}), masks);
    EXPECT_EQ(0x40000000, BitEnum()->GetValue());
    // Applying ControlData fires nothing; a refusal is the control's semantic error.
    masks.clear();
    ApplyControlData(L"<ControlData value='5'/>");
    EXPECT_TRUE(masks.empty());
    EXPECT_TRUE(Ticked(0));
    EXPECT_TRUE(Ticked(1));
    EXPECT_FALSE(Ticked(2));
    reply = L"refused";
    BitEnum()->SetBit(30, true);
    EXPECT_EQ(CONTROL_STATE_INVALID, control->GetControlState());
}

TEST_F(BitEnumControlTest, ControlDataOutsideTheMaskKeepsTheValue) {
    control = Build(kElement);
    ASSERT_NE(nullptr, BitEnum());
    ApplyControlData(L"<ControlData value='4'/>");
    for (const wchar_t* bad : {L"<ControlData value='2147483648'/>", L"<ControlData value='-1'/>",
                               L"<ControlData value='many'/>"}) {
        EXPECT_ANY_THROW(ApplyControlData(bad)) << bad;
        EXPECT_EQ(4, BitEnum()->GetValue()) << bad;
    }
    ApplyControlData(L"<ControlData value='1' available='0'/>");
    EXPECT_EQ(0, BitEnum()->GetValue());
    EXPECT_EQ(CONTROL_STATE_NOT_AVAILABLE, control->GetControlState());
}

TEST_F(BitEnumControlTest, RefreshTakesTheAnswerOrClearsAndDisables) {
    control = Build(kElement);
    ASSERT_NE(nullptr, BitEnum());
    answerValue = 0x40000001;
    BitEnum()->Refresh();
    EXPECT_EQ((std::vector<int>{kBitEnumGetEvent}), events);
    EXPECT_TRUE(Ticked(0));
    EXPECT_FALSE(Ticked(1));
    EXPECT_TRUE(Ticked(2));
    EXPECT_TRUE(Enabled(0));
    EXPECT_FALSE(BitEnum()->IsInconsistent());

    answerEditable = false;
    answerInconsistent = true;
    answerValue = 4;
    BitEnum()->Refresh();
    EXPECT_FALSE(Enabled(1));
    EXPECT_TRUE(BitEnum()->IsInconsistent());
    EXPECT_EQ(4, BitEnum()->GetInconsistentValue());

    answer = false;
    BitEnum()->Refresh();
    EXPECT_EQ(0, BitEnum()->GetValue());
    for (size_t box = 0; box < 3; ++box) {
        EXPECT_FALSE(Ticked(box)) << box;
        EXPECT_FALSE(Enabled(box)) << box;
    }
    // The refresh itself fired no set event.
    EXPECT_TRUE(masks.empty());
}

namespace {

class CViewActivatedRecorder : public CEditModelBase {
public:
    bool OnViewActivatedEvent(CViewActivatedEvent* event) override {
        views.push_back(event->GetViewId());
        event->SetReplyText(L"seen");
        return true;
    }
    std::vector<int> views;
};

} // namespace

TEST(CommandEvent, DispatchesAsViewActivatedWithItsFirstInteger) {
    CCommandEventImpl event(kActionEvent, 1000, 7, L"text");
    EXPECT_EQ(kActionEvent, event.GetKind());
    EXPECT_EQ(1, event.GetFlag());
    event.SetFlag(0);
    EXPECT_EQ(0, event.GetFlag());
    EXPECT_EQ(7, event.GetSecond());
    EXPECT_EQ(L"text", event.GetText());
    CViewActivatedRecorder recorder;
    EXPECT_TRUE(event.Dispatch(&recorder));
    EXPECT_EQ(std::vector<int>{1000}, recorder.views);
    EXPECT_EQ(L"seen", event.GetReplyText());
    EXPECT_FALSE(event.Dispatch(nullptr));
}
