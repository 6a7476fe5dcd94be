// The offline parameterisation user interface: the navigation tree and the views from the DTM's
// layouts over its offline data set, every entry written into that data set, and OK, Apply and
// Cancel committing or discarding the DTM's edit session.
#pragma once

#include "Calderis/methodproxy.h"
#include "Calderis/viewhistory.h"
#include "userinterface/editmodelbase.h"

#include "platform/fdt/UserControlInterfaces.h"
#include "platform/ui/Image.h"
#include "platform/win32/Handle.h"

#include <memory>
#include <string>
#include <vector>

class CParameterDescriptionFactory;

struct CIconHandleTraits {
    using Type = HICON;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type icon) { return icon != nullptr; }
    static void Close(Type icon) { DestroyIcon(icon); }
};

// Every DTM call carries the ProgID and the offline data set. A failing DTM call leaves as
// _com_error, except where a write, a notification or the handle check drops it. User-interface
// thread only.
class CEditModel : public CEditModelBase {
public:
    CEditModel();
    ~CEditModel() override;

    void CreateUI() override;
    void OnUpdateUI(int id, const std::wstring& data) override;
    void ReleaseDtm() override;
    bool HandleEvent(CUIEventBase* event) override;
    void SetUserLevel(const std::wstring& userLevel) override;
    // False while a method runs, after telling the user why.
    bool CanClose() override;
    void OnViewStateChanged(int viewId) override;

    bool OnActionEvent(CActionEvent* event) override;
    bool OnViewActivatedEvent(CViewActivatedEvent* event) override;
    bool OnViewRequestEvent(CViewRequestEvent* event) override;
    bool OnBitEnumSetEvent(CBitEnumSetEvent* event) override;
    bool OnComboBoxSetEvent(CComboBoxSetEvent* event) override;
    bool OnTextDataSetEvent(CTextDataSetEvent* event) override;
    bool OnGenericSetEvent(CGenericSetEvent* event) override;
    bool OnOptionSetEvent(COptionSetEvent* event) override;

    bool IsModified() const { return m_modified; }

private:
    CComPtr<IParameterAccess> ParameterAccess() const;
    CComPtr<IUserInteraction> UserInteraction() const;

    void BuildUI();
    void BuildNavigation(IParameterAccess* access);
    void CreateView(ULONG viewId);
    void LoadViewData(ULONG viewId);
    void LoadActiveViewData();
    void ReloadLayoutOfActiveView();
    // False when the DTM refused the commit: nothing is committed and the user is told.
    bool ApplyData(IParameterAccess* access);
    void ApplyIdentification();
    void CreateActionButtons();
    void CreateToolbar();
    void ShowLockState();
    void EnableFrameButtons(bool enable);
    void OnLanguageChanged(const std::wstring& data);
    // Writes the text for the event's parameter: an accepted one marks the data set modified, a
    // refusal becomes the event's reply.
    void WriteValue(CDataEvent* event, const std::wstring& value);
    void ShowMessage(const std::wstring& textKey);

    LONG m_mode = 0;
    std::unique_ptr<CParameterDescriptionFactory> m_parameterDescriptions;
    CMethodProxy m_methodProxy;
    bool m_modified = false;
    std::vector<ULONG> m_treeViewIds;
    ULONG m_previousViewId = 0;
    ULONG m_currentViewId = 0;
    CViewHistory m_viewHistory;
    win32::CUniqueHandle<CIconHandleTraits> m_printIcon;
};
