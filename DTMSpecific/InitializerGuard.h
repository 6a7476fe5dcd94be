// The guard every generated Initialize runs its body under.
#pragma once

#include <functional>

// Runs the body; whatever escapes it becomes one CBaseException located at function (source:line)
// and is logged once at level 1 with the empty category. Nothing is passed on, and the statements
// after the failing one are not carried out.
void RunGuardedInitializer(const wchar_t* function, const wchar_t* source, int line,
                           const std::function<void()>& body);
