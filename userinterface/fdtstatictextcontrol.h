// A line of text in a view: no input, no state icon. The caption shares its window handling.
#pragma once

#include "userinterface/fdtcontrolbase.h"
#include "userinterface/iapplicationview.h"

#include "platform/ui/Controls.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/win32/WindowImpl.h"

#include <string>

// The window part of the text-only controls: a STATIC child of the view that is the control's own
// window, with a font made from the default GUI font. T supplies the style, the font weight and
// what follows a change of text or position (OnTextOrPlaceChanged).
template <class T>
class CFdtTextOnlyControl : public CWindowImpl<T, CWindow, CControlWinTraits>, public CFdtControlBase {
public:
    BEGIN_MSG_MAP(CFdtTextOnlyControl)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    CFdtTextOnlyControl(int controlId, IApplicationView* parentView, IUIController* controller)
        : CFdtControlBase(controlId, parentView, controller, false) {}
    // The window must not outlive the object that handles its messages.
    ~CFdtTextOnlyControl() override {
        if (m_attached)
            this->UnsubclassWindow(TRUE);
        else if (this->IsWindow())
            this->DestroyWindow();
    }
    CFdtTextOnlyControl(const CFdtTextOnlyControl&) = delete;
    CFdtTextOnlyControl& operator=(const CFdtTextOnlyControl&) = delete;

    void CreateControl() override {
        if (m_attached)
            return;
        RECT rect{0, 0, m_controlWidth, m_controlHeight};
        if (!this->Create(m_parentView->GetWindow(), rect, L"", T::kStyle))
            return;
        LOGFONTW font{};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
        if (T::kFontWeight != 0)
            font.lfWeight = T::kFontWeight;
        m_font.CreateFontIndirect(&font);
        this->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), FALSE);
    }
    void DestroyControl() override {
        if (!m_attached && this->IsWindow())
            this->DestroyWindow();
    }
    void SetLabel(const std::wstring& text) override {
        SetWindowTextOf(this->m_hWnd, text);
        Self().OnTextOrPlaceChanged();
    }
    void SetControlData(IXMLDOMNode* node) override {
        ReadLabel(node, this->m_hWnd);
        Self().OnTextOrPlaceChanged();
    }
    void UpdateEnabledState() override {}

    // Works on a window the control neither created nor owns.
    void AttachWindow(HWND window) {
        m_attached = true;
        if (::IsWindow(window))
            this->SubclassWindow(window);
        Self().OnTextOrPlaceChanged();
    }

    SIZE GetSize() override { return GetItemSize({this->m_hWnd}); }
    POINT GetPosition() override { return GetItemPosition({this->m_hWnd}); }
    void MoveTo(int x, int y) override {
        MoveItemTo({this->m_hWnd}, x, y);
        Self().OnTextOrPlaceChanged();
    }

protected:
    void OnTextOrPlaceChanged() {}
    HFONT Font() const { return m_font; }

private:
    T& Self() { return static_cast<T&>(*this); }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
        if (m_attached)
            this->UnsubclassWindow(TRUE);
        handled = FALSE;
        return 0;
    }

    CFont m_font;
    bool m_attached = false;
};

class CFdtStaticTextControl : public CFdtTextOnlyControl<CFdtStaticTextControl> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, WC_STATICW)

    static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    static constexpr LONG kFontWeight = 0; // as the default font has it

    CFdtStaticTextControl(int controlId, IApplicationView* parentView, IUIController* controller);

    std::wstring GetControlType() override { return L"FdtStaticTextControl"; }
};
