// Icons and images: icons (and cursors) with alpha, drawing them, and loading bitmaps and icons
// from files and from a module's resources.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/Gdi.h"

#include <vector>

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
using PICONINFO = ICONINFO*;

// Image kinds.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;

// LoadImageW and CopyImage flags.
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_MONOCHROME = 0x0001;
constexpr UINT LR_COPYRETURNORG = 0x0004;
constexpr UINT LR_COPYDELETEORG = 0x0008;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_LOADTRANSPARENT = 0x0020;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_VGACOLOR = 0x0080;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_SHARED = 0x8000;

// DrawIconEx flags.
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;

// The colour bitmap (32 bits, its alpha kept when any pixel has some) and the mask (1 where the
// icon is transparent; may be null with an alpha colour bitmap). Counted as a USER object.
HICON CreateIconIndirect(PICONINFO piconinfo);
BOOL DestroyIcon(HICON hIcon);
// New bitmaps the caller deletes.
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo);
// The icon stretched to cx x cy (0: its own size, or SM_CXICON with DI_DEFAULTSIZE), blended by its
// alpha, else through its mask.
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags);
// IMAGE_BITMAP or IMAGE_ICON. LR_LOADFROMFILE: name is a path (a BMP file, an icon file); else a
// resource of hInst (MAKEINTRESOURCE id). cx, cy: the size wanted (bitmaps are stretched, icons
// take the nearest image and are stretched to it), 0 with LR_DEFAULTSIZE: SM_CXICON for icons,
// the image's own size otherwise. Null with the last error for a missing file (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND), a damaged one (ERROR_INVALID_DATA) or a missing resource
// (ERROR_RESOURCE_NAME_NOT_FOUND).
HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
// A copy at the size (0: the same); LR_COPYDELETEORG deletes the original.
HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags);

inline HANDLE LoadImage(HINSTANCE i, LPCWSTR n, UINT t, int cx, int cy, UINT f) {
    return LoadImageW(i, n, t, cx, cy, f);
}

namespace ui {
// The icon as 0xAARRGGBB pixels, top row first (transparent pixels with alpha 0), or false.
bool IconPixels(HICON icon, int* width, int* height, std::vector<uint32_t>* pixels);
} // namespace ui
