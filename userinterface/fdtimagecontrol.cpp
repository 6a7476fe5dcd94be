#include "userinterface/fdtimagecontrol.h"

#include "userinterface/globalutilities.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/uievents.h"

#include "common/Conversions.h"
#include "common/StringUtilities.h"
#include "common/XMLComHelpers.h"
#include "platform/ui/Image.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"

#include <exception>

CFdtImageControl::CFdtImageControl(int controlId, IApplicationView* parentView, IUIController* controller)
    : CFdtControlBase(controlId, parentView, controller, false) {}

CFdtImageControl::~CFdtImageControl() {
    if (IsWindow())
        DestroyWindow();
}

void CFdtImageControl::SetImagePath(const std::wstring& path) {
    m_fromFile = !path.empty();
    if (!m_fromFile)
        m_imagePath.clear();
    else if (win32::IsAbsolutePath(path))
        m_imagePath = path;
    else
        m_imagePath =
            CStringUtilities::Join(CGlobalUtilities::GetModuleDirectory(win32::ThisModule()), path, L"\\");
}

void CFdtImageControl::SetResourceId(int resourceId) {
    m_resourceId = resourceId;
    SetImagePath(L"");
}

void CFdtImageControl::SetImageSize(int width, int height) {
    m_requestedSize = SIZE{width, height};
    m_naturalSize = width == 0 || height == 0;
}

bool CFdtImageControl::LoadBitmap() {
    UINT flags = LR_CREATEDIBSECTION;
    if (m_naturalSize)
        flags |= LR_DEFAULTSIZE;
    if (m_fromFile)
        flags |= LR_LOADFROMFILE;
    const int width = m_naturalSize ? 0 : m_requestedSize.cx;
    const int height = m_naturalSize ? 0 : m_requestedSize.cy;
    HANDLE loaded = m_fromFile
                        ? ::LoadImageW(nullptr, m_imagePath.c_str(), IMAGE_BITMAP, width, height, flags)
                        : ::LoadImageW(win32::ThisModule(), MAKEINTRESOURCEW(m_resourceId), IMAGE_BITMAP,
                                       width, height, flags);
    if (!loaded)
        return false;
    m_bitmap.Attach(static_cast<HBITMAP>(loaded));
    if (m_naturalSize)
        m_bitmap.GetSize(m_requestedSize);
    return true;
}

void CFdtImageControl::CreateControl() {
    if (!LoadBitmap())
        return;
    if (Create(m_parentView->GetWindow(), rcDefault, nullptr, WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_BITMAP))
        SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(static_cast<HBITMAP>(m_bitmap)));
}

void CFdtImageControl::DestroyControl() {
    if (IsWindow())
        DestroyWindow();
}

void CFdtImageControl::SetControlData(IXMLDOMNode* node) {
    try {
        ApplyControlData(node);
    } catch (const std::exception&) {
        // ControlData is outside input: what was applied stays.
    }
}

void CFdtImageControl::ApplyControlData(IXMLDOMNode* node) {
    m_refreshing = false;
    ReadAvailable(node);
    ReadSemanticError(node);
    ReadRefreshing(node);
    ReadEnabled(node);
    UpdateEnabledState();
    ReadModified(node);
    const auto number = [node](const wchar_t* xpath) {
        return CConversions::to_int(CGlobalUtilities::GetNodeValue(node, xpath, L"0"), 10);
    };
    SetImageSize(number(L"./@width"), number(L"./@height"));
    if (xmlcom::SelectSingleNode(node, L"./@imagePath"))
        SetImagePath(CGlobalUtilities::GetNodeValue(node, L"./@imagePath", L""));
    else if (xmlcom::SelectSingleNode(node, L"./@resourceId"))
        SetResourceId(number(L"./@resourceId"));
    else
        return;
    // The old bitmap goes only once the window shows the new one.
    HBITMAP previous = m_bitmap.Detach();
    if (!LoadBitmap()) {
        m_bitmap.Attach(previous);
        return;
    }
    if (IsWindow())
        SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(static_cast<HBITMAP>(m_bitmap)));
    if (previous)
        ::DeleteObject(previous);
}

void CFdtImageControl::UpdateEnabledState() {
    if (IsWindow())
        EnableWindow(IsEnabled());
}

LRESULT CFdtImageControl::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (!m_controller || m_actionId == -1) {
        handled = FALSE;
        return 0;
    }
    CActionEventImpl event(m_actionId);
    m_controller->FireEvent(&event);
    return 0;
}
