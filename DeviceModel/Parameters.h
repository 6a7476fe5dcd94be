// CParameters: the registry of the device model's parameter stores and the model's one lock.
#pragma once

#include "DeviceModel/VirtualMemory.h"

#include <map>

// The registry's own operations.
class IParameters {
public:
    virtual ~IParameters() = default;
    // False, and nothing changes, when the id is taken.
    virtual bool AddStore(CVirtualMemory* store, LONG id) = 0;
    virtual void SelectStore(LONG id) = 0;
    // The first registered store (in id order) with the same name, compared exactly.
    virtual void SelectStoreByName(CVirtualMemory* store) = 0;
    virtual CVirtualMemory* GetStore(LONG id) const = 0;
    virtual CVirtualMemory* GetCurrentStore() const = 0;
    virtual LONG GetCurrentStoreId() const = 0;
    virtual CLock* GetLock() const = 0;
    virtual bool IsStoreModified(LONG id) = 0;
};

// Store ids: 1 the offline data set, 2 the online data set. The stores are not owned. As an
// IVirtualMemory the registry forwards every store operation to the current store (before any
// selection those throw the unknown-store error). Unknown ids and names throw std::runtime_error
// with the text of "UNKNOWN_VIRTUAL_MEMORY".
// The lock guards copies and comparisons of whole value buffers and every read of bytes for
// another thread; it is re-entrant for its owner. Built and fed on the frame's apartment thread;
// the stores are added once during start-up and never removed. The current store is selected once
// at start-up; after that it is switched only for a while, through CCurrentStoreScope.
class CParameters : public IParameters, public IVirtualMemory {
public:
    static constexpr LONG OFFLINE_STORE = 1;
    static constexpr LONG ONLINE_STORE = 2;

    CParameters();
    CParameters(const CParameters&) = delete;
    CParameters& operator=(const CParameters&) = delete;
    ~CParameters() override;

    bool AddStore(CVirtualMemory* store, LONG id) override;
    void SelectStore(LONG id) override;
    void SelectStoreByName(CVirtualMemory* store) override;
    CVirtualMemory* GetStore(LONG id) const override;
    CVirtualMemory* GetCurrentStore() const override { return m_pCurrent; }
    LONG GetCurrentStoreId() const override;
    // Both faces answer the registry's own critical section.
    CLock* GetLock() const override { return &m_lock; }
    bool IsStoreModified(LONG id) override;

    void Add(CParameterBase* parameter, LONG id) override;
    bool Contains(LONG id) const override;
    CParameterBase* GetParameter(LONG id) const override;
    // The current store's parameter under the id equal to the index.
    CParameterBase* GetAt(LONG index) const override;
    CPrimitiveParameter* GetPrimitiveParameter(LONG id) const override;
    CPrimitiveParameter* GetPrimitiveParameterChecked(LONG id) const override;
    CPrimitiveParameter* GetCheckedParameter(LONG id) const override;
    void SetBuffer(CBinaryBuffer* buffer) override;
    CBinaryBuffer* GetBuffer(bool workingCopyWanted) const override;
    void RunReadNotifications(LONG id) override;
    void SetValue(LONG id, const BYTE* bytes, ULONG count) override;
    void SetUIManager(IUIManager* uiManager) override;
    IUIManager* GetUIManager() const override;
    const std::wstring& GetName() const override;
    IParameterBufferAdministration* GetBufferAdministration() override;
    // Does nothing: the registry has no owner.
    void SetOwner(IParameters*) override {}
    bool IsOnline() const override;
    void GetDifferingParameters(std::vector<LONG>& ids, IVirtualMemory* other) const override;
    void GetModifiedParameters(std::vector<LONG>& ids) const override;
    void RunUpdaters(void* extraContext) override;
    void RunAllUpdaters() override;
    void GetParametersWithUpdaters(std::vector<LONG>& ids) const override;
    void GetReadableParameters(std::vector<LONG>& ids) const override;
    void NotifyChange(LONG event, LONG id) override;
    void NotifyChangeText(LONG event, const std::wstring& id) override;
    void SetId(LONG storeId) override;
    LONG GetId() const override;
    void AddNotificationKey(const std::wstring& key) override;
    const std::vector<std::wstring>& GetNotificationKeys() const override;
    void SetNotificationFilter(INotificationFilter* filter) override;
    std::vector<BYTE> CopyValueBytes(LONG id) const override;

private:
    [[noreturn]] static void ThrowUnknownStore();
    CVirtualMemory& Current() const;

    std::map<LONG, CVirtualMemory*> m_stores;
    CVirtualMemory* m_pCurrent = nullptr;
    mutable CLock m_lock;
};

// Makes one store current for a while, and the store that was current before (if any) current
// again when it ends, also when the scope is left by an exception. The one way to switch the
// current store after start-up: uploads and downloads on the command worker thread, export and
// import on the frame's apartment thread; the DTM object never runs two of them at once.
class CCurrentStoreScope {
public:
    // Throws what SelectStore throws, and then has changed nothing.
    CCurrentStoreScope(CParameters& registry, LONG storeId);
    ~CCurrentStoreScope() { Restore(); }
    CCurrentStoreScope(const CCurrentStoreScope&) = delete;
    CCurrentStoreScope& operator=(const CCurrentStoreScope&) = delete;

    // Ends the switch now; later calls and the destructor do nothing. Never throws.
    void Restore();

private:
    static constexpr LONG NoStore = -1;
    CParameters& m_registry;
    LONG m_previous = NoStore;
    bool m_active = true;
};
