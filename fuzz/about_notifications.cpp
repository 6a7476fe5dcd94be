// What the DTM hands the about control as text: the first byte picks what the rest (UTF-8) is, a
// DTM information document (0), the copyright text of a new language (1) or the manufacturer's
// name (2). The control never lets an exception out, the about view stays shown, and the copyright
// line is the text as it stands unless its one field took the manufacturer or it had only "%%".
#include "Lumivex/dtminformationview.h"
#include "Lumivex/tests/ControlWindows.h"

#include "common/NotificationIds.h"
#include "common/UserInterfaceIds.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"
#include "platform/com/Apartment.h"
#include "platform/ui/TestContainer.h"
#include "userinterface/testsupport/scripteddtm.h"

#include <memory>

namespace {

constexpr wchar_t kLanguageChanged[] = L"<DTMInfo languageChanged='1'/>";
constexpr int kInfoLine = 109;

// One control for every input, as a frame keeps its control open while the DTM talks.
struct Hosted {
    Hosted() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        dtm = MakeComObject<uitest::CScriptedDtm>();
        dtm->SetItemAnswer(L"Manufacturer", CComVariant(L"Orbelle"));
        dtm->SetText(L"ABOUTUI_COPYRIGHT", L"Copyright %s");
        container = std::make_unique<ui::CTestContainer>(SIZE{600, 400});
        control->FinalConstruct();
        container->Host(static_cast<IDtmActiveXControl*>(control.p));
        container->PumpUntilIdle();
        VARIANT_BOOL answer = VARIANT_FALSE;
        control->Init(CComBSTR(L"about"),
                      CComBSTR(L"<FunctionCall xmlns='x-schema:DTMFunctionCallSchema.xml'/>"), dtm, &answer);
        container->PumpUntilIdle();
    }
    std::wstring InfoLine() const {
        return lumivextest::TextOf(lumivextest::FindChild(control->m_hWnd, kInfoLine));
    }

    CComPtr<uitest::CScriptedDtm> dtm;
    CComPtr<CDTMInformationView> control = MakeComObject<CDTMInformationView>();
    std::unique_ptr<ui::CTestContainer> container;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Hosted* hosted = new Hosted; // lives as long as the process
    if (size == 0)
        return 0;
    const std::wstring text = text::FromUtf8(fuzz::Bytes(data + 1, size - 1));
    uitest::CScriptedDtm& dtm = *hosted->dtm;
    switch (data[0] % 3) {
    case 0:
        dtm.Notify(NOTIFY_DTM_INFO, text);
        break;
    case 1: {
        dtm.SetItemAnswer(L"Manufacturer", CComVariant(L"Orbelle"));
        dtm.SetText(L"ABOUTUI_COPYRIGHT", text);
        fuzz::Require(dtm.Notify(NOTIFY_DTM_INFO, kLanguageChanged) == S_OK);
        const std::wstring line = hosted->InfoLine();
        // As it stands, with its one field filled, or with its per-cent signs halved.
        fuzz::Require(line == text || line.find(L"Orbelle") != std::wstring::npos ||
                      (text.find(L"%%") != std::wstring::npos && line.size() < text.size()));
        break;
    }
    default:
        dtm.SetItemAnswer(L"Manufacturer", CComVariant(text.c_str()));
        dtm.SetText(L"ABOUTUI_COPYRIGHT", L"Copyright %s");
        fuzz::Require(dtm.Notify(NOTIFY_DTM_INFO, kLanguageChanged) == S_OK);
        // The manufacturer is text, never a format.
        fuzz::Require(hosted->InfoLine() == L"Copyright " + text.substr(0, text.find(L'\0')));
        break;
    }
    hosted->container->PumpUntilIdle();
    fuzz::Require(hosted->control->GetController().GetActiveViewId() == VIEW_ABOUT);
    return 0;
}
