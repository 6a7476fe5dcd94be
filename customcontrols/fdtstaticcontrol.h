// A heading bar of a parameterisation view: a strip 400 x 20 pixels in a green gradient with its
// label in bold. It shows no state and takes no data; the static window is the control's own.
#pragma once

#include "customcontrols/gradientstatic.h"

#include "userinterface/fdtcontrolbase.h"

#include "platform/win32/WindowImpl.h"

#include <string>

class CFdtStaticControl : public CWindowImpl<CFdtStaticControl, CWindow, CControlWinTraits>,
                          public CFdtControlBase {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"Static")

    BEGIN_MSG_MAP(CFdtStaticControl)
    END_MSG_MAP()

    static constexpr SIZE kSize{400, 20};
    static constexpr COLORREF kStartColor = RGB(32, 151, 64);
    static constexpr COLORREF kEndColor = RGB(140, 200, 90);

    CFdtStaticControl(int controlId, IApplicationView* parentView, IUIController* controller);
    ~CFdtStaticControl() override;

    void CreateControl() override;
    void DestroyControl() override;
    void SetLabel(const std::wstring& text) override;
    std::wstring GetControlType() override { return L"FdtStaticControl"; }
    // Editing allowed or not; the enabled flag plays no part.
    void UpdateEnabledState() override;

    SIZE GetSize() override { return GetItemSize({m_hWnd}); }
    POINT GetPosition() override { return GetItemPosition({m_hWnd}); }
    void MoveTo(int x, int y) override { MoveItemTo({m_hWnd}, x, y); }

private:
    CGradientStaticT<CWindow> m_painter;
};
