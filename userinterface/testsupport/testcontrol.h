// A user control for host tests: the composite control with the host and an edit model that builds
// a tree of three views, OK, Cancel and Apply, and writes what it is asked into a log. Its dialog
// is 300 x 200 dialog units.
#pragma once

#include "userinterface/editmodelbase.h"
#include "userinterface/fdtactivexcontrol.h"
#include "userinterface/testsupport/framedoubles.h"

#include "common/UserInterfaceIds.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/ui/CompositeControl.h"
#include "platform/win32/Module.h"

#include <functional>
#include <stdexcept>

namespace uitest {

// Views 1 to 3 under a tree of three items; views are plain windows in the application area.
class CTestEditModel : public CEditModelBase {
public:
    explicit CTestEditModel(CallLog& log) : m_log(log) {}

    void Initialize(IUIController* controller, ITextResource* textResource, IDtm* dtm,
                    const std::wstring& systemTag, const std::wstring& progId) override {
        m_log.push_back(L"initialize " + systemTag + L" " + progId);
        CEditModelBase::Initialize(controller, textResource, dtm, systemTag, progId);
    }
    void SetFunctionCall(const std::wstring& functionCall) override {
        m_log.push_back(L"function call");
        CEditModelBase::SetFunctionCall(functionCall);
    }
    void SetUserLevel(const std::wstring& userLevel) override {
        m_log.push_back(L"user level " + userLevel);
        CEditModelBase::SetUserLevel(userLevel);
    }
    void CreateUI() override {
        m_log.push_back(std::wstring(L"create") + (GetController()->IsBusy() ? L" busy" : L"") +
                        (GetController()->IsEditingEnabled() ? L" editing" : L""));
        if (failCreateUI)
            throw std::runtime_error("no layout");
        INavigationArea* tree = GetController()->GetNavigationArea();
        TreeItemInfo* first = tree->AddItem(1, L"Device", nullptr, nullptr);
        tree->AddItem(2, L"Process", first->item, nullptr);
        tree->AddItem(3, L"Setup", nullptr, nullptr);
        IActionArea* actions = GetController()->GetActionArea();
        actions->AddButton(ACTION_OK, L"OK", kActionButtonRight);
        actions->AddButton(ACTION_CANCEL, L"Cancel", kActionButtonRight);
        actions->AddButton(ACTION_APPLY, L"Apply", kActionButtonRight);
        if (onCreateUI)
            onCreateUI();
    }
    void ReleaseDtm() override {
        m_log.push_back(L"release dtm");
        CEditModelBase::ReleaseDtm();
    }
    bool CanClose() override { return canClose; }
    void OnUpdateUI(int id, const std::wstring& data) override {
        m_log.push_back(L"notification " + std::to_wstring(id) + L" " + data);
        if (onUpdateUI)
            onUpdateUI(id);
    }
    bool OnViewRequestEvent(CViewRequestEvent* event) override {
        const int id = event->GetViewId();
        m_log.push_back(L"view request " + std::to_wstring(id));
        auto* view = new CRecordingView(m_log, id, GetController()->GetApplicationAreaWindow());
        if (!GetController()->RegisterView(id, view))
            delete view;
        return true;
    }
    bool OnActionEvent(CActionEvent* event) override {
        m_log.push_back(L"action " + std::to_wstring(event->GetActionId()));
        if (onAction)
            onAction();
        return true;
    }
    // The data events of the controls, answered with the reply when one is set.
    bool OnTextDataSetEvent(CTextDataSetEvent* event) override {
        return Written(event, L"text " + event->GetTag() + L" " + event->GetValue() +
                                  (event->IsValid() ? L"" : L" invalid"));
    }
    bool OnComboBoxSetEvent(CComboBoxSetEvent* event) override {
        return Written(event,
                       L"choice " + event->GetTag() + L" " + std::to_wstring(event->GetSelectedIndex()));
    }
    bool OnGenericSetEvent(CGenericSetEvent* event) override {
        return Written(event, L"generic " + event->GetTag() + L" " + event->GetValue());
    }

    bool canClose = true;
    bool failCreateUI = false;
    std::function<void()> onCreateUI;
    std::function<void()> onAction;
    std::function<void(int)> onUpdateUI;
    std::wstring reply; // of the data events; empty: none

private:
    bool Written(CUIEventBase* event, const std::wstring& entry) {
        m_log.push_back(entry);
        if (!reply.empty())
            event->SetReplyText(reply);
        return true;
    }

    CallLog& m_log;
};

inline const ui::DialogTemplate kTestControlTemplate{WS_CHILD | DS_SETFONT, 0, 0, 0, 300, 200, L"", 8,
                                                     L"MS Shell Dlg",       {}};

class CTestControl
    : public CFdtActiveXControl<CTestControl, IDtmActiveXControl, IDtmActiveXControl, IUpdateUI> {
public:
    enum { IDD = 4100 };
    static constexpr wchar_t kProgId[] = L"Test.FrameworkCtrl";

    CTestControl() {
        ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kTestControlTemplate);
        SetProgId(kProgId);
        SetEditModel(&editModel);
        SetDeferUpdates(true);
    }

    CallLog log;
    CTestEditModel editModel{log};
};

} // namespace uitest
