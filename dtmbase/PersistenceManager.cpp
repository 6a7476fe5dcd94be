#include "dtmbase/PersistenceManager.h"

#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/AutoLock.h"
#include "common/ErrorCode.h"
#include "common/ExceptionGuards.h"
#include "common/Logger.h"
#include "common/Persistence.h"
#include "common/Services.h"
#include "common/Threading.h"
#include "platform/win32/Thread.h"
#include "dtmbase/StreamWrapper.h"
#include "dtmbase/communication/ContainerServices.h"
#include "dtmbase/DTMBaseCallback.h"
#include "dtmbase/documents/DeviceType.h"

#include <optional>

namespace {
constexpr LONG kStateZombie = 11;
// Callback_OnChange kinds around a load and a save.
constexpr int kLoadStarting = 2;
constexpr int kLoadEnded = 3;
constexpr int kSaveStarting = 4;
constexpr int kSaveEnded = 5;
} // namespace

CPersistenceManager::CPersistenceManager() : m_transitionDone(CreateEvent(nullptr, TRUE, TRUE, nullptr)) {}

CPersistenceManager::~CPersistenceManager() {
    bool locked = false;
    {
        CAutoLock guard(m_lock);
        locked = m_lockCount != 0;
    }
    if (locked)
        GetLogger().Log(LOG_LEVEL_ERROR, L"", DTM_LOCATION(L"CPersistenceManager::~CPersistenceManager"),
                        L"Missing UnlockDataSet!", L"");
}

void CPersistenceManager::Initialize(IDTMStatus* status, IDTMNotification* notification,
                                     IContainerServices* containerServices, IDTMBaseCallback* callback,
                                     CDeviceType* deviceType) {
    m_pStatus = status;
    m_pNotification = notification;
    m_pContainerServices = containerServices;
    m_pCallback = callback;
    m_pDeviceType = deviceType;
}

void CPersistenceManager::RegisterPart(IPersistence* part) {
    m_parts.push_back(part);
}

void CPersistenceManager::Load(IStream* stream) {
    CComPtr<IStream> held(stream);
    ReadFromStream(held);
}

void CPersistenceManager::Save(IStream* stream, bool clearDirty) {
    WriteToStream(stream, clearDirty, false);
}

void CPersistenceManager::CallOnChange(int changeKind, const wchar_t* function) {
    if (!m_pCallback)
        return;
    try {
        m_pCallback->Callback_OnChange(changeKind);
    } catch (...) {
        LogCaughtException(function, DTM_SOURCE_FILE, __LINE__, DTM_LOCATION(function));
    }
}

void CPersistenceManager::WriteToStream(IStream* stream, bool clearDirty, bool skipHooks) {
    constexpr const wchar_t* function = L"CPersistenceManager::WriteToStream";
    if (!skipHooks)
        CallOnChange(kSaveStarting, function);
    std::optional<CBaseException> failure;
    try {
        CStreamWrapper wrapper(stream);
        m_header.SetPartCount(static_cast<DWORD>(m_parts.size()));
        m_header.Write(wrapper);
        if (!m_pDeviceType)
            throw CBaseException(DTM_LOCATION(function), ERR_CLASS_NOT_INITIALIZED, L"");
        wrapper.WriteString(m_pDeviceType->WriteToXML());
        if (clearDirty)
            m_pDeviceType->ClearDirty();
        wrapper.WriteDWORD(m_pStatus ? static_cast<DWORD>(m_pStatus->GetDataSetState()) : 0);
        wrapper.WriteDWORD(m_pStatus && m_pStatus->IsModifiedInDevice() ? 1 : 0);
        m_repository.Write(wrapper);
        if (clearDirty)
            m_repository.ClearDirty();
        for (IPersistence* part : m_parts) {
            wrapper.WriteString(part->WriteToXML());
            if (clearDirty)
                part->ClearDirty();
        }
        if (clearDirty) {
            {
                CAutoLock guard(m_lock);
                m_dirty = false;
            }
            if (m_pNotification)
                m_pNotification->SignalParameterChanged();
        }
    } catch (...) {
        failure = ConvertCaughtException(function, DTM_SOURCE_FILE, __LINE__);
    }
    if (!skipHooks)
        CallOnChange(kSaveEnded, function);
    if (failure)
        failure->Rethrow(DTM_LOCATION(function));
}

