#include "DeviceModel/ParameterFactory.h"

#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/DateParameter.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/HARTIndexArray.h"
#include "DeviceModel/ImageParameter.h"
#include "DeviceModel/IndexParameter.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/StandardCollectionParameter.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/VirtualMemory.h"

#include <memory>

namespace {

// Takes the new object into the store; until then a failure frees it.
template <class T> T* Build(std::unique_ptr<T> object, CVirtualMemory* store, LONG id) {
    T* raw = object.get();
    store->Add(object.release(), id);
    return raw;
}

} // namespace

void CParameterFactory::Register(LONG id, const std::wstring& name) {
    if (m_pCommonServices && m_pCommonServices->GetLookup())
        m_pCommonServices->GetLookup()->Register(id, name);
}

void CParameterFactory::ApplyDefault(LONG id) {
    if (auto* parameter = dynamic_cast<CPrimitiveParameter*>(m_pStore->GetParameter(id)))
        parameter->ApplyDefaultValue();
}

CNumericParameter* CParameterFactory::CreateNumericParameter(LONG id, const std::wstring& name,
                                                             LONG dataType) {
    std::unique_ptr<CNumericParameter> object;
    switch (dataType) {
    case EUInt8:
        object = std::make_unique<CUInt8Parameter>(m_pStore, id, name);
        break;
    case EUInt16:
        object = std::make_unique<CUInt16Parameter>(m_pStore, id, name);
        break;
    case EUInt24:
        object = std::make_unique<CUInt24Parameter>(m_pStore, id, name);
        break;
    case EUInt32:
        object = std::make_unique<CUInt32Parameter>(m_pStore, id, name);
        break;
    case EInt8:
        object = std::make_unique<CInt8Parameter>(m_pStore, id, name);
        break;
    case EInt16:
        object = std::make_unique<CInt16Parameter>(m_pStore, id, name);
        break;
    case EInt24:
        object = std::make_unique<CInt24Parameter>(m_pStore, id, name);
        break;
    case EInt32:
        object = std::make_unique<CInt32Parameter>(m_pStore, id, name);
        break;
    case EFloat:
        object = std::make_unique<CFloatParameter>(m_pStore, id, name);
        break;
    case EDouble:
        object = std::make_unique<CDoubleParameter>(m_pStore, id, name);
        break;
    default:
        return nullptr;
    }
    CNumericParameter* parameter = Build(std::move(object), m_pStore, id);
    if (dataType >= EUInt8 && dataType <= EUInt32)
        parameter->SetEditFormat(L"%u");
    else if (dataType >= EInt8 && dataType <= EInt32)
        parameter->SetEditFormat(L"%d");
    if (!name.empty())
        Register(id, name);
    return parameter;
}

CEnumParameter* CParameterFactory::CreateEnumParameter(LONG id, const std::wstring& name, LONG dataType) {
    std::unique_ptr<CEnumParameter> object;
    switch (dataType) {
    case EEnum8:
        object = std::make_unique<CEnum8Parameter>(m_pStore, id, name);
        break;
    case EEnum16:
        object = std::make_unique<CEnum16Parameter>(m_pStore, id, name);
        break;
    case EEnum24:
        object = std::make_unique<CEnum24Parameter>(m_pStore, id, name);
        break;
    case EEnum32:
        object = std::make_unique<CEnum32Parameter>(m_pStore, id, name);
        break;
    default:
        return nullptr;
    }
    CEnumParameter* parameter = Build(std::move(object), m_pStore, id);
    Register(id, name);
    return parameter;
}

CBitEnumParameter* CParameterFactory::CreateBitEnumParameter(LONG id, const std::wstring& name,
                                                             LONG dataType) {
    std::unique_ptr<CBitEnumParameter> object;
    switch (dataType) {
    case EBitEnum8:
        object = std::make_unique<CBitEnum8Parameter>(m_pStore, id, name);
        break;
    case EBitEnum16:
        object = std::make_unique<CBitEnum16Parameter>(m_pStore, id, name);
        break;
    case EBitEnum24:
        object = std::make_unique<CBitEnum24Parameter>(m_pStore, id, name);
        break;
    case EBitEnum32:
        object = std::make_unique<CBitEnum32Parameter>(m_pStore, id, name);
        break;
    default:
        return nullptr;
    }
    CBitEnumParameter* parameter = Build(std::move(object), m_pStore, id);
    Register(id, name);
    return parameter;
}

CNumericParameter* CParameterFactory::CreateIndexParameter(LONG id, const std::wstring& name, LONG width,
                                                           LONG indexArrayId) {
    std::unique_ptr<CNumericParameter> object;
    switch (width) {
    case 1:
        object = std::make_unique<CIndex8Parameter>(m_pStore, id, name, indexArrayId);
        break;
    case 2:
        object = std::make_unique<CIndex16Parameter>(m_pStore, id, name, indexArrayId);
        break;
    case 3:
        object = std::make_unique<CIndex24Parameter>(m_pStore, id, name, indexArrayId);
        break;
    case 4:
        object = std::make_unique<CIndex32Parameter>(m_pStore, id, name, indexArrayId);
        break;
    default:
        return nullptr;
    }
    CNumericParameter* parameter = Build(std::move(object), m_pStore, id);
    Register(id, name);
    return parameter;
}

CStringParameter* CParameterFactory::CreateStringParameter(LONG id, const std::wstring& name, LONG dataType,
                                                           ULONG length) {
    std::unique_ptr<CStringParameter> object;
    switch (dataType) {
    case EPackedAscii:
        object = std::make_unique<CStringPackedAsciiParameter>(m_pStore, id, name, length);
        break;
    case EAscii:
        object = std::make_unique<CStringAsciiParameter>(m_pStore, id, name, length);
        break;
    case EBitString:
        object = std::make_unique<CStringBitStringParameter>(m_pStore, id, name, length);
        break;
    case EOctetString:
        object = std::make_unique<COctetStringParameter>(m_pStore, id, name, length);
        break;
    default:
        return nullptr;
    }
    CStringParameter* parameter = Build(std::move(object), m_pStore, id);
    ApplyDefault(id);
    // Octet strings are registered too, so every string can be found by its name.
    Register(id, name);
    return parameter;
}

CDateParameter* CParameterFactory::CreateDateParameter(LONG id, const std::wstring& name) {
    CDateParameter* parameter = Build(std::make_unique<CDateParameter>(m_pStore, id, name), m_pStore, id);
    ApplyDefault(id);
    Register(id, name);
    return parameter;
}

CHARTIndexArray* CParameterFactory::CreateIndexArray(LONG id, const std::wstring& name) {
    CHARTIndexArray* array = Build(std::make_unique<CHARTIndexArray>(m_pStore, id, name), m_pStore, id);
    Register(id, name);
    return array;
}

CStandardCollectionParameter* CParameterFactory::CreateCollectionParameter(LONG id,
                                                                           const std::wstring& name) {
    CStandardCollectionParameter* record =
        Build(std::make_unique<CStandardCollectionParameter>(m_pStore, id, name), m_pStore, id);
    Register(id, name);
    return record;
}

CImageParameter* CParameterFactory::CreateImageParameter(LONG id, const std::wstring& name,
                                                         const std::wstring& imagePath) {
    auto object = std::make_unique<CImageParameter>(m_pStore, id, name);
    object->SetImagePath(imagePath);
    CImageParameter* image = Build(std::move(object), m_pStore, id);
    Register(id, name);
    return image;
}
