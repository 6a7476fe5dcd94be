// A bit-enumeration parameter as the about deliverable's control set knows it: a label, a state
// icon and one check box per bit number, with the value read again from the edit model on refresh.
#pragma once

#include "userinterface/fdtcontrolbase.h"
#include "userinterface/validators.h"

#include "platform/win32/WindowImpl.h"

#include <memory>
#include <string>
#include <vector>

class CFdtBitEnumControl;

// The check box of one bit; a click hands the bit and its new state to the owning control.
class CCheckBoxButton : public CWindowImpl<CCheckBoxButton, CWindow, CControlWinTraits> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"BUTTON")

    BEGIN_MSG_MAP(CCheckBoxButton)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    END_MSG_MAP()

    CCheckBoxButton(int bit, int flags, CFdtBitEnumControl* owner)
        : m_bit(bit), m_flags(flags), m_owner(owner) {}
    int GetBit() const { return m_bit; }
    int GetFlags() const { return m_flags; }

private:
    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);

    int m_bit;
    int m_flags;
    CFdtBitEnumControl* m_owner;
};

// The mask is never negative: bit numbers run from 0 to 30.
class CFdtBitEnumControl : public CFdtControlBase {
public:
    static constexpr int kLabelHeight = 32;
    static constexpr int kCheckBoxWidth = 160;
    static constexpr int kCheckBoxHeight = 16;
    static constexpr int kRowGap = 10;
    static constexpr int kIconSize = 16;
    static constexpr int kMaxBit = 30;

    // One bit of the value with its label.
    struct Bit {
        std::wstring label;
        int bit;
        int flags = 0;
    };

    CFdtBitEnumControl(int controlId, IApplicationView* parentView, IUIController* controller);
    ~CFdtBitEnumControl() override;

    void CreateControl() override;
    // The windows live until the control goes.
    void DestroyControl() override {}
    void SetLabel(const std::wstring& text) override;
    std::wstring GetControlType() override { return L"FdtBitEnumControl"; }
    // Never fires. A value that is no mask of bits 0 to 30 raises its conversion error with the
    // steps before it kept.
    void SetControlData(IXMLDOMNode* node) override;
    // The boxes are enabled while the control is, unless its element disabled it.
    void UpdateEnabledState() override;

    SIZE GetSize() override { return GetItemSize(ItemWindows()); }
    POINT GetPosition() override { return GetItemPosition(ItemWindows()); }
    void MoveTo(int x, int y) override { MoveItemTo(ItemWindows(), x, y); }

    // Before CreateControl; bit numbers outside 0 to 30 raise std::out_of_range.
    void SetBits(const std::vector<Bit>& bits);
    void SetValidator(std::unique_ptr<IValidator> validator) { m_validator = std::move(validator); }
    // The bit set or cleared; a changed mask goes to the edit model.
    void SetBit(int bit, bool state);
    // The value as the edit model answers it; without an answer the boxes are cleared and disabled.
    void Refresh();

    int GetValue() const { return m_nBitEnumValue; }
    bool IsInconsistent() const { return m_inconsistent; }
    int GetInconsistentValue() const { return m_inconsistentValue; }
    HWND GetLabelWindow() const { return m_label; }
    HWND GetIconWindow() const { return m_icon; }
    // Null before CreateControl.
    HWND GetCheckBoxWindow(size_t index) const;

private:
    struct Entry {
        Bit bit;
        std::unique_ptr<CCheckBoxButton> box;
    };

    std::vector<HWND> ItemWindows() const;
    void EnableCheckBoxes(bool enabled);
    void UpdateCheckStates();
    bool Validate();
    void UpdateStateIcon();

    HWND m_label = nullptr;
    HWND m_icon = nullptr;
    int m_nBitEnumValue = 0;
    int m_inconsistentValue = 0;
    bool m_blockEvents = false;
    bool m_inconsistent = false;
    std::vector<Entry> m_oInternal;
    std::unique_ptr<IValidator> m_validator;
    std::wstring m_validatorMessage;
};
