// A container for tests of a control: a top-level window of a given client size whose client
// area is one host window (AxHost.h), the control made there by ProgID or CLSID, or a test's own
// C++ control object hosted as it is. It pumps the thread's messages, renders the window, saves
// it as PNG, dumps the window tree and drives it with the input robot.
//
//     ui::CTestContainer container({400, 300});
//     ASSERT_EQ(container.Host(L"Vendor.Control"), S_OK);
//     container.PumpUntilIdle();
//     container.SavePng(L"/tmp/control.png");
//
// On the thread that makes it; the window goes with the container, and the control with it.
#pragma once

#include "platform/ui/AxHost.h"
#include "platform/ui/Input.h"

#include <memory>
#include <string>

namespace ui {

class CTestContainer {
public:
    explicit CTestContainer(SIZE clientSize = SIZE{640, 480});
    ~CTestContainer();
    CTestContainer(const CTestContainer&) = delete;
    CTestContainer& operator=(const CTestContainer&) = delete;

    // The control in place of the one hosted; what the host answers (the activation's failure).
    HRESULT Host(LPCWSTR progIdOrClsid);
    HRESULT Host(IUnknown* control);
    HRESULT QueryControl(REFIID riid, void** ppv) const;
    template <class Q> HRESULT QueryControl(Q** ppv) const {
        return QueryControl(__uuidof(Q), reinterpret_cast<void**>(ppv));
    }

    HWND Window() const;
    HWND HostWindow() const;
    // Null while nothing with a window is hosted.
    HWND ControlWindow() const;
    // The new client size; the host and the control follow.
    void Resize(SIZE clientSize);

    bool PumpUntilIdle();
    // The window as it paints now (a bitmap the caller deletes), saved as PNG, or as text.
    HBITMAP Render() const;
    BOOL SavePng(LPCWSTR path) const;
    std::wstring DumpTree() const;
    CRobot& Robot() { return m_robot; }

private:
    class CFrame;
    std::unique_ptr<CFrame> m_frame;
    CAxWindow m_host;
    CRobot m_robot;
};

} // namespace ui
