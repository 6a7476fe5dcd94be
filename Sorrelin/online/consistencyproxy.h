// The progress of the DTM's identity check and consistency upload as the online user interface
// shows it: the progress view in place of the frame while either runs, the upload's failure told to
// the user and the DTM, and the application layout back at the end.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/fdt/UserControlInterfaces.h"

#include <string>

class CConsistencyView;
class IUIController;
class ITextResource;

// What the proxy asks of the edit model that owns it.
class IConsistencyOwner {
public:
    virtual ~IConsistencyOwner() = default;
    // The application layout: Close button, identification, navigation tree and toolbar.
    virtual void LoadLayout() = 0;
    // An upload ended in "error": whether the user and the DTM are to hear of it this time.
    virtual bool ShouldReportUploadFailure() = 0;
};

// User-interface thread only. Failing DTM calls leave as _com_error.
class CConsistencyUploaderProxy {
public:
    enum State { kIdle = 0, kShown = 1, kRunning = 2 };

    explicit CConsistencyUploaderProxy(IConsistencyOwner* owner) : m_owner(owner) {}
    CConsistencyUploaderProxy(const CConsistencyUploaderProxy&) = delete;
    CConsistencyUploaderProxy& operator=(const CConsistencyUploaderProxy&) = delete;
    virtual ~CConsistencyUploaderProxy() = default;

    // The DTM is asked for IUserInteraction; without it a failure is not reported.
    void Initialize(IUIController* controller, IUnknown* dtmServices, ITextResource* textResource,
                    const std::wstring& progId);

    // The internal start (999), 140 to 142, 150, 151, and 120 while not idle: true when taken.
    // Percent data that is no unsigned decimal number throws once the state is set.
    bool OnUpdateUI(int id, const std::wstring& data);
    void ShowProgressView();
    // The layout, then the view of the first tree entry; the state stays.
    void RestoreApplicationView();
    void EndProgress();
    State GetState() const { return m_state; }

private:
    void SetStatus(const wchar_t* key);
    void SetProgress(int percent);
    void ReportFailure();
    std::wstring Text(const wchar_t* key) const;

    IConsistencyOwner* m_owner;
    IUIController* m_controller = nullptr;
    CComPtr<IUserInteraction> m_userInteraction;
    ITextResource* m_textResource = nullptr;
    State m_state = kIdle;
    std::wstring m_progId;
    CConsistencyView* m_progressView = nullptr;
};
