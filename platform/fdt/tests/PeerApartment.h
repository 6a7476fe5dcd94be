// A single-threaded apartment of its own that owns one peer object, registers it in the global
// interface table and serves calls until it is destroyed.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/tests/ApartmentThread.h"

template <class Peer, class RegisteredAs> class CPeerApartment : public CApartmentThread {
public:
    CPeerApartment() {
        Run([this] {
            m_peer = MakeComObject<Peer>();
            com::GetGlobalInterfaceTable()->RegisterInterfaceInGlobal(static_cast<RegisteredAs*>(m_peer.p),
                                                                      __uuidof(RegisteredAs), &m_cookie);
        });
    }
    ~CPeerApartment() override {
        Run([this] {
            com::GetGlobalInterfaceTable()->RevokeInterfaceFromGlobal(m_cookie);
            m_peer.Release();
        });
    }

    DWORD Cookie() const { return m_cookie; }
    // Read only while no call runs.
    Peer& GetPeer() { return *m_peer; }

private:
    CComPtr<Peer> m_peer;
    DWORD m_cookie = 0;
};
