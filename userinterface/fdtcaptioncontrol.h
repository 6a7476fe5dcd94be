// A bold heading followed by an etched line to the right edge, separating groups of controls.
#pragma once

#include "userinterface/fdtstatictextcontrol.h"

// The etched line: a shadow line with a highlight line below it, across the middle of the window.
class CSeparator : public CWindowImpl<CSeparator, CWindow, CControlWinTraits> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, WC_STATICW)
    BEGIN_MSG_MAP(CSeparator)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINT, OnPrint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrint)
    END_MSG_MAP()

    CSeparator() = default;
    ~CSeparator() override {
        if (IsWindow())
            DestroyWindow();
    }
    CSeparator(const CSeparator&) = delete;
    CSeparator& operator=(const CSeparator&) = delete;

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPrint(UINT, WPARAM wParam, LPARAM, BOOL&);
    void Draw(HDC dc);
};

class CFdtCaptionControl : public CFdtTextOnlyControl<CFdtCaptionControl> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, WC_STATICW)

    static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SS_ENDELLIPSIS;
    static constexpr LONG kFontWeight = 700;

    CFdtCaptionControl(int controlId, IApplicationView* parentView, IUIController* controller);

    std::wstring GetControlType() override { return L"FdtCaptionControl"; }
    HWND GetSeparatorWindow() const { return m_separator.m_hWnd; }

    // The separator starts one space after the text and runs to the right edge, so it is rebuilt
    // whenever the text or the place changes.
    void OnTextOrPlaceChanged();

private:
    CSeparator m_separator;
};
