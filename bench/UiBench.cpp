// The windowing layer: rendering a user interface of about 150 windows (1024 x 768) and saving it
// as PNG, and making and ending a dialog of 50 controls. Goals: under 100 ms and under 5 ms in the
// release preset.
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Snapshot.h"
#include "platform/win32/Module.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A frame of 1024 x 768: 6 panes, each with a group box, 12 labels and 12 edits, and 1 button.
HWND MakeUserInterface() {
    WNDCLASSEXW wc{};
    if (!GetClassInfoExW(nullptr, L"DtmBenchFrame", &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &DefWindowProcW;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(5 + 1));
        wc.lpszClassName = L"DtmBenchFrame";
        RegisterClassExW(&wc);
    }
    HWND frame = CreateWindowExW(0, L"DtmBenchFrame", L"Bench", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768,
                                 nullptr, nullptr, nullptr, nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    int id = 100;
    for (int pane = 0; pane < 6; ++pane) {
        int x = (pane % 3) * 340 + 4, y = (pane / 3) * 380 + 4;
        HWND group = CreateWindowExW(0, L"Button", L"Device parameters", WS_CHILD | WS_VISIBLE | BS_GROUPBOX,
                                     x, y, 336, 376, frame, nullptr, nullptr, nullptr);
        SendMessageW(group, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        for (int row = 0; row < 12; ++row) {
            std::wstring label = L"Parameter " + std::to_wstring(row + 1) + L" of the transmitter";
            HWND l = CreateWindowExW(0, L"Static", label.c_str(), WS_CHILD | WS_VISIBLE | SS_ENDELLIPSIS,
                                     x + 8, y + 20 + row * 28, 150, 20, frame, nullptr, nullptr, nullptr);
            HWND e = CreateWindowExW(0, L"Edit", L"12.345 bar", WS_CHILD | WS_VISIBLE | WS_BORDER, x + 164,
                                     y + 18 + row * 28, 160, 22, frame,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), nullptr, nullptr);
            SendMessageW(l, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    }
    HWND ok = CreateWindowExW(0, L"Button", L"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 940, 740, 80, 24,
                              frame, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return frame;
}

void BM_RenderAndSavePng(benchmark::State& state) {
    HWND frame = MakeUserInterface();
    std::string file =
        (std::filesystem::temp_directory_path() / ("dtm_bench_" + std::to_string(getpid()) + ".png"))
            .string();
    std::wstring path(file.begin(), file.end());
    int windows = 0;
    EnumChildWindows(
        frame, [](HWND, LPARAM count) { return ++*reinterpret_cast<int*>(count), TRUE; },
        reinterpret_cast<LPARAM>(&windows));
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::SaveWindowPng(frame, path.c_str()));
    state.counters["windows"] = windows + 1;
    DestroyWindow(frame);
    std::filesystem::remove(file);
}
BENCHMARK(BM_RenderAndSavePng)->Unit(benchmark::kMillisecond);

ui::DialogTemplate FiftyControls() {
    ui::DialogTemplate t{WS_POPUP | DS_SETFONT, 0, 0, 0, 400, 300, L"Fifty", 8, L"MS Shell Dlg", {}};
    for (int i = 0; i < 50; ++i) {
        short x = short((i % 5) * 80), y = short((i / 5) * 28);
        if (i % 3 == 0)
            t.items.push_back({L"Static", L"Label", -1, SS_LEFT | WS_VISIBLE, 0, x, y, 70, 10});
        else if (i % 3 == 1)
            t.items.push_back({L"Edit", L"", 100 + i, WS_TABSTOP | WS_BORDER | WS_VISIBLE, 0, x, y, 70, 12});
        else
            t.items.push_back(
                {L"Button", L"Check", 100 + i, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, x, y, 70, 10});
    }
    return t;
}

void BM_CreateAndDestroyDialogOf50(benchmark::State& state) {
    static const ui::DialogTemplate t = FiftyControls();
    for (auto _ : state) {
        HWND dlg = ui::CreateDialogFromTemplate(
            win32::ThisModule(), t, nullptr,
            [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG; }, 0);
        DestroyWindow(dlg);
    }
}
BENCHMARK(BM_CreateAndDestroyDialogOf50)->Unit(benchmark::kMillisecond);

} // namespace
