#include "frame/tests/testui/TestUi.h"

#include "userinterface/testsupport/testcontrol.h"

#include "platform/com/ComModule.h"

namespace {

class CSwitchedControl : public uitest::CTestControl, public ITestUiSwitch {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (ppv && riid == __uuidof(ITestUiSwitch)) {
            *ppv = static_cast<ITestUiSwitch*>(this);
            AddRef();
            return S_OK;
        }
        return CTestControl::QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return CTestControl::AddRef(); }
    ULONG Release() override { return CTestControl::Release(); }
    HRESULT SetCanClose(BOOL canClose) override {
        editModel.canClose = canClose != FALSE;
        return S_OK;
    }
    HRESULT GetLog(BSTR* text) override {
        std::wstring joined;
        for (const std::wstring& line : log)
            joined += line + L"\n";
        *text = SysAllocString(joined.c_str());
        return S_OK;
    }
};

HRESULT CreateSwitchedControl(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return MakeComObject<CSwitchedControl>()->QueryInterface(riid, ppv);
}

} // namespace

DTM_OBJECT_ENTRY({frametest::kTestUiClass,
                  frametest::kTestUiProgId,
                  nullptr,
                  L"Frame test user interface",
                  L"Apartment",
                  {},
                  &CreateSwitchedControl});

DTM_OBJECT_ENTRY({frametest::kTestAboutClass,
                  frametest::kTestAboutProgId,
                  nullptr,
                  L"Frame test about page",
                  L"Apartment",
                  {},
                  &CreateSwitchedControl});

DTM_COM_SERVER_EXPORTS();
