// A bit-enumeration parameter: a label, a state icon and a column of check boxes, one per defined
// bit mask of the value.
#pragma once

#include "userinterface/attachedwindow.h"
#include "userinterface/fdtcontrolbase.h"
#include "userinterface/validators.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFdtBitEnumeratedControl;

// The check box of one mask; a click hands its new state to the owning control.
class CBitEnumeratedCheckBox : public CAttachableButton<CBitEnumeratedCheckBox> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"BUTTON")

    BEGIN_MSG_MAP(CBitEnumeratedCheckBox)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    CHAIN_MSG_MAP(CAttachableButton<CBitEnumeratedCheckBox>)
    END_MSG_MAP()

    CBitEnumeratedCheckBox(std::uint32_t mask, CFdtBitEnumeratedControl* owner)
        : m_mask(mask), m_owner(owner) {}

private:
    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);

    std::uint32_t m_mask;
    CFdtBitEnumeratedControl* m_owner;
};

// One entry of the control: a mask (normally one bit, any mask allowed) with its texts and, for a
// dialog's control, the check box window to attach to. Copies never share the check box.
class CBitEnumerator {
public:
    CBitEnumerator(const std::wstring& label, const std::wstring& toolTip, std::uint32_t value,
                   HWND window = nullptr)
        : m_label(label), m_toolTip(toolTip), m_value(value), m_window(window) {}
    CBitEnumerator(const CBitEnumerator& other)
        : m_label(other.m_label), m_toolTip(other.m_toolTip), m_value(other.m_value),
          m_window(other.m_window) {}
    CBitEnumerator& operator=(const CBitEnumerator& other);
    virtual ~CBitEnumerator();

    const std::wstring& GetLabel() const { return m_label; }
    const std::wstring& GetToolTip() const { return m_toolTip; }
    std::uint32_t GetValue() const { return m_value; }
    HWND GetWindow() const { return m_window; }
    CBitEnumeratedCheckBox* GetCheckBox() const { return m_checkBox.get(); }
    // The old box goes, with the window it created.
    void SetCheckBox(std::unique_ptr<CBitEnumeratedCheckBox> checkBox) { m_checkBox = std::move(checkBox); }

private:
    std::wstring m_label;
    std::wstring m_toolTip;
    std::uint32_t m_value;
    HWND m_window;
    std::unique_ptr<CBitEnumeratedCheckBox> m_checkBox;
};

class CFdtBitEnumeratedControl : public CFdtControlBase {
public:
    static constexpr int kRowGap = 10;

    CFdtBitEnumeratedControl(int controlId, IApplicationView* parentView, IUIController* controller,
                             bool iconToolTips);
    ~CFdtBitEnumeratedControl() override;

    void CreateControl() override;
    // The windows live until the control goes.
    void DestroyControl() override {}
    void SetLabel(const std::wstring& text) override;
    std::wstring GetControlType() override { return L"FdtBitEnumeratedControl"; }
    // Never fires. A value or enabled text that does not convert raises its conversion error with
    // the steps before it kept.
    void SetControlData(IXMLDOMNode* node) override;
    void UpdateEnabledState() override;

    SIZE GetSize() override { return GetItemSize(ItemWindows()); }
    POINT GetPosition() override { return GetItemPosition(ItemWindows()); }
    void MoveTo(int x, int y) override { MoveItemTo(ItemWindows(), x, y); }

    // Before CreateControl.
    void SetBitEnumerators(const std::vector<CBitEnumerator>& entries) { m_entries = entries; }
    // In place of CreateControl, over a dialog's windows, which stay the dialog's: the entries
    // whose window exists get their check box on it; a box the dialog disabled stays disabled.
    void AttachWindows(HWND label, HWND icon, const std::vector<CBitEnumerator>& entries);
    void SetValidator(std::unique_ptr<IValidator> validator) { m_validator = std::move(validator); }
    void EnableCheckBoxes(bool enabled);
    std::uint32_t GetValue() const { return m_value; }
    // A box of the mask was ticked or cleared by the user.
    void FireBitEnumSetEvent(std::uint32_t mask, bool ticked);

    HWND GetLabelWindow() const { return m_label; }
    HWND GetIconWindow() const { return m_icon; }
    // Null before CreateControl.
    HWND GetCheckBoxWindow(size_t index) const;

private:
    void AddCheckBox(CBitEnumerator& entry, std::unique_ptr<CBitEnumeratedCheckBox> box);
    std::vector<HWND> ItemWindows() const;
    void UpdateCheckStates();
    bool Validate();
    void UpdateStateIcon();

    HWND m_label = nullptr;
    HWND m_icon = nullptr;
    std::uint32_t m_value = 0;
    bool m_blockEvents = false;
    std::vector<CBitEnumerator> m_entries;
    std::unique_ptr<IValidator> m_validator;
    std::wstring m_validatorMessage;
    int m_checkBoxTextWidth = 0;
};
