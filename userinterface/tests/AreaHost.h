// What the area tests share: the shared icons loaded from the framework's resource file, a manual
// clock, and a plain top-level window that reflects its children's notifications and answers the
// toolbar's tooltip requests through the toolbar area, as the host does.
#pragma once

#include "userinterface/itoolbararea.h"
#include "userinterface/sharedicons.h"

#include "platform/ui/Input.h"
#include "platform/ui/Snapshot.h"
#include "platform/win32/Time.h"
#include "platform/win32/WindowImpl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace uitest {

class CAreaParent
    : public CWindowImpl<CAreaParent, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0>> {
public:
    DECLARE_WND_CLASS(L"DtmAreaTestParent")
    BEGIN_MSG_MAP(CAreaParent)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    ~CAreaParent() override {
        if (IsWindow())
            DestroyWindow();
    }

    IToolbarArea* toolbar = nullptr;
    std::vector<std::wstring> toolTips; // what the tooltip was given to show

private:
    LRESULT OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
        handled = info->hdr.code == TTN_GETDISPINFOW && toolbar;
        if (handled && toolbar->GetToolTipText(static_cast<int>(info->hdr.idFrom), info))
            toolTips.emplace_back(info->lpszText ? info->lpszText : L"");
        return 0;
    }
};

class AreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Bare names are looked for on the library path.
        ::setenv("LD_LIBRARY_PATH", std::filesystem::path(DTM_GANTRY_RESOURCES_PATH).parent_path().c_str(),
                 1);
        CSharedIcons::LoadIcons();
        RECT frame{0, 0, width, height};
        parent.Create(nullptr, frame);
    }
    void TearDown() override {
        parent.DestroyWindow();
        CSharedIcons::UnloadIcons();
        ::unsetenv("LD_LIBRARY_PATH");
    }

    void Pump() { robot.PumpUntilIdle(); }

    int width = 400;
    int height = 240;
    win32::CManualClock clock{win32::CManualClock::Scope::TimersOnly};
    CAreaParent parent;
    ui::CRobot robot;
};

} // namespace uitest
