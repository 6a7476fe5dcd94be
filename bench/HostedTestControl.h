// The test control of the user-interface framework hosted and initialised against the scripted DTM,
// for the benchmarks of the framework.
#pragma once

#include "userinterface/testsupport/scripteddtm.h"
#include "userinterface/testsupport/testcontrol.h"

#include "platform/com/Apartment.h"
#include "platform/ui/TestContainer.h"

#include <memory>

namespace benchui {

// The test control hosted and initialised against the scripted DTM; its first view is shown.
class CHostedControl {
public:
    CHostedControl() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        m_container = std::make_unique<ui::CTestContainer>(SIZE{600, 400});
        m_container->Host(static_cast<IDtmActiveXControl*>(control.p));
        m_container->PumpUntilIdle();
        VARIANT_BOOL answer = VARIANT_FALSE;
        control->Init(CComBSTR(L"bench"),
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

    CComPtr<uitest::CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
    CComPtr<uitest::CTestControl> control = MakeComObject<uitest::CTestControl>();

private:
    std::unique_ptr<ui::CTestContainer> m_container;
};

} // namespace benchui
