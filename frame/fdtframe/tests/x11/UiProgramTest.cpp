// fdtframe ui as a process on an X server of the test's own: its window found by the caption through
// X events, the window manager's close and a display that goes away, in a registry store and
// application-data folder of the test's own.
#include "platform/ui/x11/tests/Xvfb.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include <X11/Xlib.h>
#include "platform/ui/x11/tests/WindowManager.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A program run in the background; its end is waited for through a pidfd.
class CRunning {
public:
    CRunning(const std::string& command) {
        m_pid = fork();
        if (m_pid == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        m_pidfd = int(syscall(SYS_pidfd_open, m_pid, 0));
    }
    ~CRunning() {
        if (m_pid > 0 && !m_code) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_pidfd >= 0)
            close(m_pidfd);
    }
    void Signal(int signal) { kill(m_pid, signal); }
    // The exit code once it ended within the time; none otherwise.
    std::optional<int> Wait(int milliseconds) {
        if (m_code)
            return m_code;
        pollfd p{m_pidfd, POLLIN, 0};
        if (poll(&p, 1, milliseconds) != 1)
            return std::nullopt;
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_code;
    }

private:
    pid_t m_pid = -1;
    int m_pidfd = -1;
    std::optional<int> m_code;
};

// The desktop's side: windows as they are mapped on the root.
class CDesktop {
public:
    explicit CDesktop(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {
        if (m_display)
            XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    }
    ~CDesktop() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool Connected() const { return m_display != nullptr; }

    // The first window mapped with the caption (_NET_WM_NAME) within the time; 0 for none.
    Window WaitForWindow(const std::string& caption, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            while (XPending(m_display)) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type == MapNotify && Caption(e.xmap.window) == caption)
                    return e.xmap.window;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{ConnectionNumber(m_display), POLLIN, 0};
            poll(&p, 1, int(std::max<long long>(left.count(), 0)));
        }
        return 0;
    }

    // The window's pixels, 0x00RRGGBB, rows top first.
    std::vector<uint32_t> Pixels(Window w, int* width, int* height) {
        XWindowAttributes a{};
        XGetWindowAttributes(m_display, w, &a);
        *width = a.width;
        *height = a.height;
        std::vector<uint32_t> pixels;
        XImage* image =
            XGetImage(m_display, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
        XDestroyImage(image);
        return pixels;
    }

    void PointAt(Window w, int x, int y) {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, w, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(m_display, -1, rootX, rootY, CurrentTime);
        XFlush(m_display);
    }
    void Tap(KeySym keysym) {
        const KeyCode code = XKeysymToKeycode(m_display, keysym);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
    }

    std::string Caption(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, w, XInternAtom(m_display, "_NET_WM_NAME", False), 0, 1024, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) != Success ||
            !data)
            return {};
        std::string caption(reinterpret_cast<char*>(data), count);
        XFree(data);
        return caption;
    }

    // What a window manager sends for the window's close button.
    void Close(Window w) { xtest::SendCloseRequest(m_display, w, w); }

private:
    Display* m_display;
};

