// The button row at the bottom of a user control: a left-hand and a right-hand group of push
// buttons, and a company logo or a caption text at the left end. A click becomes a CActionEvent
// with the button's action id for the controller. A child dialog of the control's frame.
#pragma once

#include "userinterface/iactionarea.h"
#include "userinterface/iinternalupdateui.h"
#include "userinterface/iwindowvisibility.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DialogImpl.h"
#include "platform/ui/GdiWrappers.h"

#include <string>
#include <vector>

class IUIController;

class CActionArea : public CDialogImpl<CActionArea>,
                    public IInternalUpdateUI,
                    public IActionArea,
                    public IWindowVisibility {
public:
    enum { IDD = 105 };

    CActionArea() = default;
    ~CActionArea() override;
    CActionArea(const CActionArea&) = delete;
    CActionArea& operator=(const CActionArea&) = delete;

    // The area as a child of parent, from the library's own template.
    HWND Create(HWND parent);
    void SetController(IUIController* controller) { m_controller = controller; }
    // What the host's frame layout gives the area.
    int GetHeight() const { return m_height; }

    void EnableButton(int actionId, bool enable) override;
    void EnableAllButtons(bool enable) override;
    bool AddButtonEx(int actionId, const std::wstring& label, int alignment, const RECT& rect) override;
    bool AddButton(int actionId, const std::wstring& label, int alignment) override;
    bool RemoveButton(int actionId) override;
    bool SetLogo(const std::wstring& path) override;
    bool SetCaption(const std::wstring& text, const LOGFONTW& font, COLORREF colour) override;
    void RemoveAllButtons() override;
    bool SetButtonText(const std::wstring& label, int actionId) override;

    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() override { return m_visible; }

    // The area follows no notification.
    void OnUpdateUI(int, const std::wstring&) override {}

    BEGIN_MSG_MAP_EX(CActionArea)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    COMMAND_CODE_HANDLER(BN_CLICKED, OnButtonClicked)
    MESSAGE_HANDLER(WM_HELP, OnHelp)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

private:
    enum class Mode { Nothing, Caption, Logo };

    struct ActionEntry {
        HWND button;
        int actionId;
        int alignment;
    };

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnButtonClicked(WORD, WORD, HWND button, BOOL&);
    LRESULT OnHelp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);

    ActionEntry* Find(int actionId);
    // Places the logo or caption and the two button groups; false when there is nothing to place.
    bool Layout();
    void MeasureCaption();
    void Repaint();

    int m_height = 0;
    bool m_visible = true;
    IUIController* m_controller = nullptr;
    std::vector<ActionEntry> m_entries;
    // Height of the logo and of the caption font.
    int m_imageMaxHeight = 0;
    std::wstring m_caption;
    LOGFONTW m_captionFont{};
    COLORREF m_captionColour = 0;
    COLORREF m_transparentColour = 0xFFFFFF;
    CBitmap m_logo;
    Mode m_mode = Mode::Nothing;
    RECT m_logoRect{};
};
