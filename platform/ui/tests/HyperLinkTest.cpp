#include "platform/ui/Controls.h"
#include "platform/ui/HyperLink.h"
#include "platform/ui/Input.h"
#include "platform/ui/OpenAddress.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/tests/RecordingParent.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A static 202 in a top-level window, made a link to an address.
class HyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        HWND label = CreateWindowExW(0, L"Static", L"Visit us", WS_CHILD | WS_VISIBLE, 10, 10, 120, 16,
                                     m_parent, reinterpret_cast<HMENU>(202), nullptr, nullptr);
        ASSERT_TRUE(m_link.SubclassWindow(label));
        m_link.SetHyperLink(L"https://www.example.com/");
        m_link.SetHyperLinkExtendedStyle(HLINK_NOTOOLTIP);
        ui::ClearOpenAddressRequests();
    }

    // The windows go before the objects that run them.
    void TearDown() override { m_parent.DestroyWindow(); }

    void Click() {
        m_robot.ClickAt(m_link, POINT{5, 5});
        ASSERT_TRUE(m_robot.PumpUntilIdle());
    }
    bool ShowsColour(COLORREF colour) {
        HBITMAP bitmap = ui::RenderWindow(m_link);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        bool found = false;
        for (int x = 0; x < 120 && !found; ++x)
            for (int y = 0; y < 16 && !found; ++y)
                found = GetPixel(dc, x, y) == colour;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        return found;
    }

    CRecordingParent m_parent{SIZE{300, 100}};
    CHyperLink m_link;
    ui::CRobot m_robot;
};

TEST_F(HyperLinkTest, ClickAsksToOpenTheAddressAndOpensNothing) {
    std::wstring debugOutput;
    win32::SetDebugOutputSinkForTest([&](std::wstring_view text) { debugOutput += text; });
    EXPECT_EQ(m_link.GetLabel(), L"Visit us");
    EXPECT_TRUE(ShowsColour(m_link.m_clrLink));
    Click();
    EXPECT_EQ(ui::OpenAddressRequests(), std::vector<std::wstring>{L"https://www.example.com/"});
    EXPECT_NE(debugOutput.find(L"https://www.example.com/"), std::wstring::npos);
    EXPECT_TRUE(m_link.IsVisited());
    EXPECT_TRUE(ShowsColour(m_link.m_clrVisited));

    m_robot.Press(m_link, VK_RETURN);
    ASSERT_TRUE(m_robot.PumpUntilIdle());
    EXPECT_EQ(ui::OpenAddressRequests().size(), 2u) << "Return follows the focused link";

    m_link.EnableWindow(FALSE);
    Click();
    EXPECT_EQ(ui::OpenAddressRequests().size(), 2u) << "a disabled link is not followed";
    EXPECT_FALSE(ShowsColour(m_link.m_clrVisited));
    win32::SetDebugOutputSinkForTest({});
}

TEST_F(HyperLinkTest, ButtonStylesTellTheParentInstead) {
    m_link.SetHyperLinkExtendedStyle(HLINK_COMMANDBUTTON, HLINK_COMMANDBUTTON);
    Click();
    m_link.SetHyperLinkExtendedStyle(HLINK_NOTIFYBUTTON);
    Click();
    EXPECT_EQ(m_parent.lines, (std::vector<std::wstring>{L"command 202 0", L"notify 202 -2"}));
    EXPECT_TRUE(ui::OpenAddressRequests().empty());
}

} // namespace
