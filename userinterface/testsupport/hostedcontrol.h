// The test control hosted in a test container and initialised against the scripted DTM, for tests
// and benchmarks that drive its controller.
#pragma once

#include "userinterface/testsupport/scripteddtm.h"
#include "userinterface/testsupport/testcontrol.h"

#include "platform/com/Apartment.h"
#include "platform/ui/TestContainer.h"

#include <memory>

namespace uitest {

// Its first view is shown. Joins the thread's apartment, or makes it single-threaded.
class CHostedControl {
public:
    explicit CHostedControl(SIZE size = {600, 400}) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        m_container = std::make_unique<ui::CTestContainer>(size);
        m_container->Host(static_cast<IDtmActiveXControl*>(control.p));
        m_container->PumpUntilIdle();
        VARIANT_BOOL answer = VARIANT_FALSE;
        control->Init(CComBSTR(L"hosted"),
                      CComBSTR(L"<FunctionCall xmlns='x-schema:DTMFunctionCallSchema.xml'/>"), dtm, &answer);
        m_container->PumpUntilIdle();
    }
    ~CHostedControl() {
        VARIANT_BOOL released = VARIANT_FALSE;
        control->PrepareToRelease(&released);
        m_container.reset();
        control = nullptr;
        dtm = nullptr;
        CoUninitialize();
    }
    void Pump() { m_container->PumpUntilIdle(); }
    HWND Window() const { return m_container->Window(); }

    CComPtr<CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
    CComPtr<CTestControl> control = MakeComObject<uitest::CTestControl>();

private:
    std::unique_ptr<ui::CTestContainer> m_container;
};

} // namespace uitest
