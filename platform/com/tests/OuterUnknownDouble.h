// An outer object for aggregation tests: answers IUnknown itself and hands every other IID to the
// inner object it was given; counts the references and queries that reach it. Never deleted by
// its count (a test owns it).
#pragma once

#include "platform/com/ComPtr.h"

#include <atomic>

class COuterUnknownDouble : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        ++queries;
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    ULONG Release() override { return static_cast<ULONG>(--count); }

    CComPtr<IUnknown> inner;
    std::atomic<long> count{1};
    std::atomic<int> queries{0};
};
