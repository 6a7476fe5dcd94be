#include "platform/ui/AxDialogImpl.h"

#include "platform/win32/Error.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct CInitData {
    std::mutex lock;
    std::map<std::pair<HINSTANCE, int>, ui::ax_detail::InitStates> byDialog;
};

CInitData& InitData() {
    static CInitData data;
    return data;
}

// The dialog's states while it is made, the previous ones again however the creation ends.
struct CPendingStates {
    explicit CPendingStates(const ui::ax_detail::InitStates* states)
        : m_previous(ui::ax_detail::SetPendingInitStates(states)) {}
    ~CPendingStates() { ui::ax_detail::SetPendingInitStates(m_previous); }
    CPendingStates(const CPendingStates&) = delete;
    CPendingStates& operator=(const CPendingStates&) = delete;

private:
    const ui::ax_detail::InitStates* m_previous;
};

} // namespace

namespace ui {

void RegisterDialogInitData(HINSTANCE module, int dialogId, ax_detail::InitStates states) {
    std::lock_guard<std::mutex> g(InitData().lock);
    InitData().byDialog[{module, dialogId}] = std::move(states);
}

HWND CreateAxDialog(HINSTANCE module, int dialogId, HWND hWndParent, DLGPROC lpDialogFunc,
                    LPARAM dwInitParam) {
    const DialogTemplate* found = FindDialogTemplate(module, dialogId);
    if (!found) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    DialogTemplate t = *found;
    for (DialogItem& item : t.items) {
        if (item.className && item.className[0] == L'{') {
            item.text = item.className;
            item.className = AX_HOST_WINDOW_CLASS;
        }
    }
    ax_detail::InitStates states;
    {
        std::lock_guard<std::mutex> g(InitData().lock);
        auto it = InitData().byDialog.find({module, dialogId});
        if (it != InitData().byDialog.end())
            states = it->second;
    }
    CPendingStates pending(&states);
    return CreateDialogFromTemplate(module, t, hWndParent, lpDialogFunc, dwInitParam);
}

} // namespace ui
