// The user interface server the hosting tests register: the framework's test control under the
// class and ProgID of the offline user interface, where the console control stands in until a
// server is registered, and under the ProgID of the DTM's about page. Its private interface decides whether
// it lets itself be closed.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

namespace frametest {

inline constexpr CLSID kTestUiClass = DTM_GUID("{909992df-ccf3-4253-ba7f-5691f13b9f54}");
inline constexpr wchar_t kTestUiProgId[] = L"Calderis.KorvanePyrel1Ctrl";
// The same control under the ProgID the DTM names for its about page.
inline constexpr CLSID kTestAboutClass = DTM_GUID("{6C1F0B7E-2D94-4A35-B8E7-51D3A9C04F62}");
inline constexpr wchar_t kTestAboutProgId[] = L"Lumivex.DTMInformationView";

} // namespace frametest

struct ITestUiSwitch : IUnknown {
    // false: PrepareToRelease answers VARIANT_FALSE, as while a method runs.
    virtual HRESULT SetCanClose(BOOL canClose) = 0;
    // What the control's edit model was asked, a line each.
    virtual HRESULT GetLog(BSTR* log) = 0;

protected:
    ~ITestUiSwitch() = default;
};
DTM_INTERFACE_IID(ITestUiSwitch, "{2E7B4C91-6A3D-4F58-8B0E-93C1D5A7F264}");
