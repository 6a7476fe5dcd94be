// The DTM's own user interfaces hosted by the frame in frame windows and worked through the robot,
// against the simulated transmitter over loopback HART-IP.
#include "frame/tests/EndToEndUserInterface.h"
#include "userinterface/testsupport/windowtree.h"

#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Snapshot.h"
#include "platform/win32/Window.h"

namespace endtoend {
namespace {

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

// An offline edit through the hosted offline user interface: typed into the descriptor, Return and
// Apply; the DTM asks the frame to save, and the saved data set holds the text.
TEST_P(EndToEndUserInterface, AnOfflineEditTypedAndAppliedIsSavedByTheFrame) {
    Dtm dtm = Create(L"PT-303");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    // A new data set comes write-protected (hardware and software switch), its descriptor read-only.
    CComPtr<IParameterAccess> access = dtm.As<IParameterAccess>();
    ASSERT_TRUE(access);
    for (const LONG protection : {51, 50})
        EXPECT_EQ(L"", Text([&](BSTR* t) {
                      return access->SetEngineeringValue(1, protection, CComBSTR(L"0"), t);
                  }));
    const std::wstring id = Host(dtm, L"2");
    if (id.empty())
        GTEST_SKIP() << "no server of the offline user interface is registered";
    const HWND window = Frame().UserInterfaceWindow(id);
    auto robot = Robot(id);
    EXPECT_TRUE(robot.Settle());
    ASSERT_EQ(robot.Select(L"offline device root menu"), std::nullopt);
    const HWND descriptor = uitest::EditOf(window, L"descriptor");
    ASSERT_TRUE(descriptor) << text::ToUtf8(ui::DumpWindowTree(window));
    SetFocus(descriptor);
    SendMessageW(descriptor, EM_SETSEL, 0, -1);
    EXPECT_EQ(robot.Type(L"pt 101"), std::nullopt);
    EXPECT_EQ(robot.Key("Return"), std::nullopt);
    const size_t before = dtm.container->Calls().size();
    EXPECT_EQ(robot.Click(L"Apply"), std::nullopt);
    ASSERT_TRUE(WaitForCall(dtm, L"SaveRequest", before)) << text::ToUtf8(ui::DumpWindowTree(window));
    const std::wstring data = Text([&](BSTR* t) {
        return access->GetMenuViewData(CComBSTR(L"Calderis.KorvanePyrel1Ctrl"), 1, 1010019, t);
    });
    EXPECT_NE(std::wstring::npos, data.find(L"PT 101")) << text::ToUtf8(data);
    CloseUserInterface(id);
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

INSTANTIATE_TEST_SUITE_P(Fdt, EndToEndUserInterface, ::testing::Values("1.2", "1.2.1"), [](const auto& info) {
    return std::string(info.param) == "1.2" ? "Fdt12" : "Fdt121";
});

} // namespace
} // namespace endtoend
