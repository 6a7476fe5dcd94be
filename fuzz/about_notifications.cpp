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
#include "userinterface/testsupport/hostedcontrol.h"

namespace {

constexpr wchar_t kLanguageChanged[] = L"<DTMInfo languageChanged='1'/>";
constexpr int kInfoLine = 109;

using Hosted = uitest::CHostedUserControl<CDTMInformationView>;

// One control for every input, as a frame keeps its control open while the DTM talks.
Hosted& Host() {
    static Hosted* hosted =
        new Hosted(SIZE{600, 400}, L"about", [](uitest::CScriptedDtm& dtm, CDTMInformationView& control) {
            dtm.SetItemAnswer(L"Manufacturer", CComVariant(L"Orbelle"));
            dtm.SetText(L"ABOUTUI_COPYRIGHT", L"Copyright %s");
            control.FinalConstruct();
        }); // lives as long as the process
    return *hosted;
}

std::wstring InfoLine(Hosted& hosted) {
    return lumivextest::TextOf(lumivextest::FindChild(hosted.control->m_hWnd, kInfoLine));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Hosted& hosted = Host();
    if (size == 0)
        return 0;
    const std::wstring text = text::FromUtf8(fuzz::Bytes(data + 1, size - 1));
    uitest::CScriptedDtm& dtm = *hosted.dtm;
    switch (data[0] % 3) {
    case 0:
        dtm.Notify(NOTIFY_DTM_INFO, text);
        break;
    case 1: {
        dtm.SetItemAnswer(L"Manufacturer", CComVariant(L"Orbelle"));
        dtm.SetText(L"ABOUTUI_COPYRIGHT", text);
        fuzz::Require(dtm.Notify(NOTIFY_DTM_INFO, kLanguageChanged) == S_OK);
        const std::wstring line = InfoLine(hosted);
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
        fuzz::Require(InfoLine(hosted) == L"Copyright " + text.substr(0, text.find(L'\0')));
        break;
    }
    hosted.Pump();
    fuzz::Require(hosted.control->GetController().GetActiveViewId() == VIEW_ABOUT);
    return 0;
}
