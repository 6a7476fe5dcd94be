// CWindowImplSafe: the window implementation base of the framework's hidden windows.
#pragma once

#include "platform/win32/WindowImpl.h"

// A window implementation without default window styles. The window procedure is bound through
// a window property, so nothing outlives the window when it is destroyed. The object and its window
// live on the thread that created the window.
template <class T, class TBase = CWindow>
class CWindowImplSafe : public CWindowImpl<T, TBase, CNullTraits> {};
