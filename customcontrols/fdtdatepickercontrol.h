// A date parameter: label, state icon and a date picker that reports a new date to the edit model
// as "yyyy-mm-dd" when the user has finished choosing (drop-down closed, Return, focus lost). The
// picker is the control's own window.
#pragma once

#include "userinterface/fdtcontrolbase.h"
#include "userinterface/validators.h"

#include "platform/ui/DateTimePicker.h"
#include "platform/win32/WindowImpl.h"

#include <memory>
#include <string>
#include <vector>

class CFdtDatePickerControl
    : public CWindowImpl<CFdtDatePickerControl, CDateTimePickerCtrl, CControlWinTraits>,
      public CFdtControlBase {
public:
    DECLARE_WND_SUPERCLASS(nullptr, DATETIMEPICK_CLASSW)

    BEGIN_MSG_MAP(CFdtDatePickerControl)
    MESSAGE_HANDLER(OCM_NOTIFY, OnReflectedNotify)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    END_MSG_MAP()

    CFdtDatePickerControl(int controlId, IApplicationView* parentView, IUIController* controller,
                          bool iconToolTips);
    ~CFdtDatePickerControl() override;

    void CreateControl() override;
    void DestroyControl() override;
    void SetLabel(const std::wstring& text) override;
    std::wstring GetControlType() override { return L"FdtDatePickerControl"; }
    // Never fires, and forgets a change the user has not committed. An attribute that does not
    // convert ends the update silently, keeping what was applied.
    void SetControlData(IXMLDOMNode* node) override;
    // Disabled for good when read-only; otherwise enabled while the flag is set and editing allowed.
    void UpdateEnabledState() override;

    SIZE GetSize() override { return GetItemSize(ItemWindows()); }
    POINT GetPosition() override { return GetItemPosition(ItemWindows()); }
    void MoveTo(int x, int y) override { MoveItemTo(ItemWindows(), x, y); }

    // "yyyy-mm-dd" as the date of today in UTC with its year, month and day replaced; a text that
    // is not such a date leaves today.
    static SYSTEMTIME ParseDate(const std::wstring& text);
    static std::wstring FormatDate(const SYSTEMTIME& date);

    HWND GetLabelWindow() const { return m_label; }
    HWND GetIconWindow() const { return m_icon; }

private:
    LRESULT OnReflectedNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnKeyUp(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled);
    void Commit();
    bool Validate();
    void FireValueChanged();
    void UpdateState();
    std::wstring PickedDate() const;
    std::vector<HWND> ItemWindows() const { return {m_label, m_icon, m_hWnd}; }

    std::unique_ptr<IValidator> m_validator;
    std::wstring m_validatorErrorText;
    HWND m_label = nullptr;
    HWND m_icon = nullptr;
    bool m_blockEvents = false;
    bool m_changed = false;
    SYSTEMTIME m_rememberedDate{};
    bool m_droppedDown = false;
    // The Return that picked in the drop-down has committed already when its key comes up.
    bool m_returnClosedDropDown = false;
};
