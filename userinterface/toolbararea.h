// The row of small icon buttons at the top of a user control; a click becomes an action event.
#pragma once

#include "userinterface/iinternalupdateui.h"
#include "userinterface/itoolbararea.h"
#include "userinterface/iwindowvisibility.h"

#include "platform/ui/GdiWrappers.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Toolbar.h"
#include "platform/win32/WindowImpl.h"

#include <string>
#include <list>

class IUIController;
class ITextResource;

// Superclasses the toolbar under a class name of its own module, so that modules linking the
// framework never run each other's window procedure.
class CToolbarArea : public CWindowImpl<CToolbarArea, CToolBarCtrl, CControlWinTraits>,
                     public IInternalUpdateUI,
                     public IToolbarArea,
                     public IWindowVisibility {
public:
    DECLARE_WND_SUPERCLASS(nullptr, TOOLBARCLASSNAMEW)

    BEGIN_MSG_MAP_EX(CToolbarArea)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    MSG_WM_SIZE(OnSize)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    // Longer tooltips are cut to this many characters and "...".
    static constexpr size_t kMaxToolTipLength = 255;

    CToolbarArea() = default;
    ~CToolbarArea() override;
    CToolbarArea(const CToolbarArea&) = delete;
    CToolbarArea& operator=(const CToolbarArea&) = delete;

    HWND Create(HWND parent);
    void SetController(IUIController* controller) { m_controller = controller; }
    void SetTextResource(ITextResource* textResource) { m_textResource = textResource; }
    int GetHeight() const { return m_height; }

    // IToolbarArea
    void AddButton(int commandId, HICON icon, int state, const std::wstring& toolTip) override;
    void AddButtonFromResource(int commandId, UINT resourceId, int state,
                               const std::wstring& toolTip) override;
    void AddButtonFromFile(int commandId, const std::wstring& path, int state,
                           const std::wstring& toolTip) override;
    void RemoveButton(int commandId) override;
    void EnableButton(int commandId, bool enable) override;
    void AddSeparator() override;
    bool GetToolTipText(int commandId, NMTTDISPINFOW* info) override;

    // IWindowVisibility: the flag only.
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() override { return m_visible; }

    // IInternalUpdateUI: the toolbar follows no notification.
    void OnUpdateUI(int, const std::wstring&) override {}

private:
    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    void OnSize(UINT, SIZE) {}

    void AddBitmapButton(int commandId, HBITMAP bitmap, COLORREF mask, int state,
                         const std::wstring& toolTip);
    void AddButtonCommon(int commandId, int imageIndex, int state, const std::wstring& toolTip);

    bool m_visible = true;
    int m_height = 0;
    IUIController* m_controller = nullptr;
    std::list<CBitmap> m_bitmaps;
    ITextResource* m_textResource = nullptr;
    CImageList m_imageList;
    std::wstring m_toolTipText;
};
