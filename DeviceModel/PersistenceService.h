// CPersistenceService: the device model's data sets and additional items as one "DeviceModel" XML.
#pragma once

#include "common/Persistence.h"
#include "platform/base/Types.h"

#include <map>
#include <string>

class CParameters;
class ICommonServices;
class IDTMNotification;

class IPersistenceService {
public:
    virtual ~IPersistenceService() = default;
    virtual IPersistence* GetPersistence() = 0;
    // The object is not owned and must outlive the service; a name already registered keeps its
    // first object.
    virtual void RegisterAdditionalData(IPersistence* object, const std::wstring& name) = 0;
    // Null for an unknown name.
    virtual IPersistence* GetAdditionalData(const std::wstring& name) const = 0;
};

// Saves the value buffers of the offline (1) and online (2) stores as upper-case hexadecimal
// text, never a working copy; the declarations come from the generated layer at every start.
// Neither direction throws: failures are signalled to the frame and logged, and a refused document
// (version mismatch, damage, buffers that do not fit the declared stores) leaves the model as it
// was. Called on the frame's apartment thread; buffers are copied under the registry lock.
class CPersistenceService : public IPersistenceService, public IPersistence {
public:
    CPersistenceService(ICommonServices* commonServices, CParameters* parameters,
                        IDTMNotification* notification);
    ~CPersistenceService() override = default;

    IPersistence* GetPersistence() override { return this; }
    void RegisterAdditionalData(IPersistence* object, const std::wstring& name) override;
    IPersistence* GetAdditionalData(const std::wstring& name) const override;

    void ReadFromXML(const std::wstring& text) override;
    // The empty text after a failure.
    std::wstring WriteToXML() override;
    // The offline store's modified flag; the online store never makes the model dirty.
    bool IsDirty() override;
    void ClearDirty() override;

    static constexpr ULONG FORMAT_VERSION = 1;

private:
    void Signal(const wchar_t* key);
    void LogError(const std::wstring& message);

    std::map<std::wstring, IPersistence*> m_additionalItems;
    ICommonServices* m_pCommonServices;
    CParameters* m_pParameters;
    IDTMNotification* m_pNotification;
    ULONG m_formatVersion = FORMAT_VERSION;
};