class UiProgram : public ::testing::Test {
protected:
    void SetUp() override {
        XTEST_START_XVFB(m_server, "1024x768x24");
        m_dir = fs::temp_directory_path() / ("fdtframe-x11-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "registry");
        fs::create_directories(m_dir / "data");
        ASSERT_EQ(0, Run("register '" FDTFRAME_DTM_LIBRARY "' '" FDTFRAME_ABOUT_LIBRARY
                         "' '" FDTFRAME_OFFLINE_LIBRARY "'"))
            << Err();
        ASSERT_EQ(0, Run("new plant.fdtproject PT-1")) << Err();
        m_desktop = std::make_unique<CDesktop>(m_server->Display());
        ASSERT_TRUE(m_desktop->Connected());
    }
    void TearDown() override {
        m_desktop.reset();
        m_server.reset();
        fs::remove_all(m_dir);
    }

    std::string Command(const std::string& arguments) const {
        return "cd '" + m_dir.string() + "' && exec env DISPLAY=" + m_server->Display() +
               " DTM_REGISTRY_DIR='" + (m_dir / "registry").string() + "' DTM_APPDATA_DIR='" +
               (m_dir / "data").string() + "' '" FDTFRAME_PROGRAM "' " + arguments + " </dev/null >out 2>err";
    }
    int Run(const std::string& arguments) const {
        const int status = std::system(Command(arguments).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Err() const { return ReadAll(m_dir / "err"); }

    std::unique_ptr<xtest::CXvfb> m_server;
    std::unique_ptr<CDesktop> m_desktop;
    fs::path m_dir;
};

constexpr std::chrono::seconds kWait{60};

TEST_F(UiProgram, TheWindowManagersCloseEndsTheProgramAndLeavesTheProjectAsItWas) {
    const std::string saved = ReadAll(m_dir / "plant.fdtproject");
    CRunning ui(Command("ui plant.fdtproject PT-1 --function 10"));
    const Window window = m_desktop->WaitForWindow("PT-1 - About DTM", kWait);
    ASSERT_NE(0u, window) << Err();
    EXPECT_FALSE(ui.Wait(0)); // it stays while its window does
    m_desktop->Close(window);
    EXPECT_EQ(std::optional<int>(0), ui.Wait(60000)) << Err();
    EXPECT_EQ("", Err());
    EXPECT_EQ(saved, ReadAll(m_dir / "plant.fdtproject"));
}

// A PNG's pixels, 0x00RRGGBB; empty when it cannot be read.
std::vector<uint32_t> PngPixels(const fs::path& file, int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> pixels;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return pixels;
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    *width = int(image.width);
    *height = int(image.height);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

void SavePng(const fs::path& file, const std::vector<uint32_t>& pixels, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> opaque(pixels);
    for (uint32_t& p : opaque)
        p |= 0xFF000000;
    png_image_write_to_file(&image, file.c_str(), 0, opaque.data(), 0, nullptr);
}

// What the window shows is what fdtframe snapshot renders of the same user interface after the same
// steps: the key goes to the tree through the display here, through the robot there.
TEST_F(UiProgram, TheWindowShowsWhatASnapshotRendersAfterTheSameSteps) {
    std::ofstream(m_dir / "steps")
        << "open plant.fdtproject PT-1\nsnapshot --function 2 before.png\nkey Down\n"
           "snapshot --function 2 after.png\nclose\n";
    ASSERT_EQ(0, Run("run steps")) << Err();
    CRunning ui(Command("ui plant.fdtproject PT-1"));
    const Window window = m_desktop->WaitForWindow("PT-1 - fdtOfflineParameterize", kWait);
    ASSERT_NE(0u, window) << Err();
    // The pointer rests on the header, where nothing answers it; the keys go to the window under it.
    m_desktop->PointAt(window, 650, 60);
    for (const char* picture : {"before.png", "after.png"}) {
        SCOPED_TRACE(picture);
        if (std::string(picture) == "after.png")
            m_desktop->Tap(XK_Down);
        int width = 0, height = 0, shownWidth = 0, shownHeight = 0;
        const auto wanted = PngPixels(m_dir / picture, &width, &height);
        ASSERT_FALSE(wanted.empty());
        std::vector<uint32_t> shown;
        const auto end = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < end &&
               (shown = m_desktop->Pixels(window, &shownWidth, &shownHeight)) != wanted) {
            pollfd none{-1, 0, 0};
            poll(&none, 0, 20); // the program paints meanwhile; XGetImage is a round trip of its own
        }
        EXPECT_EQ(width, shownWidth);
        EXPECT_EQ(height, shownHeight);
        if (shown != wanted) {
            SavePng(fs::path(::testing::TempDir()) / ("shown-" + std::string(picture)), shown, shownWidth,
                    shownHeight);
            fs::copy_file(m_dir / picture, fs::path(::testing::TempDir()) / picture,
                          fs::copy_options::overwrite_existing);
            ADD_FAILURE() << "the window never showed " << picture << "; both pictures are in "
                          << ::testing::TempDir();
        }
    }
    m_desktop->Close(window);
    EXPECT_EQ(std::optional<int>(0), ui.Wait(60000)) << Err();
}

TEST_F(UiProgram, CtrlCEndsItAsTheFrameEndsAndSaysSo) {
    const std::string saved = ReadAll(m_dir / "plant.fdtproject");
    CRunning ui(Command("ui plant.fdtproject PT-1 --function 10"));
    const Window window = m_desktop->WaitForWindow("PT-1 - About DTM", kWait);
    ASSERT_NE(0u, window) << Err();
    ui.Signal(SIGINT);
    EXPECT_EQ(std::optional<int>(1), ui.Wait(60000)) << Err();
    EXPECT_TRUE(Contains(Err(), "fdtframe: ui: interrupted: the project stays as it was last saved"))
        << Err();
    EXPECT_EQ(saved, ReadAll(m_dir / "plant.fdtproject"));
}

TEST_F(UiProgram, ADisplayThatGoesAwayClosesTheUserInterfaceWithAMessage) {
    CRunning ui(Command("ui plant.fdtproject PT-1 --function 10"));
    ASSERT_NE(0u, m_desktop->WaitForWindow("PT-1 - About DTM", kWait)) << Err();
    // Gone at once: the program may be in the middle of a request (Xlib notices) or waiting for
    // events (the watcher does).
    const std::string display = m_server->Display();
    m_desktop.reset();
    m_server->Kill();
    EXPECT_EQ(std::optional<int>(1), ui.Wait(60000)) << Err();
    EXPECT_TRUE(Contains(Err(), "the connection to the X display \"" + display + "\" was lost")) << Err();
}

} // namespace