void CPersistenceManager::ReadFromStream(IStream* stream) {
    constexpr const wchar_t* function = L"CPersistenceManager::ReadFromStream";
    std::optional<CBaseException> failure;
    try {
        CStreamWrapper wrapper(stream);
        wrapper.FindInitialReadPosition();
        CStorageHeader header = m_header;
        header.Read(wrapper);
        const DWORD version = header.GetVersion();
        // Built with the DTM's status, so that a device type taken over keeps its context; a text
        // read counts as unmodified.
        CDeviceType deviceType(wrapper.ReadString(), m_pStatus);
        deviceType.ClearDirty();
        if (!m_pCallback || !m_pDeviceType)
            throw CBaseException(DTM_LOCATION(function), ERR_CLASS_NOT_INITIALIZED, L"");
        if (!m_pCallback->Callback_IsDeviceTypeSupported(deviceType))
            throw CBaseException(DTM_LOCATION(function), ERR_DEVICE_TYPE_NOT_SUPPORTED, L"");
        bool dirty = true;
        if (!m_pDeviceType->HasDescription()) {
            if (m_pStatus && m_pStatus->GetState() == kStateZombie)
                throw CBaseException(DTM_LOCATION(function), ERR_REJECTED_BY_STATE_MACHINE,
                                     L"Reload in state Zombie not allowed!");
            m_pCallback->Callback_SetDeviceType(deviceType);
            deviceType.CopyTo(*m_pDeviceType);
            dirty = deviceType.IsDirty();
        }
        CallOnChange(kLoadStarting, function);
        // The rest is read whole before any of it is applied: a refused data set leaves the DTM's
        // as it was (the device type a new DTM took above excepted).
        std::optional<LONG> dataSetState;
        if (version >= 2)
            dataSetState = static_cast<LONG>(wrapper.ReadDWORD());
        std::optional<bool> modifiedInDevice;
        if (version >= 3)
            modifiedInDevice = wrapper.ReadDWORD() != 0;
        std::optional<CRepository> repository;
        if (version >= 4)
            repository.emplace().Read(wrapper);
        std::vector<std::wstring> texts;
        for (size_t i = 0; i < m_parts.size() && (version == 0 || i < header.GetPartCount()); ++i)
            texts.push_back(wrapper.ReadString());
        ReadParts(texts);
        if (m_pStatus && dataSetState)
            m_pStatus->SetDataSetState(*dataSetState);
        if (m_pStatus && modifiedInDevice)
            m_pStatus->SetModifiedInDevice(*modifiedInDevice);
        if (repository)
            m_repository = std::move(*repository);
        m_header = header;
        CAutoLock guard(m_lock);
        m_dirty = dirty;
    } catch (...) {
        failure = ConvertCaughtException(function, DTM_SOURCE_FILE, __LINE__);
    }
    CallOnChange(kLoadEnded, function);
    if (failure)
        failure->Rethrow(DTM_LOCATION(function));
}

void CPersistenceManager::ReadParts(const std::vector<std::wstring>& texts) {
    // What each part held before, to give back when a later one refuses its text.
    std::vector<std::pair<std::wstring, bool>> before;
    try {
        for (size_t i = 0; i < texts.size(); ++i) {
            before.emplace_back(m_parts[i]->WriteToXML(), m_parts[i]->IsDirty());
            m_parts[i]->ReadFromXML(texts[i]);
        }
    } catch (...) {
        bool dirty = false;
        for (size_t i = before.size(); i-- > 0;) {
            dirty = dirty || before[i].second;
            try {
                m_parts[i]->ReadFromXML(before[i].first);
            } catch (...) {
                dirty = true;
                LogCaughtException(L"CPersistenceManager::ReadParts", DTM_SOURCE_FILE, __LINE__,
                                   DTM_LOCATION(L"CPersistenceManager::ReadParts"));
            }
        }
        // Reading its old text back counts a part as saved: the data set keeps its modified state.
        if (dirty)
            SetDirty();
        throw;
    }
}

