// CMessageDecoupler: a hidden window through which any thread makes its creating thread run owner code.
#pragma once

#include "common/WindowImplSafe.h"

// Closes the decoupler: the window destroys itself and tells its owner.
constexpr UINT WM_DECOUPLER_DESTROY = 0x8063;
// Calls the owner's OnDecoupledMessage (0x8064, wParam, lParam) on the window's thread.
constexpr UINT WM_DECOUPLER_MESSAGE = 0x8064;

// Implemented by the owner of a decoupler; both operations run on the decoupler window's thread.
class IDecoupledMessages {
public:
    virtual ~IDecoupledMessages() = default;
    // wParam and lParam mean what the poster and the owner agreed.
    virtual void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The window is gone; the decoupler deletes itself right after this returns.
    virtual void OnDecouplerDestroyed() = 0;
};

// Frees what a WM_DECOUPLER_MESSAGE carries when its owner will never see it.
using DecoupledMessageDiscard = void (*)(WPARAM wParam, LPARAM lParam);

// Lives on the thread that calls Create, which must run a message loop; any thread may post
// WM_DECOUPLER_MESSAGE or WM_DECOUPLER_DESTROY to m_hWnd. Create it with new: once its window is
// destroyed the object deletes itself.
class CMessageDecoupler : public CWindowImplSafe<CMessageDecoupler> {
public:
    CMessageDecoupler() = default;
    ~CMessageDecoupler() override;

    BEGIN_MSG_MAP(CMessageDecoupler)
    MESSAGE_HANDLER(WM_DECOUPLER_DESTROY, OnDestroyRequest)
    MESSAGE_HANDLER(WM_DECOUPLER_MESSAGE, OnOwnerMessage)
    MESSAGE_HANDLER(WM_DESTROY, OnWindowDestroy)
    END_MSG_MAP()

    // A never-shown top-level window on the calling thread; the owner is not owned. Null when the
    // window cannot be created (the object then stays with the caller). discard gets every
    // WM_DECOUPLER_MESSAGE still queued when the window goes, or arriving once the owner is gone.
    HWND Create(IDecoupledMessages* owner, DecoupledMessageDiscard discard = nullptr);
    // Posts WM_DECOUPLER_DESTROY and returns at once; false when the window no longer exists.
    bool PostDestroy();

    // For an owner going away without a release: the owner is forgotten and the window closed
    // now, on its own thread; the object deletes itself.
    void Abandon();

    void OnFinalMessage(HWND hWnd) override;

private:
    LRESULT OnDestroyRequest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnOwnerMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnWindowDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    void Discard(WPARAM wParam, LPARAM lParam) const;

    IDecoupledMessages* m_pOwner = nullptr;
    DecoupledMessageDiscard m_discard = nullptr;
};
