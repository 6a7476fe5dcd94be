#include "DeviceModel/ImageParameter.h"

#include "DeviceModel/ValuelessParameter.h"

CImageParameter::CImageParameter(CVirtualMemory* store, LONG id, const std::wstring& name)
    : CParameterBase(KIND_IMAGE, store, id) {
    SetName(name);
}

void CImageParameter::SetValueBytes(const BYTE*, ULONG) {
    ThrowUnsupportedOperation();
}
LONG CImageParameter::GetSize() const {
    ThrowUnsupportedOperation();
}
const BYTE* CImageParameter::GetValueData() const {
    ThrowUnsupportedOperation();
}
const BYTE* CImageParameter::GetData() const {
    ThrowUnsupportedOperation();
}
CValueWrapper* CImageParameter::GetValueWrapper() const {
    ThrowUnsupportedOperation();
}
std::wstring CImageParameter::GetEngineeringValue() const {
    ThrowUnsupportedOperation();
}
bool CImageParameter::SetFromEngineeringValue(const std::wstring&, std::wstring&) {
    ThrowUnsupportedOperation();
}
std::wstring CImageParameter::GetUnitText() const {
    ThrowUnsupportedOperation();
}
std::wstring CImageParameter::GetHelp() const {
    ThrowUnsupportedOperation();
}
std::wstring CImageParameter::GetLabel() const {
    ThrowUnsupportedOperation();
}

void CImageParameter::SetImagePath(const std::wstring& path) {
    m_imagePath = path;
    NotifyAttributeChanged();
}
