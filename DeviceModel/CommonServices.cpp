#include "DeviceModel/CommonServices.h"

CCommonServices::CCommonServices()
    : m_logger(std::make_unique<CDeviceModelLogger>()), m_lookup(std::make_unique<CLookupService>()) {}

CCommonServices::~CCommonServices() {
    m_logger.reset();
    m_lookup.reset();
}
