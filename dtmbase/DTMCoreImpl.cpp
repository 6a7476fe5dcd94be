#include "dtmbase/DTMCoreImpl.h"

#include "DeviceModel/HARTDeviceModel.h"

CDTMCoreImpl::CDTMCoreImpl() {
    m_documentationEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_pDeviceModel = new CHARTDeviceModel(&m_descriptionServices, &m_generatedLayer);
}

CDTMCoreImpl::~CDTMCoreImpl() {
    delete m_pDeviceModel;
    m_pDeviceModel = nullptr;
    if (m_documentationEvent)
        CloseHandle(m_documentationEvent);
}

bool CDTMCoreImpl::Initialize(HMODULE module, IDtm* self) {
    return CDTMBase::Initialize(module, self);
}

void CDTMCoreImpl::OnStateChanged(LONG, LONG, const std::wstring&) {}
