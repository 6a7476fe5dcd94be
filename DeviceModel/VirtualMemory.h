// CVirtualMemory: a parameter store - one data set with its parameters and their value buffer.
#pragma once

#include "common/Lock.h"
#include "platform/base/Types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CBinaryBuffer;
class CParameterBase;
class CPrimitiveParameter;
class ICommonServices;
class IParameters;
class IParameterBufferAdministration;
class IUIManager;

// Decides whether a change of a parameter is told to the control under a notification key.
class INotificationFilter {
public:
    virtual ~INotificationFilter() = default;
    virtual bool ShouldNotify(LONG parameterId, const std::wstring& key) = 0;
};

// The store's operations; the registry forwards them to its current store.
class IVirtualMemory {
public:
    virtual ~IVirtualMemory() = default;
    virtual void Add(CParameterBase* parameter, LONG id) = 0;
    virtual bool Contains(LONG id) const = 0;
    virtual CParameterBase* GetParameter(LONG id) const = 0;
    virtual CParameterBase* GetAt(LONG index) const = 0;
    virtual CPrimitiveParameter* GetPrimitiveParameter(LONG id) const = 0;
    virtual CPrimitiveParameter* GetPrimitiveParameterChecked(LONG id) const = 0;
    virtual CPrimitiveParameter* GetCheckedParameter(LONG id) const = 0;
    virtual void SetBuffer(CBinaryBuffer* buffer) = 0;
    virtual CBinaryBuffer* GetBuffer(bool workingCopyWanted) const = 0;
    virtual void RunReadNotifications(LONG id) = 0;
    virtual void SetValue(LONG id, const BYTE* bytes, ULONG count) = 0;
    virtual void SetUIManager(IUIManager* uiManager) = 0;
    virtual IUIManager* GetUIManager() const = 0;
    virtual const std::wstring& GetName() const = 0;
    virtual IParameterBufferAdministration* GetBufferAdministration() = 0;
    virtual CLock* GetLock() const = 0;
    virtual void SetOwner(IParameters* owner) = 0;
    virtual bool IsOnline() const = 0;
    virtual void GetDifferingParameters(std::vector<LONG>& ids, IVirtualMemory* other) const = 0;
    virtual void GetModifiedParameters(std::vector<LONG>& ids) const = 0;
    virtual void RunUpdaters(void* extraContext) = 0;
    virtual void RunAllUpdaters() = 0;
    virtual void GetParametersWithUpdaters(std::vector<LONG>& ids) const = 0;
    virtual void GetReadableParameters(std::vector<LONG>& ids) const = 0;
    virtual void NotifyChange(LONG event, LONG id) = 0;
    virtual void NotifyChangeText(LONG event, const std::wstring& id) = 0;
    virtual void SetId(LONG storeId) = 0;
    virtual LONG GetId() const = 0;
    virtual void AddNotificationKey(const std::wstring& key) = 0;
    virtual const std::vector<std::wstring>& GetNotificationKeys() const = 0;
    virtual void SetNotificationFilter(INotificationFilter* filter) = 0;
    // A copy of the parameter's bytes in the current buffer, made while holding the registry lock,
    // for readers on another thread than the one that may replace the buffer.
    virtual std::vector<BYTE> CopyValueBytes(LONG id) const = 0;
};

// The value buffer and its working copy for edit sessions.
class IParameterBufferAdministration {
public:
    virtual ~IParameterBufferAdministration() = default;
    // Replaces the working copy with a copy of the value buffer (when there is one).
    virtual void CreateWorkingCopy() = 0;
    // False without a working copy; otherwise the working copy starts again from the buffer.
    virtual bool DiscardChanges() = 0;
    // False without both buffers; otherwise whether they differed (then the modified flag is set);
    // the working copy is copied into the buffer in every case.
    virtual bool Commit() = 0;
    // True when both buffers are missing, false when one is, else whether they differ.
    virtual bool HasChanges() const = 0;
    // The working copy, else the value buffer, is copied into / replaced from the given buffer.
    virtual void CopyTo(CBinaryBuffer& buffer) const = 0;
    virtual void CopyFrom(const CBinaryBuffer& buffer) = 0;
    virtual bool IsModified() const = 0;
    virtual void ResetModified() = 0;
};

// Owns its parameters (a parameter displaced by a duplicate id is kept until the store ends, as
// others may still refer to it), its working copy and, when none was given, its value buffer.
// No lock of its own: whole-buffer copies and cross-thread access are made under the registry's
// lock (GetLock). Change notifications leave only as items queued on the UI manager.
// Lookups of unknown ids log through the device-model logger and throw std::runtime_error.
class CVirtualMemory : public IVirtualMemory, public IParameterBufferAdministration {
public:
    // Without a buffer the store creates and owns an empty one.
    CVirtualMemory(CBinaryBuffer* buffer, ICommonServices* commonServices, const std::wstring& name,
                   bool online);
    CVirtualMemory(const CVirtualMemory&) = delete;
    CVirtualMemory& operator=(const CVirtualMemory&) = delete;
    ~CVirtualMemory() override;

