// Device methods and the observed values through the hosted online user interfaces, against the
// simulated transmitter.
#include "frame/tests/EndToEndUserInterface.h"
#include "userinterface/testsupport/windowtree.h"

#include "platform/base/Text.h"
#include "platform/ui/Snapshot.h"
#include "platform/win32/Time.h"

#include <pugixml.hpp>

#include <array>

namespace endtoend {
namespace {

constexpr LONG kCalibration = 1005006;
constexpr wchar_t kZeroTrim[] = L"zero trim"; // the method's button in the view

class EndToEndUserInterfaceMethod : public EndToEndUserInterface {
protected:
    // The label of the online view's tree item, as the DTM's online layout gives it.
    static std::wstring LabelOf(Dtm& dtm, LONG viewId) {
        CComPtr<IParameterAccess> access = dtm.As<IParameterAccess>();
        const std::wstring layout = Text([&](BSTR* out) {
            return access->GetLayoutDescription(CComBSTR(L"Sorrelin.KorvanePyrel1Ctrl"), 2, out);
        });
        pugi::xml_document document;
        document.load_string(text::ToUtf8(layout).c_str());
        const std::string query = "//Entry[@assignedApplicationViewId='" + std::to_string(viewId) + "']";
        return text::FromUtf8(document.select_node(query.c_str()).node().attribute("label").value());
    }
    // Connected, the online user interface hosted, the zero trim clicked in the calibration view and
    // its first page shown.
    void StartZeroTrim(Dtm& dtm, std::wstring& id) {
        ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
        if (IsSkipped())
            return;
        ASSERT_TRUE(Connect(dtm));
        id = Host(dtm, L"3");
        if (id.empty())
            GTEST_SKIP() << "no server of the online user interface is registered";
        auto robot = Robot(id);
        EXPECT_TRUE(robot.Settle());
        const auto selected = robot.Select(LabelOf(dtm, kCalibration));
        ASSERT_EQ(selected, std::nullopt) << *selected;
        const HWND window = Frame().UserInterfaceWindow(id);
        const auto clicked = robot.Click(kZeroTrim);
        ASSERT_EQ(clicked, std::nullopt) << *clicked << text::ToUtf8(ui::DumpWindowTree(window));
        ASSERT_TRUE(PumpUntil([&] { return uitest::WithText(window, L"OK") != nullptr; }))
            << text::ToUtf8(ui::DumpWindowTree(window));
    }
    // Answers each page of the running method with its forward button until the view's tree, hidden
    // while the method runs, is back; a page that waits (a delay) has none until it ends.
    static void AnswerPages(frameservices::CUserInterfaceRobot& robot, HWND window) {
        static const std::array<const wchar_t*, 4> forward = {L"OK", L"Next", L"Yes", L"Finish"};
        const auto shownForward = [&]() -> const wchar_t* {
            for (const wchar_t* text : forward)
                if (const HWND button = uitest::WithText(window, text); button && IsWindowEnabled(button))
                    return text;
            return nullptr;
        };
        for (int page = 0; page < 20; ++page) {
            ASSERT_TRUE(PumpUntil([&] { return uitest::TreeOf(window) || shownForward(); }))
                << text::ToUtf8(ui::DumpWindowTree(window));
            if (uitest::TreeOf(window))
                return;
            const auto clicked = robot.Click(shownForward());
            ASSERT_EQ(clicked, std::nullopt) << *clicked;
        }
        ADD_FAILURE() << "the method asked more than 20 pages";
    }
};

TEST_P(EndToEndUserInterfaceMethod, AMethodsPagesAnsweredByTheirButtonsRunItOnTheTransmitter) {
    const Residue before = Held();
    {
        Dtm dtm = Create(L"PT-311");
        const int zeroTrims = Transmitter().Requests(43);
        std::wstring id;
        ASSERT_NO_FATAL_FAILURE(StartZeroTrim(dtm, id));
        if (IsSkipped())
            return;
        const HWND window = Frame().UserInterfaceWindow(id);
        auto robot = Robot(id);
        ASSERT_NO_FATAL_FAILURE(AnswerPages(robot, window));
        EXPECT_GT(Transmitter().Requests(43), zeroTrims) << "the method's zero trim reached the device";
        EXPECT_TRUE(CloseUserInterface(id));
        EXPECT_FALSE(IsWindow(window));
        ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
        ASSERT_NO_FATAL_FAILURE(Release(dtm));
    }
    EXPECT_LE(HeldOnceSettled(before).windows, before.windows);
}

// The user interface refuses to go while its method runs: both the frame's close and the DTM's close
// request answer no and the window stays; once the method has ended it closes.
TEST_P(EndToEndUserInterfaceMethod, AUserInterfaceRunningAMethodStaysOpenUntilTheMethodEnds) {
    const Residue before = Held();
    {
        Dtm dtm = Create(L"PT-312");
        std::wstring id;
        ASSERT_NO_FATAL_FAILURE(StartZeroTrim(dtm, id));
        if (IsSkipped())
            return;
        const HWND window = Frame().UserInterfaceWindow(id);
        auto robot = Robot(id);

        EXPECT_FALSE(CloseUserInterface(id));
        VARIANT_BOOL closed = VARIANT_TRUE;
        EXPECT_EQ(dtm.container->CloseActiveXControlRequest(CComBSTR(id.c_str()), &closed), S_OK);
        EXPECT_EQ(closed, VARIANT_FALSE);
        EXPECT_TRUE(Frame().IsUserInterfaceOpen(id));
        EXPECT_TRUE(IsWindowVisible(window));

        ASSERT_NO_FATAL_FAILURE(AnswerPages(robot, window));
        EXPECT_EQ(dtm.container->CloseActiveXControlRequest(CComBSTR(id.c_str()), &closed), S_OK);
        EXPECT_EQ(closed, VARIANT_TRUE);
        EXPECT_FALSE(Frame().IsUserInterfaceOpen(id));
        EXPECT_FALSE(IsWindow(window));
        ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
        ASSERT_NO_FATAL_FAILURE(Release(dtm));
    }
    EXPECT_LE(HeldOnceSettled(before).windows, before.windows);
}

// Releasing the DTM takes a user interface whose method still runs with it.
TEST_P(EndToEndUserInterfaceMethod, ReleasingTheDtmClosesAUserInterfaceWhoseMethodRuns) {
    Dtm dtm = Create(L"PT-313");
    std::wstring id;
    ASSERT_NO_FATAL_FAILURE(StartZeroTrim(dtm, id));
    if (IsSkipped())
        return;
    const HWND window = Frame().UserInterfaceWindow(id);
    Frame().CloseUserInterfaces(dtm.tag);
    EXPECT_FALSE(Frame().IsUserInterfaceOpen(id));
    EXPECT_FALSE(IsWindow(window));
    ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

// The observe user interface's reads are timer messages: the manual clock moves them.
class EndToEndObserveUserInterface : public EndToEndUserInterface {
protected:
    win32::CManualClock m_clock{win32::CManualClock::Scope::TimersOnly};
};

TEST_P(EndToEndObserveUserInterface, EachPeriodOfTheUpdateRateFillsTheListAndTheChartFromTheTransmitter) {
    const Residue before = Held();
    {
        Dtm dtm = Create(L"PT-321");
        ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
        if (IsSkipped())
            return;
        ASSERT_TRUE(Connect(dtm));
        const std::wstring id = Host(dtm, L"4");
        if (id.empty())
            GTEST_SKIP() << "no server of the observe user interface is registered";
        const HWND window = Frame().UserInterfaceWindow(id);
        auto robot = Robot(id);
        EXPECT_TRUE(robot.Settle());
        // Four channels, not one value label on them yet.
        EXPECT_NE(ui::DumpWindowTree(window).find(L"channels=4 yaxes=4 annotations=0"), std::wstring::npos)
            << text::ToUtf8(ui::DumpWindowTree(window));
        m_clock.Advance(5000);
        EXPECT_EQ(robot.WaitFor(L"101.3"), std::nullopt) << text::ToUtf8(ui::DumpWindowTree(window));
        // Each channel's value labelled on the chart.
        EXPECT_EQ(ui::DumpWindowTree(window).find(L"annotations=0"), std::wstring::npos)
            << text::ToUtf8(ui::DumpWindowTree(window));
        Transmitter().SetFloat("pressureValue", 150.5f);
        m_clock.Advance(5000);
        EXPECT_EQ(robot.WaitFor(L"150.5"), std::nullopt) << text::ToUtf8(ui::DumpWindowTree(window));
        EXPECT_TRUE(CloseUserInterface(id));
        EXPECT_FALSE(IsWindow(window));
        ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
        ASSERT_NO_FATAL_FAILURE(Release(dtm));
    }
    EXPECT_LE(HeldOnceSettled(before).windows, before.windows);
}

INSTANTIATE_TEST_SUITE_P(Fdt, EndToEndObserveUserInterface, ::testing::Values("1.2", "1.2.1"),
                         [](const auto& info) {
                             return std::string(info.param) == "1.2" ? "Fdt12" : "Fdt121";
                         });

INSTANTIATE_TEST_SUITE_P(Fdt, EndToEndUserInterfaceMethod, ::testing::Values("1.2", "1.2.1"),
                         [](const auto& info) {
                             return std::string(info.param) == "1.2" ? "Fdt12" : "Fdt121";
                         });

} // namespace
} // namespace endtoend