DWORD CPersistenceManager::CalculatePersistSize() {
    try {
        CComPtr<IStream> stream = CStreamWrapper::CreateMemoryStream();
        WriteToStream(stream, false, true);
        return GetStreamSize(stream);
    }
    DTM_CATCH_AND_CONVERT(L"CPersistenceManager::CalculatePersistSize")
}

int CPersistenceManager::IsDirty() {
    {
        CAutoLock guard(m_lock);
        if (m_dirty)
            return 1;
    }
    if (m_pDeviceType && m_pDeviceType->IsDirty())
        return 1;
    if (m_repository.IsDirty())
        return 1;
    for (IPersistence* part : m_parts)
        if (part->IsDirty())
            return 1;
    return 0;
}

void CPersistenceManager::SetDirty() {
    CAutoLock guard(m_lock);
    m_dirty = true;
}

void CPersistenceManager::SetLockedElsewhere(bool lockedElsewhere) {
    CAutoLock guard(m_lock);
    m_lockedElsewhere = lockedElsewhere;
}

bool CPersistenceManager::IsDataSetLocked() {
    CAutoLock guard(m_lock);
    return m_lockCount >= 1 && !m_lockedElsewhere;
}

void CPersistenceManager::EndTransition(bool succeeded, DWORD lockCount) {
    CAutoLock guard(m_lock);
    if (succeeded)
        m_lockCount = lockCount;
    m_inTransition = false;
    SetEvent(m_transitionDone.get());
}

bool CPersistenceManager::LockDataSet() {
    for (;;) {
        {
            CAutoLock guard(m_lock);
            if (m_lockedElsewhere || !m_pContainerServices)
                return false;
            if (!m_inTransition) {
                if (m_lockCount > 0) {
                    ++m_lockCount;
                    return true;
                }
                m_inTransition = true;
                m_transitionThread = GetCurrentThreadId();
                ResetEvent(m_transitionDone.get());
                break;
            }
            // Re-entered from the frame call of this very thread: it cannot wait for itself.
            if (m_transitionThread == GetCurrentThreadId())
                return false;
        }
        HANDLE done = m_transitionDone.get();
        Threading::WaitForEventWithMessageLoop(&done, INFINITE);
    }
    bool locked = false;
    try {
        locked = m_pContainerServices->LockDataSet();
    } catch (...) {
        EndTransition(false, 0);
        throw;
    }
    EndTransition(locked, 1);
    return locked;
}

bool CPersistenceManager::UnlockDataSet() {
    for (;;) {
        {
            CAutoLock guard(m_lock);
            if (m_lockedElsewhere || !m_pContainerServices)
                return false;
            if (!m_inTransition) {
                if (m_lockCount == 0)
                    return false;
                if (m_lockCount > 1) {
                    --m_lockCount;
                    return true;
                }
                m_inTransition = true;
                m_transitionThread = GetCurrentThreadId();
                ResetEvent(m_transitionDone.get());
                break;
            }
            if (m_transitionThread == GetCurrentThreadId())
                return false;
        }
        HANDLE done = m_transitionDone.get();
        Threading::WaitForEventWithMessageLoop(&done, INFINITE);
    }
    bool unlocked = false;
    try {
        // Still counted as locked here, so this asks for the save without taking a lock of its own.
        RequestSaveIfModified();
        unlocked = m_pContainerServices->UnlockDataSet();
    } catch (...) {
        EndTransition(false, 0);
        throw;
    }
    EndTransition(unlocked, 0);
    return unlocked;
}

void CPersistenceManager::RequestSaveIfModified() {
    if (!m_pNotification || IsDirty() != 1)
        return;
    bool tookLock = false;
    if (!IsDataSetLocked())
        tookLock = LockDataSet();
    if (IsDataSetLocked())
        m_pNotification->SignalSaveRequest();
    if (tookLock)
        UnlockDataSet();
}
