// CImageParameter: the path of a picture a menu shows; no value, no texts of its own.
#pragma once

#include "DeviceModel/ParameterBase.h"

#include <string>

// Every value and text operation throws the unsupported-operation error. Thread: as
// CParameterBase.
class CImageParameter : public CParameterBase {
public:
    CImageParameter(CVirtualMemory* store, LONG id, const std::wstring& name);

    void SetValueBytes(const BYTE* bytes, ULONG count) override;
    LONG GetSize() const override;
    const BYTE* GetValueData() const override;
    const BYTE* GetData() const override;
    CValueWrapper* GetValueWrapper() const override;
    std::wstring GetEngineeringValue() const override;
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& message) override;
    std::wstring GetUnitText() const override;
    std::wstring GetHelp() const override;
    std::wstring GetLabel() const override;

    // NOTIFY_PARAMETER_CHANGED while notify-changes is on.
    void SetImagePath(const std::wstring& path);
    std::wstring GetImagePath() const { return m_imagePath; }

private:
    std::wstring m_imagePath;
};
