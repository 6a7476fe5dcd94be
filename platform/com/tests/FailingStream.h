// Test helper: a memory stream that fails reads or writes on demand, for the error paths of code
// that reads and writes streams. Include it from any test: "platform/com/tests/FailingStream.h".
#pragma once

#include "platform/com/Stream.h"

namespace com::testing {

// Delegates to a memory stream. After `readBudget` / `writeBudget` bytes have passed, the next
// Read / Write moves only what is left of the budget and fails with the configured code.
class CFailingStream : public CComObjectBase<CFailingStream, IStream> {
public:
    static constexpr ULONGLONG kUnlimited = ~0ull;

    CFailingStream() { CreateMemoryStream(&m_inner); }

    void FailReadsAfter(ULONGLONG bytes, HRESULT hr = STG_E_READFAULT) {
        m_readBudget = bytes;
        m_readError = hr;
    }
    void FailWritesAfter(ULONGLONG bytes, HRESULT hr = STG_E_WRITEFAULT) {
        m_writeBudget = bytes;
        m_writeError = hr;
    }
    IStream* Inner() const { return m_inner; }

    void* QueryInterfaceExtra(REFIID riid) {
        return riid == IID_ISequentialStream ? static_cast<ISequentialStream*>(this) : nullptr;
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        return limited(cb, m_readBudget, m_readError, pcbRead,
                       [&](ULONG n, ULONG* done) { return m_inner->Read(pv, n, done); });
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        return limited(cb, m_writeBudget, m_writeError, pcbWritten,
                       [&](ULONG n, ULONG* done) { return m_inner->Write(pv, n, done); });
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* pos) override {
        return m_inner->Seek(move, origin, pos);
    }
    HRESULT SetSize(ULARGE_INTEGER size) override { return m_inner->SetSize(size); }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD flags) override { return m_inner->Commit(flags); }
    HRESULT Revert() override { return m_inner->Revert(); }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override { return m_inner->Stat(stat, flags); }
    HRESULT Clone(IStream** out) override {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }

private:
    template <class Op>
    static HRESULT limited(ULONG cb, ULONGLONG& budget, HRESULT error, ULONG* done, Op op) {
        ULONG moved = 0;
        bool fail = budget != kUnlimited && cb > budget;
        ULONG allowed = fail ? static_cast<ULONG>(budget) : cb;
        HRESULT hr = op(allowed, &moved);
        if (budget != kUnlimited)
            budget -= moved;
        if (done)
            *done = moved;
        return fail ? error : hr;
    }

    CComPtr<IStream> m_inner;
    ULONGLONG m_readBudget = kUnlimited;
    ULONGLONG m_writeBudget = kUnlimited;
    HRESULT m_readError = STG_E_READFAULT;
    HRESULT m_writeError = STG_E_WRITEFAULT;
};

} // namespace com::testing
