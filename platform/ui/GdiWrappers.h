// Wrappers of GDI handles in the style the window classes use: CDC, CFont, CPen, CBrush and CBitmap
// own their handle (deleted with the wrapper); the ...Handle forms do not. CPaintDC and CClientDC
// pair BeginPaint/EndPaint and GetDC/ReleaseDC; CMemoryDC draws off screen and copies to its target
// when it goes; CDoubleBufferImpl paints a window through one.
#pragma once

#include "platform/ui/Gdi.h"
#include "platform/win32/WindowImpl.h"

#include <cwchar>

template <bool t_bManaged> class CDCT {
public:
    HDC m_hDC;

    explicit CDCT(HDC hDC = nullptr) : m_hDC(hDC) {}
    ~CDCT() {
        if (t_bManaged && m_hDC)
            ::DeleteDC(m_hDC);
    }
    // Only a handle that owns nothing copies.
    CDCT(const CDCT& other)
    requires(!t_bManaged) : m_hDC(other.m_hDC) {}
    CDCT& operator=(const CDCT&) = delete;
    operator HDC() const { return m_hDC; }

    void Attach(HDC hDC) {
        if (t_bManaged && m_hDC && m_hDC != hDC)
            ::DeleteDC(m_hDC);
        m_hDC = hDC;
    }
    HDC Detach() {
        HDC h = m_hDC;
        m_hDC = nullptr;
        return h;
    }
    bool IsNull() const { return m_hDC == nullptr; }

    HDC CreateCompatibleDC(HDC hDC = nullptr) {
        Attach(::CreateCompatibleDC(hDC));
        return m_hDC;
    }
    BOOL DeleteDC() {
        if (!m_hDC)
            return FALSE;
        BOOL r = ::DeleteDC(m_hDC);
        m_hDC = nullptr;
        return r;
    }

    HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
    HFONT SelectFont(HFONT h) { return static_cast<HFONT>(::SelectObject(m_hDC, h)); }
    HPEN SelectPen(HPEN h) { return static_cast<HPEN>(::SelectObject(m_hDC, h)); }
    HBRUSH SelectBrush(HBRUSH h) { return static_cast<HBRUSH>(::SelectObject(m_hDC, h)); }
    HBITMAP SelectBitmap(HBITMAP h) { return static_cast<HBITMAP>(::SelectObject(m_hDC, h)); }
    HGDIOBJ SelectStockFont(int i) { return ::SelectObject(m_hDC, ::GetStockObject(i)); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    BOOL SetViewportOrg(int x, int y, POINT* previous = nullptr) {
        return ::SetViewportOrgEx(m_hDC, x, y, previous);
    }
    int FillRect(const RECT* r, HBRUSH brush) { return ::FillRect(m_hDC, r, brush); }
    BOOL FillSolidRect(const RECT* r, COLORREF c) {
        COLORREF old = ::SetBkColor(m_hDC, c);
        BOOL done = ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
        ::SetBkColor(m_hDC, old);
        return done;
    }
    int FrameRect(const RECT* r, HBRUSH brush) { return ::FrameRect(m_hDC, r, brush); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL MoveTo(int x, int y, POINT* previous = nullptr) { return ::MoveToEx(m_hDC, x, y, previous); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    BOOL BitBlt(int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, cx, cy, src, xSrc, ySrc, rop);
    }
    BOOL StretchBlt(int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, int cxSrc, int cySrc,
                    DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, cx, cy, src, xSrc, ySrc, cxSrc, cySrc, rop);
    }
    BOOL TransparentBlt(int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, int cxSrc, int cySrc,
                        UINT transparent) {
        return ::TransparentBlt(m_hDC, x, y, cx, cy, src, xSrc, ySrc, cxSrc, cySrc, transparent);
    }
    int DrawText(LPCWSTR text, int count, LPRECT r, UINT format) {
        return ::DrawTextW(m_hDC, text, count, r, format);
    }
    BOOL TextOut(int x, int y, LPCWSTR text, int count = -1) {
        return ::TextOutW(m_hDC, x, y, text, count < 0 ? static_cast<int>(std::wcslen(text)) : count);
    }
    BOOL GetTextExtent(LPCWSTR text, int count, SIZE* size) const {
        return ::GetTextExtentPoint32W(m_hDC, text, count < 0 ? static_cast<int>(std::wcslen(text)) : count,
                                       size);
    }
    BOOL GetTextMetrics(LPTEXTMETRICW tm) const { return ::GetTextMetricsW(m_hDC, tm); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
};
using CDC = CDCT<true>;
using CDCHandle = CDCT<false>;

class CPaintDC : public CDCHandle {
public:
    HWND m_hWnd;
    PAINTSTRUCT m_ps{};
    explicit CPaintDC(HWND hWnd) : m_hWnd(hWnd) { m_hDC = ::BeginPaint(hWnd, &m_ps); }
    ~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }
};

class CClientDC : public CDCHandle {
public:
    HWND m_hWnd;
    explicit CClientDC(HWND hWnd) : m_hWnd(hWnd) { m_hDC = ::GetDC(hWnd); }
    ~CClientDC() { ::ReleaseDC(m_hWnd, m_hDC); }
};

template <class T, bool t_bManaged> class CGdiObjectT {
public:
    T m_hObject;
    explicit CGdiObjectT(T h = nullptr) : m_hObject(h) {}
    ~CGdiObjectT() {
        if (t_bManaged && m_hObject)
            ::DeleteObject(m_hObject);
    }
    CGdiObjectT(const CGdiObjectT& other) requires(!t_bManaged) : m_hObject(other.m_hObject) {}
    CGdiObjectT& operator=(const CGdiObjectT&) = delete;
    operator T() const { return m_hObject; }
    bool IsNull() const { return m_hObject == nullptr; }
    void Attach(T h) {
        if (t_bManaged && m_hObject && m_hObject != h)
            ::DeleteObject(m_hObject);
        m_hObject = h;
    }
    T Detach() {
        T h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    BOOL DeleteObject() {
        if (!m_hObject)
            return FALSE;
        BOOL r = ::DeleteObject(m_hObject);
        m_hObject = nullptr;
        return r;
    }
};

template <bool t_bManaged> class CFontT : public CGdiObjectT<HFONT, t_bManaged> {
public:
    using CGdiObjectT<HFONT, t_bManaged>::CGdiObjectT;
    HFONT CreateFontIndirect(const LOGFONTW* lf) {
        this->Attach(::CreateFontIndirectW(lf));
        return this->m_hObject;
    }
    BOOL GetLogFont(LOGFONTW* lf) const { return ::GetObjectW(this->m_hObject, sizeof(LOGFONTW), lf) != 0; }
};
template <bool t_bManaged> class CPenT : public CGdiObjectT<HPEN, t_bManaged> {
public:
    using CGdiObjectT<HPEN, t_bManaged>::CGdiObjectT;
    HPEN CreatePen(int style, int width, COLORREF color) {
        this->Attach(::CreatePen(style, width, color));
        return this->m_hObject;
    }
};
template <bool t_bManaged> class CBrushT : public CGdiObjectT<HBRUSH, t_bManaged> {
public:
    using CGdiObjectT<HBRUSH, t_bManaged>::CGdiObjectT;
    HBRUSH CreateSolidBrush(COLORREF color) {
        this->Attach(::CreateSolidBrush(color));
        return this->m_hObject;
    }
};
template <bool t_bManaged> class CBitmapT : public CGdiObjectT<HBITMAP, t_bManaged> {
public:
    using CGdiObjectT<HBITMAP, t_bManaged>::CGdiObjectT;
    HBITMAP CreateCompatibleBitmap(HDC hDC, int cx, int cy) {
        this->Attach(::CreateCompatibleBitmap(hDC, cx, cy));
        return this->m_hObject;
    }
    BOOL GetSize(SIZE& size) const {
        BITMAP b{};
        if (!::GetObjectW(this->m_hObject, sizeof b, &b))
            return FALSE;
        size = SIZE{b.bmWidth, b.bmHeight};
        return TRUE;
    }
};
using CFont = CFontT<true>;
using CFontHandle = CFontT<false>;
using CPen = CPenT<true>;
using CPenHandle = CPenT<false>;
using CBrush = CBrushT<true>;
using CBrushHandle = CBrushT<false>;
using CBitmap = CBitmapT<true>;
using CBitmapHandle = CBitmapT<false>;

// Draws into a bitmap of the target's rectangle with the same logical coordinates, and copies it
// to the target when it goes.
class CMemoryDC : public CDC {
public:
    HDC m_hDCOriginal;
    RECT m_rcPaint;
    CBitmap m_bmp;
    HGDIOBJ m_hBmpOld;

    CMemoryDC(HDC hDC, const RECT& rcPaint) : m_hDCOriginal(hDC), m_rcPaint(rcPaint) {
        CreateCompatibleDC(hDC);
        m_bmp.CreateCompatibleBitmap(hDC, rcPaint.right - rcPaint.left, rcPaint.bottom - rcPaint.top);
        m_hBmpOld = SelectObject(m_bmp);
        SetViewportOrg(-rcPaint.left, -rcPaint.top);
    }
    ~CMemoryDC() {
        SetViewportOrg(0, 0);
        ::BitBlt(m_hDCOriginal, m_rcPaint.left, m_rcPaint.top, m_rcPaint.right - m_rcPaint.left,
                 m_rcPaint.bottom - m_rcPaint.top, m_hDC, 0, 0, SRCCOPY);
        SelectObject(m_hBmpOld);
    }
};

// Double buffering for T, which paints in void DoPaint(CDCHandle dc).
template <class T> class CDoubleBufferImpl {
public:
    BEGIN_MSG_MAP(CDoubleBufferImpl)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    END_MSG_MAP()

    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; } // all painted in OnPaint

    LRESULT OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&) {
        T* self = static_cast<T*>(this);
        RECT client{};
        ::GetClientRect(self->m_hWnd, &client);
        if (wParam) {
            CMemoryDC dc(reinterpret_cast<HDC>(wParam), client);
            self->DoPaint(CDCHandle(dc.m_hDC));
        } else {
            CPaintDC paint(self->m_hWnd);
            CMemoryDC dc(paint.m_hDC, client);
            self->DoPaint(CDCHandle(dc.m_hDC));
        }
        return 0;
    }
};
