// CParameterFactory: turns a declaration of the generated layer into a typed parameter of a store.
#pragma once

#include "platform/base/Types.h"

#include <string>

class CBitEnumParameter;
class CDateParameter;
class CEnumParameter;
class CHARTIndexArray;
class CImageParameter;
class CNumericParameter;
class CParameterBase;
class CPrimitiveParameter;
class CStandardCollectionParameter;
class CStringParameter;
class CVirtualMemory;
class ICommonServices;

// Short-lived: built on the stack by an initializer for one store; the parameters it creates
// belong to the store. A code the model has no class for answers null and changes nothing. Names
// are registered in the common services' lookup (first registration wins) when services are set.
// Thread: the thread that declares the store (the frame's apartment thread at start-up).
class CParameterFactory {
public:
    CParameterFactory(CVirtualMemory* store, ICommonServices* commonServices)
        : m_pStore(store), m_pCommonServices(commonServices) {}
    virtual ~CParameterFactory() = default;

    // 10-13 get the edit format "%u", 18-21 "%d"; an empty name is not registered.
    CNumericParameter* CreateNumericParameter(LONG id, const std::wstring& name, LONG dataType);
    CEnumParameter* CreateEnumParameter(LONG id, const std::wstring& name, LONG dataType);
    CBitEnumParameter* CreateBitEnumParameter(LONG id, const std::wstring& name, LONG dataType);
    // Width in bytes, 1 to 4.
    CNumericParameter* CreateIndexParameter(LONG id, const std::wstring& name, LONG width, LONG indexArrayId);
    // Length in the unit of the type; the default value is applied.
    CStringParameter* CreateStringParameter(LONG id, const std::wstring& name, LONG dataType, ULONG length);
    // Holds 2000-01-01 afterwards.
    CDateParameter* CreateDateParameter(LONG id, const std::wstring& name);
    CHARTIndexArray* CreateIndexArray(LONG id, const std::wstring& name);
    CStandardCollectionParameter* CreateCollectionParameter(LONG id, const std::wstring& name);
    // The path is set before the parameter is in the store, so no change event is raised.
    CImageParameter* CreateImageParameter(LONG id, const std::wstring& name, const std::wstring& imagePath);

private:
    void Add(CParameterBase* parameter, LONG id);
    void ApplyDefault(LONG id);
    void Register(LONG id, const std::wstring& name);

    CVirtualMemory* m_pStore;
    ICommonServices* m_pCommonServices;
};
