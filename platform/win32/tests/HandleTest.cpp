#include "platform/win32/Error.h"
#include "platform/win32/Handle.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

HANDLE NewEvent() {
    return CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

// A closed handle is refused by every later call: values are never reused.
bool IsOpen(HANDLE handle) {
    return WaitForSingleObject(handle, 0) != WAIT_FAILED;
}

TEST(UniqueHandle, ClosesOnDestruction) {
    HANDLE raw = NewEvent();
    {
        win32::CHandle owner(raw);
        EXPECT_TRUE(owner);
        EXPECT_EQ(raw, owner.get());
    }
    EXPECT_FALSE(IsOpen(raw));
}

TEST(UniqueHandle, MoveHandsOverAndLeavesTheSourceEmpty) {
    HANDLE raw = NewEvent();
    win32::CHandle source(raw);
    win32::CHandle target(std::move(source));
    EXPECT_FALSE(source);
    EXPECT_EQ(nullptr, source.get());
    EXPECT_EQ(raw, target.get());

    HANDLE replaced = NewEvent();
    win32::CHandle assigned(replaced);
    assigned = std::move(target);
    EXPECT_FALSE(IsOpen(replaced));
    EXPECT_FALSE(target);
    EXPECT_EQ(raw, assigned.get());
    EXPECT_TRUE(IsOpen(raw));
}

TEST(UniqueHandle, ResetClosesTheOldHandleAndReleaseClosesNothing) {
    HANDLE first = NewEvent();
    HANDLE second = NewEvent();
    win32::CHandle owner(first);
    owner.reset(second);
    EXPECT_FALSE(IsOpen(first));
    EXPECT_EQ(second, owner.get());

    EXPECT_EQ(second, owner.release());
    EXPECT_FALSE(owner);
    owner.reset();
    EXPECT_TRUE(IsOpen(second));
    EXPECT_TRUE(CloseHandle(second));
}

TEST(UniqueHandle, FailureValuesAreEmpty) {
    win32::CHandle invalid(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(invalid);
    win32::CHandle none(nullptr);
    EXPECT_FALSE(none);
    SetLastError(0);
    invalid.reset();
    none.reset();
    EXPECT_EQ(0u, GetLastError()); // nothing was closed
}

TEST(WindowHandle, DestroysTheWindowAndReleaseKeepsIt) {
    WNDCLASSEXW wc{};
    if (!GetClassInfoExW(nullptr, L"DtmOwnedWindow", &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = L"DtmOwnedWindow";
        ASSERT_NE(0, RegisterClassExW(&wc));
    }
    auto create = [] {
        return CreateWindowExW(0, L"DtmOwnedWindow", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    };
    HWND destroyed = create();
    HWND kept = create();
    {
        win32::CWindowHandle owner(destroyed);
        win32::CWindowHandle moved(std::move(owner));
        win32::CWindowHandle released(kept);
        EXPECT_EQ(kept, released.release());
    }
    EXPECT_FALSE(IsWindow(destroyed));
    EXPECT_TRUE(IsWindow(kept));
    EXPECT_TRUE(DestroyWindow(kept));
}

} // namespace
