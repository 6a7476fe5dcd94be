// A dialog that records what its controls tell it, for the tests of the common controls.
#pragma once

#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Input.h"
#include "platform/win32/Input.h"
#include "platform/win32/Module.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace test {

// A WM_COMMAND (code and id) or a WM_NOTIFY (code, id and a copy of its record).
struct CToldParent {
    UINT msg = 0;
    UINT code = 0;
    int id = 0;
    HWND from = nullptr;
    unsigned char record[128] = {};

    template <class T> const T& As() const {
        static_assert(sizeof(T) <= sizeof record);
        return *reinterpret_cast<const T*>(record);
    }
};

inline std::vector<CToldParent>& Told() {
    static std::vector<CToldParent> told;
    return told;
}
// What a WM_NOTIFY with this code answers (TCN_SELCHANGING's veto).
inline LRESULT& NotifyAnswer() {
    static LRESULT answer = 0;
    return answer;
}

// Run for each message told, after it is recorded: what the parent does in answer.
inline std::function<void(HWND dlg, const CToldParent&)>& OnTold() {
    static std::function<void(HWND, const CToldParent&)> on;
    return on;
}

inline INT_PTR RecordingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && lParam) {
        CToldParent t;
        t.msg = msg;
        t.code = HIWORD(wParam);
        t.id = LOWORD(wParam);
        t.from = reinterpret_cast<HWND>(lParam);
        Told().push_back(t);
        if (OnTold())
            OnTold()(dlg, t);
        return TRUE;
    }
    if (msg == WM_NOTIFY) {
        auto* header = reinterpret_cast<const NMHDR*>(lParam);
        CToldParent t;
        t.msg = msg;
        t.code = header->code;
        t.id = static_cast<int>(header->idFrom);
        t.from = header->hwndFrom;
        // As much as the notification's record holds.
        size_t size = header->code == NM_CLICK ? sizeof(NMITEMACTIVATE)
                      : header->code == LVN_ITEMCHANGED || header->code == LVN_ITEMCHANGING
                          ? sizeof(NMLISTVIEW)
                      : header->code == DTN_DATETIMECHANGE ? sizeof(NMDATETIMECHANGE)
                                                           : sizeof(NMHDR);
        std::memcpy(t.record, header, size);
        Told().push_back(t);
        if (OnTold())
            OnTold()(dlg, t);
        SetWindowLongPtrW(dlg, DWLP_MSGRESULT, NotifyAnswer());
        return TRUE;
    }
    return FALSE;
}

// A visible 300 x 200 unit dialog with the given items; what its controls tell it is in Told().
class ControlHost : public ::testing::Test {
protected:
    void Open(std::vector<ui::DialogItem> items, int cx = 300, int cy = 200) {
        ui::DialogTemplate t{WS_POPUP | WS_VISIBLE | DS_SETFONT,
                             0,
                             0,
                             0,
                             static_cast<short>(cx),
                             static_cast<short>(cy),
                             L"Host",
                             8,
                             L"MS Shell Dlg",
                             std::move(items)};
        dlg = ui::CreateDialogFromTemplate(win32::ThisModule(), t, nullptr, &RecordingProc, 0);
        ASSERT_NE(nullptr, dlg);
        Pump();
        Told().clear();
        NotifyAnswer() = 0;
    }
    void TearDown() override {
        if (dlg)
            DestroyWindow(dlg);
        Pump();
        Told().clear();
        OnTold() = nullptr;
    }
    void Pump() { robot.PumpUntilIdle(dlg); }
    HWND Item(int id) const { return GetDlgItem(dlg, id); }
    // The codes told, in order.
    std::vector<UINT> Codes() const {
        std::vector<UINT> codes;
        for (const CToldParent& t : Told())
            codes.push_back(t.code);
        return codes;
    }

    HWND dlg = nullptr;
    ui::CRobot robot;
};

} // namespace test
