// IMethod: one device method as the method store, the operations entry and the user-interface
// description see it. The method runtime implements it.
#pragma once

#include "platform/base/Types.h"

#include <string>

class IMethod {
public:
    virtual ~IMethod() = default;
    // One run to its end on the calling thread; the method's own failures are caught inside. The
    // caller id is the notification key of the user control that started the run (empty for an
    // action); the result text is also returned.
    virtual std::wstring Execute(std::wstring& result, const std::wstring& argument,
                                 const std::wstring& callerId, IMethod* parent) = 0;
    // Asks the run to stop at its next dialog; returns at once. Any thread.
    virtual void Cancel() = 0;
    virtual IMethod* GetParent() = 0;
    virtual IMethod* GetRunningAbortMethod() = 0;
    // Hands a response document to the waiting dialog. Any thread.
    virtual void SetResponse(const std::wstring& response) = 0;
    virtual LONG GetId() = 0;
    virtual std::wstring GetName() = 0;
    virtual std::wstring GetLabel() = 0;
    virtual void SetLabel(const std::wstring& key) = 0;
    virtual std::wstring GetHelp() = 0;
    virtual void SetHelp(const std::wstring& key) = 0;
    // 0, or 3 when the abort list is full.
    virtual LONG AddAbortMethod(IMethod* method) = 0;
    virtual bool HasAbortMethods() = 0;
    virtual bool IsValid() = 0;
    virtual void SetValid(bool valid) = 0;
    virtual std::wstring GetCallerId() = 0;
    virtual bool IsAbortMethod() = 0;
    virtual void SetAbortMethod(bool abortMethod) = 0;
    virtual bool HasIcon() = 0;
    virtual std::wstring GetIcon() = 0;
    virtual void SetIcon(const std::wstring& icon) = 0;
    virtual void SetButtonText(const std::wstring& text) = 0;
    virtual std::wstring GetButtonText() = 0;
    virtual bool HasButtonText() = 0;
    virtual void SetShowStartScreen(bool show) = 0;
    virtual bool GetShowStartScreen() = 0;
};
