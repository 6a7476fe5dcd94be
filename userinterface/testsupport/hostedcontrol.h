// A user control hosted in a test container and initialised against the scripted DTM, for tests,
// benchmarks and fuzz targets that drive its controller.
#pragma once

#include "userinterface/testsupport/scripteddtm.h"
#include "userinterface/testsupport/testcontrol.h"

#include "platform/com/Apartment.h"
#include "platform/ui/TestContainer.h"

#include <functional>
#include <memory>

namespace uitest {

// Joins the thread's apartment, or makes it single-threaded. Prepare scripts the DTM and readies
// the control before the control is hosted and initialised.
template <class Control> class CHostedUserControl {
public:
    using Prepare = std::function<void(CScriptedDtm& dtm, Control& control)>;

    explicit CHostedUserControl(SIZE size = {600, 400}, const wchar_t* systemTag = L"hosted",
                                const Prepare& prepare = {}) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (prepare)
            prepare(*dtm, *control);
        m_container = std::make_unique<ui::CTestContainer>(size);
        m_container->Host(static_cast<IDtmActiveXControl*>(control.p));
        m_container->PumpUntilIdle();
        VARIANT_BOOL answer = VARIANT_FALSE;
        control->Init(CComBSTR(systemTag),
                      CComBSTR(L"<FunctionCall xmlns='x-schema:DTMFunctionCallSchema.xml'/>"), dtm, &answer);
        m_container->PumpUntilIdle();
    }
    ~CHostedUserControl() {
        VARIANT_BOOL released = VARIANT_FALSE;
        control->PrepareToRelease(&released);
        m_container.reset();
        control = nullptr;
        dtm = nullptr;
        CoUninitialize();
    }
    CHostedUserControl(const CHostedUserControl&) = delete;
    CHostedUserControl& operator=(const CHostedUserControl&) = delete;

    void Pump() { m_container->PumpUntilIdle(); }
    HWND Window() const { return m_container->Window(); }

    CComPtr<CScriptedDtm> dtm = MakeComObject<CScriptedDtm>();
    CComPtr<Control> control = MakeComObject<Control>();

private:
    std::unique_ptr<ui::CTestContainer> m_container;
};

// The test control; its first view is shown.
using CHostedControl = CHostedUserControl<CTestControl>;

} // namespace uitest