    // Takes ownership. A present id is logged ("Access violation!", or a warning for -1) and the
    // new parameter takes its place.
    void Add(CParameterBase* parameter, LONG id) override;
    bool Contains(LONG id) const override;
    // Null (and a log entry) for an unknown id.
    CParameterBase* GetParameter(LONG id) const override;
    // The parameter under the id equal to the index (or null); an index at or beyond the count of
    // additions throws std::out_of_range with the text of "INVALID_INDEX".
    CParameterBase* GetAt(LONG index) const override;
    // "Parameter is unknown" / "Parameter is not of type primitive".
    CPrimitiveParameter* GetPrimitiveParameter(LONG id) const override;
    CPrimitiveParameter* GetPrimitiveParameterChecked(LONG id) const override;
    // Only parameters whose wrapper is numeric; others throw a text-less std::exception.
    CPrimitiveParameter* GetCheckedParameter(LONG id) const override;
    void SetBuffer(CBinaryBuffer* buffer) override { m_pBuffer = buffer; }
    CBinaryBuffer* GetBuffer(bool workingCopyWanted) const override;
    // NOTIFY_LAYOUT when the parameter's read notifications ran updaters.
    void RunReadNotifications(LONG id) override;
    // Writes a value from the device, a load or a computation: exactly the parameter's size in
    // bytes. NOTIFY_PARAMETER_VALUE_CHANGED always (with a UI manager), and for the dependents when the value
    // changed.
    void SetValue(LONG id, const BYTE* bytes, ULONG count) override;
    void SetUIManager(IUIManager* uiManager) override { m_pUIManager = uiManager; }
    IUIManager* GetUIManager() const override { return m_pUIManager; }
    const std::wstring& GetName() const override { return m_name; }
    IParameterBufferAdministration* GetBufferAdministration() override { return this; }
    // The owner registry's lock; null before the store is registered.
    CLock* GetLock() const override;
    void SetOwner(IParameters* owner) override { m_pOwner = owner; }
    bool IsOnline() const override { return m_online; }
    void GetDifferingParameters(std::vector<LONG>& ids, IVirtualMemory* other) const override;
    void GetModifiedParameters(std::vector<LONG>& ids) const override;
    void RunUpdaters(void* extraContext) override;
    void RunAllUpdaters() override;
    void GetParametersWithUpdaters(std::vector<LONG>& ids) const override;
    void GetReadableParameters(std::vector<LONG>& ids) const override;
    void NotifyChange(LONG event, LONG id) override;
    void NotifyChangeText(LONG event, const std::wstring& id) override;
    void SetId(LONG storeId) override { m_storeId = storeId; }
    LONG GetId() const override { return m_storeId; }
    void AddNotificationKey(const std::wstring& key) override { m_notificationKeys.push_back(key); }
    const std::vector<std::wstring>& GetNotificationKeys() const override { return m_notificationKeys; }
    void SetNotificationFilter(INotificationFilter* filter) override { m_pFilter = filter; }
    std::vector<BYTE> CopyValueBytes(LONG id) const override;

    void CreateWorkingCopy() override;
    bool DiscardChanges() override;
    bool Commit() override;
    bool HasChanges() const override;
    void CopyTo(CBinaryBuffer& buffer) const override;
    void CopyFrom(const CBinaryBuffer& buffer) override;
    bool IsModified() const override { return m_modified; }
    void ResetModified() override { m_modified = false; }

    ICommonServices* GetCommonServices() const { return m_pCommonServices; }

private:
    void LogMessage(LONG level, const std::wstring& message, const std::wstring& key, LONG id) const;
    CPrimitiveParameter* LookUpPrimitive(LONG id, bool checked) const;
    template <class Visit> void ForEachPrimitive(Visit visit) const;

    std::map<LONG, CParameterBase*> m_parameters;
    std::vector<CParameterBase*> m_owned; // each once or more; deleted once with the store
    LONG m_additions = 0;
    CBinaryBuffer* m_pBuffer;
    std::unique_ptr<CBinaryBuffer> m_ownBuffer;
    IUIManager* m_pUIManager = nullptr;
    std::wstring m_name;
    std::unique_ptr<CBinaryBuffer> m_workingCopy;
    ICommonServices* m_pCommonServices;
    IParameters* m_pOwner = nullptr;
    bool m_online;
    bool m_modified = false;
    std::vector<std::wstring> m_notificationKeys;
    LONG m_storeId = 0;
    INotificationFilter* m_pFilter = nullptr;
};
