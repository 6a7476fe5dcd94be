#include "DeviceModel/Methods/BuiltInLibraryBase.h"

#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/MethodEnvironment.h"
#include "DeviceModel/Methods/BuiltInUIBase.h"
#include "DeviceModel/UIManagerInterfaces.h"
#include "common/AutoLock.h"
#include "platform/win32/MultimediaTimer.h"

namespace {

class CMultimediaDelayTimer : public IDelayTimer {
public:
    ~CMultimediaDelayTimer() override { Stop(); }

    bool Start(std::function<void()> tick) override {
        m_tick = std::move(tick);
        m_id = timeSetEvent(1000, 500, &CMultimediaDelayTimer::OnTick, reinterpret_cast<DWORD_PTR>(this),
                            TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
        return m_id != 0;
    }
    void Stop() override {
        if (m_id)
            timeKillEvent(m_id);
        m_id = 0;
    }

private:
    static void OnTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
        reinterpret_cast<CMultimediaDelayTimer*>(user)->m_tick();
    }

    std::function<void()> m_tick;
    MMRESULT m_id = 0;
};

} // namespace

CBuiltInLibraryBase::CBuiltInLibraryBase(const std::wstring& title, CHARTMethodEnvironment* environment)
    : m_title(title), m_pEnvironment(environment) {}

CBuiltInLibraryBase::~CBuiltInLibraryBase() = default;

void CBuiltInLibraryBase::SetResponse(const std::wstring& response) {
    CAutoLock lock(m_lock);
    if (!m_pCurrent)
        return;
    m_pCurrent->SetResponse(response);
    SetEvent(m_responseEvent.get());
}

void CBuiltInLibraryBase::SignalCancel() {
    SetEvent(m_cancelEvent.get());
}

void CBuiltInLibraryBase::ResetCancel() {
    ResetEvent(m_cancelEvent.get());
}

ILocalVariableAccess* CBuiltInLibraryBase::TakeLocalVariableAccess() {
    ILocalVariableAccess* access = m_pLocals;
    m_pLocals = nullptr;
    return access;
}

std::unique_ptr<IDelayTimer> CBuiltInLibraryBase::CreateDelayTimer() const {
    if (m_timerFactory)
        return m_timerFactory();
    return std::make_unique<CMultimediaDelayTimer>();
}

void CBuiltInLibraryBase::PostPage(const std::wstring& pageXml) const {
    CBaseLibraryInterfaces* base = m_pEnvironment ? m_pEnvironment->m_pBaseLibrary : nullptr;
    IUIManager* ui = base ? base->m_pUIManager : nullptr;
    if (!ui)
        return;
    if (m_callerId.empty())
        ui->NotifyAll(NOTIFY_METHOD_PAGE, pageXml);
    else
        ui->NotifyControl(m_callerId, NOTIFY_METHOD_PAGE, pageXml);
}

void CBuiltInLibraryBase::Log(const std::wstring& message, const std::wstring& details) const {
    ICommonServices* services = m_pEnvironment ? m_pEnvironment->m_pCommonServices : nullptr;
    if (IDeviceModelLogger* logger = services ? services->GetLogger() : nullptr)
        logger->Log(0, message, details);
}
