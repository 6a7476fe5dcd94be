// CUserDialog: a message box shown by the frame application through the container services.
#pragma once

#include "DeviceModel/DTMBaseInterfaces.h"

#include <string>

class IContainerServices;

// Short-lived, kept on the caller's stack; keeps no state between calls and takes no lock. The
// call returns when the frame has answered.
class CUserDialog : public IUserDialog {
public:
    // The container services must outlive the object and be set when a dialog is shown.
    explicit CUserDialog(IContainerServices* containerServices) : m_pContainerServices(containerServices) {}
    ~CUserDialog() override = default;

    // A message with the single button OK. Failures (526 for a document that does not validate)
    // pass to the caller; what the frame answers is not looked at.
    void ShowDialog(LONG messageType, const std::wstring& title, const std::wstring& text);
    // The pressed button in the result numbering ("nobutton" 0 ... "buttonNo" 7); 0 whenever
    // anything failed, including an answer without a result. Never throws.
    LONG ShowDialog(LONG messageType, const std::wstring& title, const std::wstring& text, LONG buttons,
                    LONG defaultButton) override;

private:
    // Fills the template and has the frame show it; the frame's answer.
    std::wstring Show(const wchar_t* messageTemplate, LONG messageType, const std::wstring& title,
                      const std::wstring& text, const LONG* buttons, const LONG* defaultButton);

    IContainerServices* m_pContainerServices;
};
