// A bitmap in a view, from a file or a resource of the module, at its own or a given size; a click
// can start an action as a button does.
#pragma once

#include "userinterface/fdtcontrolbase.h"
#include "userinterface/iapplicationview.h"

#include "platform/ui/Controls.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/win32/WindowImpl.h"

#include <string>

class CFdtImageControl : public CWindowImpl<CFdtImageControl, CWindow, CControlWinTraits>,
                         public CFdtControlBase {
public:
    DECLARE_WND_SUPERCLASS(nullptr, WC_STATICW)
    BEGIN_MSG_MAP(CFdtImageControl)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    CFdtImageControl(int controlId, IApplicationView* parentView, IUIController* controller);
    // The window must not outlive the object that handles its messages.
    ~CFdtImageControl() override;
    CFdtImageControl(const CFdtImageControl&) = delete;
    CFdtImageControl& operator=(const CFdtImageControl&) = delete;

    // Empty: the bitmap comes from the resource id. A relative path is taken from the folder of
    // the module that holds the control; a rooted one or one with a drive is used as given.
    void SetImagePath(const std::wstring& path);
    void SetResourceId(int resourceId);
    // A width or height of 0 loads the bitmap at its own size.
    void SetImageSize(int width, int height);
    // -1: a click sends nothing.
    void SetActionId(int actionId) { m_actionId = actionId; }
    // False keeps the bitmap held before.
    bool LoadBitmap();
    bool HasNoBitmap() const { return m_bitmap.IsNull(); }
    HBITMAP GetBitmap() const { return m_bitmap; }

    // Without a bitmap no window is made.
    void CreateControl() override;
    void DestroyControl() override;
    void SetLabel(const std::wstring& text) override { SetWindowTextOf(m_hWnd, text); }
    std::wstring GetControlType() override { return L"FdtImageControl"; }
    // A value that does not convert, or neither a path nor a resource id, ends the update quietly;
    // a bitmap that does not load keeps the one shown.
    void SetControlData(IXMLDOMNode* node) override;
    void UpdateEnabledState() override;

    SIZE GetSize() override { return GetItemSize({m_hWnd}); }
    POINT GetPosition() override { return GetItemPosition({m_hWnd}); }
    void MoveTo(int x, int y) override { MoveItemTo({m_hWnd}, x, y); }

private:
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled);
    void ApplyControlData(IXMLDOMNode* node);

    std::wstring m_imagePath;
    int m_resourceId = 0;
    SIZE m_requestedSize{0, 0};
    bool m_naturalSize = true;
    bool m_fromFile = true;
    int m_actionId = -1;
    CBitmap m_bitmap;
};
