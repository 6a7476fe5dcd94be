#include "DeviceModel/Methods/HARTMethodBase.h"

CHARTMethodBase::CHARTMethodBase(CHARTMethodEnvironment* environment, LONG id, const std::wstring& name,
                                 const std::wstring& label, const std::wstring& help, bool useWorkingCopy)
    : CMethodBase(environment, id, name, label, help, useWorkingCopy),
      m_library(std::make_unique<CHARTBuiltInLibrary>(label, environment)) {
    SetBuiltInLibrary(m_library.get());
    auto masks = std::make_unique<CHARTBuiltInMasks>();
    m_pTypedMasks = masks.get();
    m_masks = std::move(masks);
    m_masks->Reset();
    m_library->SetMasks(m_masks.get());
}

CHARTMethodBase::~CHARTMethodBase() {
    SetBuiltInLibrary(nullptr);
    m_library.reset();
    m_masks.reset();
}
