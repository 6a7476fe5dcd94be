// A process value shown read-only as a progress bar with its title, value, minimum and maximum as
// texts, and a state icon that turns invalid when the value leaves its range. It fires no events.
// The progress bar is the control's own window.
#pragma once

#include "userinterface/fdtcontrolbase.h"

#include "platform/ui/GdiWrappers.h"
#include "platform/ui/Progress.h"
#include "platform/win32/WindowImpl.h"

#include <string>
#include <vector>

class CFdtFloatBarControl : public CWindowImpl<CFdtFloatBarControl, CProgressBarCtrl, CControlWinTraits>,
                            public CFdtControlBase {
public:
    DECLARE_WND_SUPERCLASS(nullptr, PROGRESS_CLASSW)

    BEGIN_MSG_MAP(CFdtFloatBarControl)
    END_MSG_MAP()

    static constexpr wchar_t kOutOfRangeKey[] = L"FdtFloatBarControl_Value_Out_Of_Range";

    CFdtFloatBarControl(int controlId, IApplicationView* parentView, IUIController* controller,
                        bool iconToolTips);
    ~CFdtFloatBarControl() override;

    // Before CreateControl: an upright bar with the scale beside it, instead of a horizontal bar
    // under title and value.
    void SetVertical(bool vertical) { m_vertical = vertical; }
    bool IsVertical() const { return m_vertical; }

    void CreateControl() override;
    void DestroyControl() override;
    // Kept for the title when the windows do not exist yet.
    void SetLabel(const std::wstring& text) override;
    std::wstring GetControlType() override { return L"FdtFloatBarControl"; }
    // An attribute that does not convert ends the update silently, keeping what was applied.
    // A missing value, minimum or maximum keeps the text given before.
    void SetControlData(IXMLDOMNode* node) override;
    // The bar and its texts are never disabled.
    void UpdateEnabledState() override {}

    SIZE GetSize() override { return GetItemSize(ItemWindows()); }
    POINT GetPosition() override { return GetItemPosition(ItemWindows()); }
    void MoveTo(int x, int y) override { MoveItemTo(ItemWindows(), x, y); }

    // All three texts are numbers and minimum <= value <= maximum.
    bool IsInRange() const;
    void ShowControl(bool visible);

    HWND GetTitleWindow() const { return m_title; }
    HWND GetIconWindow() const { return m_icon; }
    HWND GetValueWindow() const { return m_value; }
    HWND GetMinimumWindow() const { return m_minimum; }
    HWND GetMaximumWindow() const { return m_maximum; }

private:
    void UpdateBarPosition();
    void UpdateState();
    std::vector<HWND> ItemWindows() const { return {m_icon, m_title, m_value, m_hWnd, m_minimum, m_maximum}; }

    HWND m_title = nullptr;
    HWND m_icon = nullptr;
    HWND m_value = nullptr;
    HWND m_minimum = nullptr;
    HWND m_maximum = nullptr;
    std::wstring m_label;
    CFont m_boldFont;
    int m_gap = 5;
    std::wstring m_minimumText;
    std::wstring m_maximumText;
    std::wstring m_valueText;
    bool m_vertical = false;
};
