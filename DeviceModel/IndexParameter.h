// Index parameters: unsigned values that select an element of a HART index array.
#pragma once

#include "DeviceModel/NumericParameters.h"

class IIndexParameter {
public:
    virtual ~IIndexParameter() = default;
    virtual void SetIndexArrayId(LONG indexArrayId) = 0;
    virtual LONG GetIndexArrayId() const = 0;
};

// Keeps the id of the index array the value indexes.
class CIndexParameter : public IIndexParameter {
public:
    explicit CIndexParameter(LONG indexArrayId) : m_indexArrayId(indexArrayId) {}
    void SetIndexArrayId(LONG indexArrayId) override { m_indexArrayId = indexArrayId; }
    LONG GetIndexArrayId() const override { return m_indexArrayId; }

private:
    LONG m_indexArrayId;
};

// Each behaves as its unsigned base apart from the data type code. Thread: as CPrimitiveParameter.
class CIndex8Parameter : public CUInt8Parameter, public CIndexParameter {
public:
    CIndex8Parameter(CVirtualMemory* store, LONG id, const std::wstring& name, LONG indexArrayId);
};

class CIndex16Parameter : public CUInt16Parameter, public CIndexParameter {
public:
    CIndex16Parameter(CVirtualMemory* store, LONG id, const std::wstring& name, LONG indexArrayId);
};

class CIndex24Parameter : public CUInt24Parameter, public CIndexParameter {
public:
    CIndex24Parameter(CVirtualMemory* store, LONG id, const std::wstring& name, LONG indexArrayId);
};

class CIndex32Parameter : public CUInt32Parameter, public CIndexParameter {
public:
    CIndex32Parameter(CVirtualMemory* store, LONG id, const std::wstring& name, LONG indexArrayId);
};
