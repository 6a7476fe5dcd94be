// The DTM's own user interfaces hosted by the frame in frame windows and worked through the robot,
// against the simulated transmitter over loopback HART-IP.
#include "frame/services/UserInterfaceRobot.h"
#include "frame/tests/EndToEnd.h"

#include "platform/base/Text.h"
#include "platform/ui/Snapshot.h"
#include "platform/win32/Window.h"

namespace endtoend {
namespace {

class EndToEndUserInterface : public EndToEnd {
protected:
    // The function's user interface in its frame window; skips when the DTM names no server for it.
    std::wstring Host(Dtm& dtm, const wchar_t* functionId) {
        std::wstring invokeId;
        const auto failure =
            Frame().OpenUserInterface(dtm.tag, FunctionCallOf(functionId), nullptr, &invokeId);
        EXPECT_EQ(failure, std::nullopt) << *failure;
        if (!failure && !Frame().UserInterfaceWindow(invokeId)) {
            CloseUserInterface(invokeId);
            return {};
        }
        return invokeId;
    }
    frameservices::CUserInterfaceRobot Robot(const std::wstring& invokeId) {
        frameservices::CUserInterfaceRobot::Settings settings;
        settings.timeout = kWait;
        // The parent channel is busy while its record grows.
        settings.busy = [this, seen = std::size_t(0)]() mutable {
            const std::size_t now = m_parent ? m_parent->Records().size() : 0;
            return std::exchange(seen, now) != now;
        };
        return frameservices::CUserInterfaceRobot(Frame().UserInterfaceWindow(invokeId), settings);
    }
};

TEST_P(EndToEndUserInterface, TheAboutPageShowsTheDtmsVersionAndItsCloseClosesIt) {
    const Residue before = Held();
    {
        Dtm dtm = Create(L"PT-301");
        ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
        if (IsSkipped())
            return;
        const std::wstring id = Host(dtm, L"10");
        if (id.empty())
            GTEST_SKIP() << "no server of the about page is registered";
        const HWND window = Frame().UserInterfaceWindow(id);
        auto robot = Robot(id);
        EXPECT_EQ(robot.WaitFor(L"1.0.0.0"), std::nullopt);
        EXPECT_EQ(robot.WaitFor(L"KorvanePyrel1"), std::nullopt);
        // Its close button asks the frame to close it.
        EXPECT_EQ(robot.Click(L"203"), std::nullopt);
        EXPECT_TRUE(PumpUntil([&] { return !Frame().IsUserInterfaceOpen(id); }));
        EXPECT_FALSE(IsWindow(window));
        ASSERT_NO_FATAL_FAILURE(Release(dtm));
    }
    EXPECT_LE(HeldOnceSettled(before).windows, before.windows);
}

TEST_P(EndToEndUserInterface, TheOnlineUserInterfaceShowsTheTransmittersValuesUntilTheDtmGoes) {
    const Residue before = Held();
    {
        Dtm dtm = Create(L"PT-302");
        ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
        if (IsSkipped())
            return;
        ASSERT_TRUE(Connect(dtm));
        const std::wstring id = Host(dtm, L"3");
        if (id.empty())
            GTEST_SKIP() << "no server of the online user interface is registered";
        const HWND window = Frame().UserInterfaceWindow(id);
        auto robot = Robot(id);
        // Its menu tree comes with the upload.
        EXPECT_TRUE(robot.Settle());
        EXPECT_EQ(robot.Select(L"process variables root menu"), std::nullopt);
        // The simulated transmitter's pressure, as the view shows it.
        EXPECT_EQ(robot.WaitFor(L"101.3250"), std::nullopt) << text::ToUtf8(ui::DumpWindowTree(window));
        // The frame's release of the DTM takes its user interface with it first.
        Frame().CloseUserInterfaces(dtm.tag);
        EXPECT_FALSE(Frame().IsUserInterfaceOpen(id));
        EXPECT_FALSE(IsWindow(window));
        ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
        ASSERT_NO_FATAL_FAILURE(Release(dtm));
    }
    EXPECT_LE(HeldOnceSettled(before).windows, before.windows);
}

INSTANTIATE_TEST_SUITE_P(Fdt, EndToEndUserInterface, ::testing::Values("1.2", "1.2.1"), [](const auto& info) {
    return std::string(info.param) == "1.2" ? "Fdt12" : "Fdt121";
});

} // namespace
} // namespace endtoend
