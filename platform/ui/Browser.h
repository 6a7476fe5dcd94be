// The web browser control of this platform: a built-in class that shows local pages of a small
// HTML subset (HtmlPage.h) and nothing else. It reads files only inside the allowed folders, after
// ".." and symbolic links are resolved; it opens no network connection, runs no script, sends no
// form and starts no program. Any other address shows a built-in "This page cannot be shown" page.
// Addresses: absolute paths in the platform's Windows form ("\folder\HTML\About.htm") or "file:"
// URLs. Links, images and refresh redirects are relative to the page.
// A browser lives on the thread that made it, its window's thread; its events arrive there.
#pragma once

#include "platform/ui/BrowserInterfaces.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr CLSID CLSID_WebBrowser = DTM_GUID("{8856F961-340A-11D0-A96B-00C04FD705A2}");

namespace ui {

// The folder (Windows form or native) whose files and subfolders pages may read, for every
// browser of the process; empty: each browser allows the folder of the first page it shows.
void SetBrowserRoot(const std::wstring& folder);

// Where the link whose text holds `text` lies in a browser's window (client coordinates), for the
// robot to click; none when the window is no browser's or shows no such link.
std::optional<POINT> BrowserLinkPoint(HWND window, std::wstring_view text);

} // namespace ui
