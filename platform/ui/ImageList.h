// Image lists: rows of equally sized images with transparency, which the tree, the toolbar and the
// list view draw their item images from. Images are kept as 32-bit pixels with alpha; an image
// list is process-wide and may be used from any thread. Handles are never reused: a call with a
// destroyed or unknown handle fails (-1, FALSE, 0) instead of reaching another list.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/Gdi.h"

struct _IMAGELIST;
using HIMAGELIST = _IMAGELIST*;

// ImageList_Create flags: the colour depth is always 32 bits with alpha here; ILC_MASK is accepted.
constexpr UINT ILC_MASK = 0x00000001;
constexpr UINT ILC_COLOR = 0x00000000;
constexpr UINT ILC_COLORDDB = 0x000000FE;
constexpr UINT ILC_COLOR4 = 0x00000004;
constexpr UINT ILC_COLOR8 = 0x00000008;
constexpr UINT ILC_COLOR16 = 0x00000010;
constexpr UINT ILC_COLOR24 = 0x00000018;
constexpr UINT ILC_COLOR32 = 0x00000020;

// ImageList_Draw styles.
constexpr UINT ILD_NORMAL = 0x00000000;
constexpr UINT ILD_TRANSPARENT = 0x00000001;
constexpr UINT ILD_BLEND25 = 0x00000002;
constexpr UINT ILD_FOCUS = ILD_BLEND25;
constexpr UINT ILD_BLEND50 = 0x00000004;
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_BLEND = ILD_BLEND50;
constexpr UINT ILD_MASK = 0x00000010;
constexpr UINT ILD_IMAGE = 0x00000020;

// cx, cy: 1 to 256 pixels each; cInitial and cGrow only reserve room. Null with
// ERROR_INVALID_PARAMETER for other sizes.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL ImageList_Destroy(HIMAGELIST himl);
int ImageList_GetImageCount(HIMAGELIST himl);
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
// A bitmap holds as many images as its width has whole image widths, appended in order; the index
// of the first, -1 when none was added. hbmMask (white: transparent) may be null: then the
// bitmap's own alpha decides when it has any, else every pixel is opaque.
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// As ImageList_Add, the pixels of the colour crMask being transparent.
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
// Replaces image i by the icon (stretched to the list's size); i -1 appends. The index, or -1 for
// a bad index or icon. The caller keeps the icon.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
inline int ImageList_AddIcon(HIMAGELIST himl, HICON hicon) {
    return ImageList_ReplaceIcon(himl, -1, hicon);
}
// i -1 removes every image; the images after i move down by one.
BOOL ImageList_Remove(HIMAGELIST himl, int i);
inline BOOL ImageList_RemoveAll(HIMAGELIST himl) {
    return ImageList_Remove(himl, -1);
}
// The background drawn under the images; CLR_NONE (the default) draws them transparently.
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
COLORREF ImageList_GetBkColor(HIMAGELIST himl);
// ILD_TRANSPARENT ignores the background colour; ILD_BLEND25/ILD_BLEND50 blend the image with the
// highlight colour; ILD_MASK draws the mask (black where the image is opaque, white elsewhere).
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);

namespace ui {
// The image as a disabled control shows it: its shape in the shadow colour over a highlight.
BOOL DrawImageDisabled(HIMAGELIST himl, int i, HDC hdcDst, int x, int y);
} // namespace ui

// A handle to an image list; CImageListManaged destroys its list with itself, CImageList does not.
template <bool t_bManaged> class CImageListT {
public:
    HIMAGELIST m_hImageList;

    explicit CImageListT(HIMAGELIST hImageList = nullptr) : m_hImageList(hImageList) {}
    ~CImageListT() {
        if (t_bManaged && m_hImageList)
            ::ImageList_Destroy(m_hImageList);
    }
    // Only a handle that owns nothing copies.
    CImageListT(const CImageListT& other) requires(!t_bManaged) : m_hImageList(other.m_hImageList) {}
    CImageListT& operator=(const CImageListT&) = delete;
    CImageListT& operator=(HIMAGELIST hImageList) {
        Attach(hImageList);
        return *this;
    }
    operator HIMAGELIST() const { return m_hImageList; }
    bool IsNull() const { return m_hImageList == nullptr; }

    void Attach(HIMAGELIST hImageList) {
        if (t_bManaged && m_hImageList && m_hImageList != hImageList)
            ::ImageList_Destroy(m_hImageList);
        m_hImageList = hImageList;
    }
    HIMAGELIST Detach() {
        HIMAGELIST h = m_hImageList;
        m_hImageList = nullptr;
        return h;
    }

    HIMAGELIST Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
        Attach(::ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
        return m_hImageList;
    }
    BOOL Destroy() {
        if (!m_hImageList)
            return FALSE;
        BOOL done = ::ImageList_Destroy(m_hImageList);
        m_hImageList = nullptr;
        return done;
    }

    int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
    BOOL GetIconSize(int& cx, int& cy) const { return ::ImageList_GetIconSize(m_hImageList, &cx, &cy); }
    BOOL GetIconSize(SIZE& size) const {
        int cx = 0, cy = 0;
        BOOL done = ::ImageList_GetIconSize(m_hImageList, &cx, &cy);
        size = SIZE{cx, cy};
        return done;
    }
    int Add(HBITMAP hBitmap, HBITMAP hBitmapMask = nullptr) {
        return ::ImageList_Add(m_hImageList, hBitmap, hBitmapMask);
    }
    int Add(HBITMAP hBitmap, COLORREF crMask) { return ::ImageList_AddMasked(m_hImageList, hBitmap, crMask); }
    int AddIcon(HICON hIcon) { return ::ImageList_AddIcon(m_hImageList, hIcon); }
    int ReplaceIcon(int nImage, HICON hIcon) { return ::ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
    BOOL Remove(int nImage) { return ::ImageList_Remove(m_hImageList, nImage); }
    BOOL RemoveAll() { return ::ImageList_RemoveAll(m_hImageList); }
    COLORREF SetBkColor(COLORREF cr) { return ::ImageList_SetBkColor(m_hImageList, cr); }
    COLORREF GetBkColor() const { return ::ImageList_GetBkColor(m_hImageList); }
    BOOL Draw(HDC hDC, int nImage, int x, int y, UINT nStyle) const {
        return ::ImageList_Draw(m_hImageList, nImage, hDC, x, y, nStyle);
    }
    BOOL Draw(HDC hDC, int nImage, POINT pt, UINT nStyle) const {
        return ::ImageList_Draw(m_hImageList, nImage, hDC, pt.x, pt.y, nStyle);
    }
};
using CImageList = CImageListT<false>;
using CImageListManaged = CImageListT<true>;
