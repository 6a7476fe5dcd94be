// A parameter as a text field: label, state icon, edit and unit in one row. A committed edit
// (Return or leaving the field) becomes a text data event with the validator's verdict.
#pragma once

#include "userinterface/fdtcontrolbase.h"
#include "userinterface/iapplicationview.h"
#include "userinterface/validators.h"

#include "platform/ui/Controls.h"
#include "platform/ui/EditCommands.h"
#include "platform/win32/WindowImpl.h"

#include <memory>
#include <string>

class CFdtTextControl : public CWindowImpl<CFdtTextControl, CWindow, CControlWinTraits>,
                        public CEditCommands<CFdtTextControl>,
                        public CFdtControlBase {
public:
    DECLARE_WND_SUPERCLASS(nullptr, WC_EDITW)
    BEGIN_MSG_MAP(CFdtTextControl)
    CHAIN_MSG_MAP(CEditCommands<CFdtTextControl>)
    MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    CFdtTextControl(int controlId, IApplicationView* parentView, IUIController* controller,
                    bool iconToolTips);
    // The windows must not outlive the object that handles the edit's messages.
    ~CFdtTextControl() override;
    CFdtTextControl(const CFdtTextControl&) = delete;
    CFdtTextControl& operator=(const CFdtTextControl&) = delete;

    void CreateControl() override;
    void DestroyControl() override;
    void SetLabel(const std::wstring& text) override;
    std::wstring GetControlType() override { return L"FdtTextControl"; }
    // ControlData is outside input: a value that does not convert ends the update quietly with
    // what was applied kept.
    void SetControlData(IXMLDOMNode* node) override;
    // The edit is made read-only, never disabled, so that its text stays selectable.
    void UpdateEnabledState() override;

    SIZE GetSize() override;
    POINT GetPosition() override;
    void MoveTo(int x, int y) override { MoveItemTo(Windows(), x, y); }

    // Works on windows the control neither created nor owns (a dialog template's); handles that
    // are no windows are skipped. A read-only or disabled edit makes the control read-only.
    virtual void AttachWindows(HWND label, HWND stateIcon, HWND edit, HWND unit);
    virtual void SetUnit(const std::wstring& text);
    virtual void SetValidator(std::unique_ptr<IValidator> validator) { m_validator = std::move(validator); }
    // Negative: no limit.
    virtual void SetStringLength(int length);
    void SetAutoSize(bool autoSize) { m_autoSize = autoSize; }
    virtual void ShowControl(bool visible);
    // True without a validator.
    virtual bool Validate();
    virtual std::wstring GetValidationMessage() const { return m_validationMessage; }
    virtual void UpdateStateIcon();
    // Fires the user's edit, if there is one since the last commit or ControlData.
    virtual void CommitValue();

    HWND GetLabelWindow() const { return m_label; }
    HWND GetStateIconWindow() const { return m_stateIcon; }
    HWND GetUnitWindow() const { return m_unit; }

protected:
    // The edit window's style bits a derived control adds.
    virtual DWORD ExtraEditStyle() const { return 0; }
    // The text a commit reports for the edit's text.
    virtual std::wstring CommittedText(const std::wstring& text) const { return text; }

private:
    LRESULT OnKeyUp(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    void ApplyControlData(IXMLDOMNode* node);
    // False after cutting the text to the string length.
    bool TruncateToLimit();
    std::vector<HWND> Windows() const { return {m_label, m_stateIcon, m_hWnd, m_unit}; }

    std::unique_ptr<IValidator> m_validator;
    std::wstring m_validationMessage;
    HWND m_label = nullptr;
    HWND m_unit = nullptr;
    HWND m_stateIcon = nullptr;
    bool m_eventsBlocked = false;
    bool m_autoSize = false;
    int m_stringLength = -1;
};
