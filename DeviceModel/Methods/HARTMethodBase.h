// CHARTMethodBase: the base of every device method - a method with the HART built-in library and
// its reply masks.
#pragma once

#include "DeviceModel/Methods/BuiltInMasks.h"
#include "DeviceModel/Methods/HARTBuiltInLibrary.h"
#include "DeviceModel/Methods/Method.h"

#include <memory>

// As CMethodBase. Owns its library and masks; the masks keep what a body cleared for later runs.
class CHARTMethodBase : public CMethodBase {
public:
    CHARTMethodBase(CHARTMethodEnvironment* environment, LONG id, const std::wstring& name,
                    const std::wstring& label, const std::wstring& help, bool useWorkingCopy);
    ~CHARTMethodBase() override;

    CHARTBuiltInLibrary* GetLibrary() const { return m_library.get(); }
    CHARTBuiltInMasks* GetMasks() const { return m_pTypedMasks; }

private:
    std::unique_ptr<CHARTBuiltInLibrary> m_library;
    std::unique_ptr<IBuiltInMasks> m_masks;
    CHARTBuiltInMasks* m_pTypedMasks;
};
