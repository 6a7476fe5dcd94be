#include "DeviceModel/MethodStore.h"

#include "DeviceModel/CommonServices.h"
#include "DeviceModel/MethodInterfaces.h"
#include "platform/base/Format.h"

CMethodStore::~CMethodStore() = default;

void CMethodStore::AddMethod(LONG id, std::unique_ptr<IMethod> method) {
    if (!method)
        return;
    IMethod* added = method.get();
    auto it = m_methods.find(id);
    if (it != m_methods.end()) {
        if (IDeviceModelLogger* logger = m_pCommonServices ? m_pCommonServices->GetLogger() : nullptr)
            logger->Log(
                0, text::Format(L"There is already a method with id %d ! The old one was overwritten.", id),
                L"Access violation!");
        m_displaced.push_back(std::move(it->second));
        it->second = std::move(method);
    } else {
        m_methods.emplace(id, std::move(method));
    }
    if (INameLookup* lookup = m_pCommonServices ? m_pCommonServices->GetLookup() : nullptr)
        lookup->Register(id, added->GetName());
}

IMethod* CMethodStore::GetMethod(LONG id) const {
    auto it = m_methods.find(id);
    if (it != m_methods.end())
        return it->second.get();
    if (IDeviceModelLogger* logger = m_pCommonServices ? m_pCommonServices->GetLogger() : nullptr)
        logger->Log(0, text::Format(L"Method with id %d does not exist", id), L"Access violation!");
    return nullptr;
}
