// A process value drawn as a bar graph: green level lines over a dim scale on black, the value and
// unit below. No factory of the system builds it; the superclassed static is the control's window.
#pragma once

#include "userinterface/fdtcontrolbase.h"

#include "platform/ui/GdiWrappers.h"
#include "platform/win32/WindowImpl.h"

#include <string>

class CFdtBarControl : public CWindowImpl<CFdtBarControl, CWindow, CControlWinTraits>,
                       public CDoubleBufferImpl<CFdtBarControl>,
                       public CFdtControlBase {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"Static")

    BEGIN_MSG_MAP(CFdtBarControl)
    CHAIN_MSG_MAP(CDoubleBufferImpl<CFdtBarControl>)
    END_MSG_MAP()

    static constexpr SIZE kSize{150, 150};
    static constexpr COLORREF kScaleColor = RGB(0, 125, 0);
    static constexpr COLORREF kLevelColor = RGB(0, 255, 0);
    static constexpr wchar_t kOutOfRangeText[] = L"Process value is out of range.";

    CFdtBarControl(int controlId, IApplicationView* parentView, IUIController* controller);
    ~CFdtBarControl() override;

    void CreateControl() override;
    void DestroyControl() override;
    void SetLabel(const std::wstring&) override {}
    std::wstring GetControlType() override { return L"FdtBarControl"; }
    // Maximum, minimum (a whole number) and value as present; a value that is no number stands at
    // the minimum. An attribute that does not convert ends the update silently.
    void SetControlData(IXMLDOMNode* node) override;
    void UpdateEnabledState() override {}

    SIZE GetSize() override { return GetItemSize({m_hWnd}); }
    POINT GetPosition() override { return GetItemPosition({m_hWnd}); }
    void MoveTo(int x, int y) override { MoveItemTo({m_hWnd}, x, y); }

    // The value rounded to two decimals, as shown.
    std::wstring GetValueText() const { return m_valueText; }

    void DoPaint(CDCHandle dc);
    // The bar in the rectangle, with the text centred below it.
    void DrawBar(CDCHandle dc, const RECT& rect, const std::wstring& text) const;

private:
    double m_maximum = 100.0;
    long m_minimum = 0;
    double m_value = 0;
    std::wstring m_valueText = L"0";
    std::wstring m_unit;
};
