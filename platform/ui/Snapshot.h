// Looking at windows without a screen: a window tree rendered into a bitmap, saved as PNG, or
// dumped as text.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/Gdi.h"

#include <string>

namespace ui {

// The window with its visible descendants as they paint (WM_PAINT), children over their parents in
// z-order and clipped to them: a new 32-bit bitmap of the window's size, which the caller deletes.
// The window procedures run: call it on the windows' thread. Null with ERROR_INVALID_WINDOW_HANDLE.
HBITMAP RenderWindow(HWND hwnd);
// As 8-bit RGB, written to a new file beside path and renamed over it, so that a failure leaves no
// file behind. FALSE with the reason as the last error (ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_DISK_FULL, ERROR_INVALID_HANDLE for a bad bitmap...).
BOOL SaveBitmapPng(HBITMAP bitmap, LPCWSTR path);
// RenderWindow, then SaveBitmapPng.
BOOL SaveWindowPng(HWND hwnd, LPCWSTR path);
// For tests of whole user interfaces, for people to open: the window as <name>.png in the folder
// the environment variable DTM_UI_SNAPSHOT_DIR names; TRUE without saving when it is not set.
BOOL SaveSnapshotForPeople(HWND hwnd, LPCWSTR name);

// The window and its descendants, one line each, children indented under their parent in child
// order: class, id, text, styles, rectangle in the parent's client area, visible, enabled, focused,
// and the state of a control model (ui::DescribeControl).
std::wstring DumpWindowTree(HWND hwnd);

} // namespace ui
