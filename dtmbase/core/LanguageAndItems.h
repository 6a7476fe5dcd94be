// CLanguageAndItems: the DTM's language, its named items and its own functions. Owns the name of
// the device type the items describe and whether the own functions are registered. Frame's
// apartment thread only, so no lock; the identity and queue limit items go to their owners, which
// keep them in atomics.
#pragma once

#include "DeviceModel/BrandingManager.h"
#include "dtmbase/core/CoreInterfaces.h"

// What DTMSettings.xml and the module's folder give the core.
struct CoreSettings {
    std::wstring dtmFolder;
    std::wstring logFileName;
    std::wstring logLevel;
    std::wstring truncate;
    unsigned cyclicInterval = 10000;
};

class CLanguageAndItems {
public:
    CLanguageAndItems(ICoreContext& context, const CoreSettings& settings, CBrandingManager& branding,
                      IDeviceIdentity& identity, ICommandQueue& worker);

    // Only languages the branding lists (and 1033); one the language file lacks leaves 1033 loaded
    // and still fails.
    void SetLanguage(const std::wstring& languageId);
    // An unknown name leaves the value empty.
    void GetItem(const std::wstring& name, VARIANT* value);
    // 524 for a name other than the two settings.
    bool SetItem(const std::wstring& name, const VARIANT& value);
    // Once per core: a load that failed after taking the device type must not add them again.
    void RegisterOwnFunctions();
    void SetDeviceTypeName(const std::wstring& name) { m_deviceTypeName = name; }

private:
    ICoreContext& m_context;
    const CoreSettings& m_settings;
    CBrandingManager& m_branding;
    IDeviceIdentity& m_identity;
    ICommandQueue& m_worker;
    std::wstring m_deviceTypeName;
    bool m_ownFunctionsRegistered = false;
};
