// What every edit model shares: the controller, the text resource and the DTM's interfaces it was
// given, the system tag, the ProgID, the function call and the user level; events dispatched to its
// own handlers; empty or permissive answers for everything an application may override.
#pragma once

#include "userinterface/iuieditmodel.h"
#include "userinterface/uievents.h"

#include "platform/com/ComPtr.h"
#include "platform/fdt/UserControlInterfaces.h"

#include <string>

// An override of SetUserLevel or ReleaseDtm calls the base too. User-interface thread only.
class CEditModelBase : public IUIEditModel, public IUIEventCallback {
public:
    void OnUpdateUI(int, const std::wstring&) override {}
    // Takes the DTM's interfaces (absent ones stay null); the DTM pointer itself is not kept.
    void Initialize(IUIController* controller, ITextResource* textResource, IDtm* dtm,
                    const std::wstring& systemTag, const std::wstring& progId) override;
    void CreateUI() override {}
    void ReleaseDtm() override;
    // The handler of the event's kind; false for a get event.
    bool HandleEvent(CUIEventBase* event) override;
    void OnHelpRequest(int, int) override {}
    void SetFunctionCall(const std::wstring& functionCall) override { m_functionCall = functionCall; }
    void SetUserLevel(const std::wstring& userLevel) override { m_userLevel = userLevel; }
    // The controller's user level and editing flag: editing is allowed when the DTM accepted the
    // registration and the user is not an "observer" (case-sensitive).
    bool IsEditingAllowed() override;
    bool CanClose() override { return true; }
    void OnViewStateChanged(int) override {}

    bool OnActionEvent(CActionEvent*) override { return false; }
    bool OnViewActivatedEvent(CViewActivatedEvent*) override { return false; }
    bool OnViewRequestEvent(CViewRequestEvent*) override { return false; }
    bool OnBitEnumSetEvent(CBitEnumSetEvent*) override { return false; }
    bool OnComboBoxSetEvent(CComboBoxSetEvent*) override { return false; }
    bool OnTextDataSetEvent(CTextDataSetEvent*) override { return false; }
    bool OnGenericSetEvent(CGenericSetEvent*) override { return false; }
    bool OnOptionSetEvent(COptionSetEvent*) override { return false; }

    IUIController* GetController() const { return m_controller; }
    ITextResource* GetTextResource() const { return m_textResource; }
    // A new reference; null without one.
    CComPtr<IDTMBaseServices> GetDtmServices() const { return m_dtmServices; }
    std::wstring GetFunctionCall() const { return m_functionCall; }
    // The "functionId" attribute in the functions schema's namespace, whatever its prefix; 0 when
    // there is none or it is no unsigned decimal number.
    ULONG GetFunctionId() const;
    // The DTM's text of the key as it answers it; "##" and the key without the DTM.
    std::wstring GetText(const std::wstring& key) const;

protected:
    CEditModelBase() = default;

    const std::wstring& GetSystemTag() const { return m_systemTag; }
    const std::wstring& GetProgId() const { return m_progId; }
    const std::wstring& GetUserLevel() const { return m_userLevel; }

private:
    IUIController* m_controller = nullptr;
    CComPtr<IFrameworkDtmExtension> m_extendedDtm;
    CComPtr<IDTMBaseServices> m_dtmServices;
    std::wstring m_systemTag;
    ITextResource* m_textResource = nullptr;
    std::wstring m_functionCall;
    std::wstring m_userLevel;
    std::wstring m_progId;
};
