// What the control models of this library share: the model object a window procedure keeps in a
// window property, the common messages, the parent's notification and background brush, and the
// registration of a control class while the library is loaded. Internal to platform_ui.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/Gdi.h"

#include <string>

namespace ui {

// WM_COMMAND with the control's id and the code to its parent, for child windows only.
void Notify(HWND hwnd, WORD code);
// WM_NOTIFY to the parent with the header filled in (window, id, code); the parent's answer.
LRESULT NotifyParent(HWND hwnd, UINT code, NMHDR* header);
// The height and the width of a text in the font (the default GUI font for null), measured on the
// window's DC.
int FontHeight(HWND hwnd, HFONT font);
int TextWidth(HWND hwnd, HFONT font, const std::wstring& text);
DWORD StyleOf(HWND hwnd);
// The brush the parent gives for the control's background (WM_CTLCOLOR*), else the default one.
HBRUSH ControlBrush(HWND hwnd, HDC hdc, UINT msg);
void Edge3d(HDC hdc, RECT r, bool sunken);
// The button that opens a drop-down, pushed while it is open.
void DropButton(HDC hdc, const RECT& r, bool pushed, bool enabled);
// The text, cut to a buffer of size characters with its terminating zero; the characters copied.
LRESULT CopyTruncated(const std::wstring& text, LPWSTR buffer, size_t size);
// The index the key moves a selection of count items to (up or left back, down or right on, Home
// and End to the ends); false for another key.
bool StepForKey(int vk, int current, int count, int* next);
// A global class of the library, registered once.
void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT style, LPCWSTR cursor);

// What every model shares: the font, painting through BeginPaint or WM_PRINTCLIENT.
class CControlModel {
public:
    virtual ~CControlModel() = default;
    virtual LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual std::wstring Describe(HWND) const { return {}; }

protected:
    virtual void Paint(HWND hwnd, HDC hdc, const RECT& client) = 0;

    // The messages every control answers the same way; false for others.
    bool HandleCommon(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
        switch (msg) {
        case WM_SETFONT:
            m_font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam))
                InvalidateRect(hwnd, nullptr, TRUE);
            *result = 0;
            return true;
        case WM_GETFONT:
            *result = reinterpret_cast<LRESULT>(m_font);
            return true;
        case WM_ERASEBKGND:
            *result = 1; // the painting fills the background
            return true;
        case WM_ENABLE:
        case WM_SETTEXT:
            InvalidateRect(hwnd, nullptr, TRUE);
            return false;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC hdc = BeginPaint(hwnd, &ps);
            PaintOn(hwnd, hdc);
            EndPaint(hwnd, &ps);
            *result = 0;
            return true;
        }
        case WM_PRINTCLIENT:
            PaintOn(hwnd, reinterpret_cast<HDC>(wParam));
            *result = 0;
            return true;
        default:
            return false;
        }
    }

    std::wstring Text(HWND hwnd) const {
        int n = GetWindowTextLengthW(hwnd);
        std::wstring s(size_t(n) + 1, L'\0');
        s.resize(size_t(GetWindowTextW(hwnd, s.data(), n + 1)));
        return s;
    }

    HFONT m_font = nullptr;

private:
    void PaintOn(HWND hwnd, HDC hdc) {
        RECT client{};
        GetClientRect(hwnd, &client);
        HGDIOBJ old = SelectObject(hdc, m_font ? m_font : GetStockObject(DEFAULT_GUI_FONT));
        int oldMode = SetBkMode(hdc, TRANSPARENT);
        Paint(hwnd, hdc, client);
        SetBkMode(hdc, oldMode);
        SelectObject(hdc, old);
    }
};

CControlModel* ModelOf(HWND hwnd);
void AttachModel(HWND hwnd, CControlModel* model);
void DetachModel(HWND hwnd);

// The window procedure of a model class: creates the model at WM_NCCREATE, deletes it after
// WM_NCDESTROY.
template <class T> LRESULT CALLBACK ModelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CControlModel* model = ModelOf(hwnd);
    if (!model && msg == WM_NCCREATE) {
        model = new T;
        AttachModel(hwnd, model);
    }
    if (!model)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    LRESULT r = model->Handle(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        DetachModel(hwnd);
        delete model;
    }
    return r;
}

} // namespace ui
