// The header band of a user control: a device picture at the left, a company logo at the right and
// three text lines between them on a white ground. A child dialog of the control's frame.
#pragma once

#include "userinterface/iidentificationarea.h"
#include "userinterface/iinternalupdateui.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DialogImpl.h"
#include "platform/ui/GdiWrappers.h"

#include <string>

class CIdentificationArea : public CDialogImpl<CIdentificationArea>,
                            public IInternalUpdateUI,
                            public IIdentificationArea {
public:
    enum { IDD = 107 };
    // The three text lines.
    enum { IDC_TITLE = 108, IDC_INFO_LINE = 109, IDC_SUBTITLE = 110 };

    CIdentificationArea() = default;
    ~CIdentificationArea() override;
    CIdentificationArea(const CIdentificationArea&) = delete;
    CIdentificationArea& operator=(const CIdentificationArea&) = delete;

    // The area as a child of parent, from the library's own template.
    HWND Create(HWND parent);
    // What the host's frame layout gives the area.
    int GetHeight() const { return m_height; }

    bool SetTitle(const std::wstring& text) override;
    bool SetSubtitle(const std::wstring& text) override;
    bool SetInfoLine(const std::wstring& text) override;
    void SetDeviceImage(HBITMAP bitmap) override;
    void SetDeviceImageResource(UINT resourceId) override;
    void SetDeviceImageFile(const std::wstring& path) override;
    void SetLogo(HBITMAP bitmap) override;
    void SetLogoResource(UINT resourceId) override;
    void SetLogoFile(const std::wstring& path) override;

    // The area follows no notification.
    void OnUpdateUI(int, const std::wstring&) override {}

    BEGIN_MSG_MAP_EX(CIdentificationArea)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColorStatic)
    END_MSG_MAP()

private:
    // One picture: the area's own bitmap, at most as high as the area allows, shown by a static.
    class CPicture {
    public:
        void Attach(HWND picture) { m_static = picture; }
        HWND Window() const { return m_static; }
        // A bitmap file or a resource of this module; a failed load leaves the picture empty.
        void Load(LPCWSTR name, HINSTANCE module, int heightLimit);
        // A copy of the caller's bitmap.
        void Copy(HBITMAP bitmap, int heightLimit);

    private:
        void Show(HBITMAP bitmap);

        HWND m_static = nullptr;
        CBitmap m_bitmap;
    };

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCtlColorStatic(UINT, WPARAM, LPARAM, BOOL&);

    void Layout();

    int m_height = 0;
    // The largest picture height.
    int m_imageHeightLimit = 0;
    CPicture m_logo;
    CPicture m_deviceImage;
    COLORREF m_backgroundColour = RGB(255, 255, 255);
    CBrush m_backgroundBrush;
};
