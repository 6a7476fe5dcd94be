// CPersistenceManager: saves and loads the DTM's data set, keeps its modified state and counts the
// DTM's locks on it at the frame.
#pragma once

#include "DeviceModel/TransferNeighbourInterfaces.h"
#include "common/Lock.h"
#include "dtmbase/Repository.h"
#include "dtmbase/StorageHeader.h"
#include "platform/com/Stream.h"
#include "platform/win32/Handle.h"

#include <string>
#include <vector>

class CDeviceType;
class IContainerServices;
class IDTMBaseCallback;
class IDTMNotification;
class IDTMStatus;
class IPersistence;

// Save, load, the size and the parts belong to the frame's apartment thread. The counted lock,
// SetDirty and RequestSaveIfModified are also used from the command worker thread: the lock count
// and the dirty flag are guarded by m_lock, which is never held across a call into the frame; a
// transition that needs the frame (0 to 1, 1 to 0) is settled after the call, and a caller arriving
// meanwhile waits for it with a message-pumping wait.
class CPersistenceManager : public IDataSetPersistence {
public:
    CPersistenceManager();
    CPersistenceManager(const CPersistenceManager&) = delete;
    CPersistenceManager& operator=(const CPersistenceManager&) = delete;
    // Logs a lock still held; does not unlock it.
    ~CPersistenceManager() override;

    // None of the pointers is owned.
    void Initialize(IDTMStatus* status, IDTMNotification* notification, IContainerServices* containerServices,
                    IDTMBaseCallback* callback, CDeviceType* deviceType);
    // Parts are written in registration order; nothing is checked for duplicates.
    void RegisterPart(IPersistence* part);

    // Fails as CBaseException (525, 575, 522, ...) after the end hook ran; a failed load applies
    // nothing of the stream but the device type a DTM without one took from it.
    void Load(IStream* stream);
    // Fails after the end hook ran; the modified state then stays set.
    void Save(IStream* stream, bool clearDirty);
    // The bytes Save would write now; calls no hook and changes no flag.
    DWORD CalculatePersistSize();
    int IsDirty();
    void SetDirty() override;
    IRepository& GetRepository() { return m_repository; }

    bool LockDataSet();
    bool UnlockDataSet();
    bool IsDataSetLocked();
    void RequestSaveIfModified() override;
    void SetLockedElsewhere(bool lockedElsewhere);

private:
    void WriteToStream(IStream* stream, bool clearDirty, bool skipHooks);
    void ReadFromStream(IStream* stream);
    // One text per part from the first; a part that fails leaves every part as it was.
    void ReadParts(const std::vector<std::wstring>& texts);
    void CallOnChange(int changeKind, const wchar_t* function);
    void EndTransition(bool succeeded, DWORD lockCount);

    CStorageHeader m_header;
    std::vector<IPersistence*> m_parts;
    IDTMStatus* m_pStatus = nullptr;
    IDTMNotification* m_pNotification = nullptr;
    IContainerServices* m_pContainerServices = nullptr;
    IDTMBaseCallback* m_pCallback = nullptr;
    CDeviceType* m_pDeviceType = nullptr;
    CRepository m_repository;

    CLock m_lock;
    bool m_lockedElsewhere DTM_GUARDED_BY(m_lock) = false;
    DWORD m_lockCount DTM_GUARDED_BY(m_lock) = 0;
    bool m_dirty DTM_GUARDED_BY(m_lock) = true;
    // Set while a lock or unlock is at the frame; its owner and the event that ends it.
    bool m_inTransition DTM_GUARDED_BY(m_lock) = false;
    DWORD m_transitionThread DTM_GUARDED_BY(m_lock) = 0;
    win32::CHandle m_transitionDone;
};
