#include "DeviceModel/IndexParameter.h"

CIndex8Parameter::CIndex8Parameter(CVirtualMemory* store, LONG id, const std::wstring& name,
                                   LONG indexArrayId)
    : CUInt8Parameter(store, id, name), CIndexParameter(indexArrayId) {
    SetDataType(EIndex8);
}

CIndex16Parameter::CIndex16Parameter(CVirtualMemory* store, LONG id, const std::wstring& name,
                                     LONG indexArrayId)
    : CUInt16Parameter(store, id, name), CIndexParameter(indexArrayId) {
    SetDataType(EIndex16);
}

CIndex24Parameter::CIndex24Parameter(CVirtualMemory* store, LONG id, const std::wstring& name,
                                     LONG indexArrayId)
    : CUInt24Parameter(store, id, name), CIndexParameter(indexArrayId) {
    SetDataType(EIndex24);
}

CIndex32Parameter::CIndex32Parameter(CVirtualMemory* store, LONG id, const std::wstring& name,
                                     LONG indexArrayId)
    : CUInt32Parameter(store, id, name), CIndexParameter(indexArrayId) {
    SetDataType(EIndex32);
}
