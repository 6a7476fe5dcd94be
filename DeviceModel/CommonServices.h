// The bundle of logger and name lookup that every object of the device model receives.
#pragma once

#include "DeviceModel/DeviceModelLogger.h"
#include "DeviceModel/LookupService.h"

#include <memory>

class ICommonServices {
public:
    virtual ~ICommonServices() = default;
    virtual IDeviceModelLogger* GetLogger() = 0;
    virtual INameLookup* GetLookup() = 0;
};

// Owns both services. Created on the frame's apartment thread by the device model (or briefly by
// the method layer); the logger may then be used from any thread, the lookup read from any thread.
class CCommonServices : public ICommonServices {
public:
    // The logger first (it logs its creation), then the lookup.
    CCommonServices();
    // The logger first (it logs its termination), then the lookup.
    ~CCommonServices() override;
    CCommonServices(const CCommonServices&) = delete;
    CCommonServices& operator=(const CCommonServices&) = delete;

    IDeviceModelLogger* GetLogger() override { return m_logger.get(); }
    INameLookup* GetLookup() override { return m_lookup.get(); }

private:
    std::unique_ptr<CDeviceModelLogger> m_logger;
    std::unique_ptr<CLookupService> m_lookup;
};
