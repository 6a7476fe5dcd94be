// Runs a device method for a user control: takes the frame over while it runs, shows each page the
// DTM sends as a view of its own, collects the user's entries into the page and sends it back when
// a page button is pressed.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/fdt/MethodInteraction.h"
#include "platform/xml/XmlDom.h"

#include <string>

class CUIEventBase;
class IUIController;

// User-interface thread only. Failing DTM calls leave as _com_error.
class CMethodProxy {
public:
    CMethodProxy() = default;
    CMethodProxy(const CMethodProxy&) = delete;
    CMethodProxy& operator=(const CMethodProxy&) = delete;
    virtual ~CMethodProxy() = default;

    // The DTM is asked for IMethodInteraction; without it the proxy starts nothing.
    void Initialize(IUIController* controller, IUnknown* dtm);
    void SetProgId(const std::wstring& progId) { m_progId = progId; }

    // The method named by a view button's tag; ignored while one runs or when the DTM declines.
    void StartMethod(const std::wstring& tag);
    // For a method the DTM started on its own: its pages come as 1600, its end as 1601.
    void EnterMethodMode();
    // Does not restore the frame: the caller is being released.
    void CancelMethod();
    bool IsMethodRunning() const { return m_running; }

    // True when the notification belongs to the method dialog; the caller then leaves it alone.
    bool OnNotification(long id, const std::wstring& data);
    // True when the event was taken as input to the shown page.
    bool OnButtonEvent(CUIEventBase* event);
    void EnableOkButton(bool enable);

private:
    void ShowMethodPage(const std::wstring& data);
    void SetPageValue(const std::wstring& tag, const std::wstring& value);
    void FocusView(int viewId);
    void TakeFrameOver();
    void RestoreFrame();
    void LockPage();

    IUIController* m_controller = nullptr;
    CComPtr<IMethodInteraction> m_methodInteraction;
    bool m_running = false;
    bool m_externalMode = false;
    CComPtr<IXMLDOMDocument2> m_pageDocument;
    int m_viewBeforeMethod = -1;
    bool m_navigationHiddenBeforeMethod = false;
    std::wstring m_progId;
    std::wstring m_savedUserLevel;
};
