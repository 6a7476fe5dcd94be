#include "platform/ui/Snapshot.h"

#include "platform/base/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Paint.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Error.h"
#include "platform/win32/Path.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ui::detail;

namespace {

struct CPngError {
    std::jmp_buf jump;
};

[[noreturn]] void PngFailed(png_structp png, png_const_charp) {
    std::longjmp(static_cast<CPngError*>(png_get_error_ptr(png))->jump, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// Writes the surface to an open file; false when libpng gave up.
bool WritePng(FILE* file, const CSurface& s) {
    CPngError error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, &PngFailed, &PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(size_t(s.Width()) * 3);
    // Nothing with a destructor is made between here and the last libpng call.
    if (!info || setjmp(error.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(s.Width()), png_uint_32(s.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < s.Height(); ++y) {
        const uint32_t* in = s.Row(y);
        for (int x = 0; x < s.Width(); ++x) {
            row[size_t(x) * 3] = png_byte(in[x] >> 16);
            row[size_t(x) * 3 + 1] = png_byte(in[x] >> 8);
            row[size_t(x) * 3 + 2] = png_byte(in[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

DWORD FolderError(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, std::max<size_t>(slash, 1));
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    return 0;
}

std::wstring Quoted(const std::wstring& s) {
    std::wstring out = L"\"";
    for (wchar_t c : s) {
        if (c == L'\n')
            out += L"\\n";
        else if (c == L'"' || c == L'\\')
            out += std::wstring(L"\\") + c;
        else
            out += c;
    }
    return out + L"\"";
}

void DumpInto(std::wstring& out, HWND hwnd, int depth) {
    wchar_t cls[256] = {};
    GetClassNameW(hwnd, cls, 256);
    int length = GetWindowTextLengthW(hwnd);
    std::wstring textValue(size_t(length) + 1, L'\0');
    textValue.resize(size_t(GetWindowTextW(hwnd, textValue.data(), length + 1)));
    RECT r{};
    GetWindowRect(hwnd, &r);
    MapWindowPoints(
        nullptr, GetParent(hwnd) && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr,
        reinterpret_cast<POINT*>(&r), 2);
    out += std::wstring(size_t(depth) * 2, L' ');
    out += text::Format(
        L"%s id=%d %s style=0x%08X ex=0x%08X rect=(%d,%d %dx%d) %s %s%s\n", cls, GetDlgCtrlID(hwnd),
        Quoted(textValue).c_str(), static_cast<unsigned>(GetWindowLongW(hwnd, GWL_STYLE)),
        static_cast<unsigned>(GetWindowLongW(hwnd, GWL_EXSTYLE)), int(r.left), int(r.top),
        int(r.right - r.left), int(r.bottom - r.top), IsWindowVisible(hwnd) ? L"visible" : L"hidden",
        IsWindowEnabled(hwnd) ? L"enabled" : L"disabled", GetFocus() == hwnd ? L" focused" : L"");
    std::wstring state = ui::DescribeControl(hwnd);
    if (!state.empty())
        out.insert(out.size() - 1, L" " + state);
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        DumpInto(out, c, depth + 1);
}

} // namespace

namespace ui {

HBITMAP RenderWindow(HWND hwnd) {
    RECT r{};
    if (!GetWindowRect(hwnd, &r))
        return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, r.right - r.left, r.bottom - r.top);
    if (!bitmap)
        return nullptr;
    auto object = Objects().Find<CBitmapObject>(bitmap, Kind::Bitmap);
    std::shared_ptr<CSurface> surface(object, &object->surface);
    FillSurface(*surface, surface->Bounds(), surface->Bounds(), PixelOf(GetSysColor(COLOR_WINDOW)));
    RenderTree(surface, hwnd, POINT{0, 0}, surface->Bounds());
    return bitmap;
}

BOOL SaveBitmapPng(HBITMAP bitmap, LPCWSTR path) {
    auto object = Objects().Find<CBitmapObject>(bitmap, Kind::Bitmap);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string target = win32::NativePath(path);
    std::string temporary = target + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        DWORD folder = FolderError(target);
        SetLastError(folder ? folder : win32::ErrorFromErrno(errno));
        return FALSE;
    }
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        int err = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        SetLastError(win32::ErrorFromErrno(err));
        return FALSE;
    }
    bool written = WritePng(file, object->surface);
    int err = 0;
    if (!written || std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)
        err = errno ? errno : EIO;
    if (std::fclose(file) != 0 && !err)
        err = errno;
    if (!err && ::rename(temporary.c_str(), target.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(temporary.c_str());
        SetLastError(written ? win32::ErrorFromErrno(err) : ERROR_WRITE_FAULT);
        return FALSE;
    }
    ::chmod(target.c_str(), 0644);
    return TRUE;
}

BOOL SaveWindowPng(HWND hwnd, LPCWSTR path) {
    HBITMAP bitmap = RenderWindow(hwnd);
    if (!bitmap)
        return FALSE;
    BOOL saved = SaveBitmapPng(bitmap, path);
    DWORD error = GetLastError();
    DeleteObject(bitmap);
    SetLastError(error);
    return saved;
}

BOOL SaveSnapshotForPeople(HWND hwnd, LPCWSTR name) {
    const char* folder = std::getenv("DTM_UI_SNAPSHOT_DIR");
    if (!folder || !*folder)
        return TRUE;
    std::wstring path = win32::WindowsPath(folder) + L"\\" + (name ? name : L"snapshot") + L".png";
    return SaveWindowPng(hwnd, path.c_str());
}

std::wstring DumpWindowTree(HWND hwnd) {
    std::wstring out;
    if (IsWindow(hwnd))
        DumpInto(out, hwnd, 0);
    return out;
}

} // namespace ui
