// Method pages from the DTM: the page (UTF-8), then, after a zero byte, the tag and the value the
// user types on it, split at the next zero byte. The proxy shows the page, takes the entry and sends
// the page back on a button press: it never raises, a page that does not load is never shown, and
// every page it sends is a well-formed document with the pressed button's tag as "clicked".
#include "Calderis/methodproxy.h"
#include "common/NotificationIds.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"
#include "platform/com/Apartment.h"
#include "userinterface/globalutilities.h"
#include "userinterface/testsupport/scripteddtm.h"
#include "userinterface/tests/ControllerDouble.h"

#include <string_view>

namespace {

std::string_view Field(std::string_view& input) {
    const size_t split = input.find('\0');
    const std::string_view field = input.substr(0, split);
    input = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    return field;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input = fuzz::Bytes(data, size);
    const std::wstring page = text::FromUtf8(Field(input));
    const std::wstring tag = text::FromUtf8(Field(input));
    const std::wstring value = text::FromUtf8(input);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CComPtr<uitest::CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
        uitest::CRecordingController controller;
        CMethodProxy proxy;
        proxy.Initialize(&controller, static_cast<IDTMBaseServices*>(dtm.p));
        proxy.StartMethod(L"method");
        const bool loads = CGlobalUtilities::LoadXmlDocument(page) != nullptr;
        fuzz::Require(proxy.OnNotification(NOTIFY_METHOD_PAGE, page));
        fuzz::Require(loads == !controller.Calls(L"SetLayoutDescription").empty());
        controller.activeViewId = 999999;

        CTextDataSetEventImpl typed(999999, 1, tag, value, true);
        proxy.OnButtonEvent(&typed);
        CActionEventImpl pressed(7);
        pressed.SetResultData(L"next");
        proxy.OnButtonEvent(&pressed);
        const auto sent = dtm->CallsTo(L"SetMethodResponse");
        fuzz::Require(sent.size() == (loads ? 1u : 0u));
        if (loads) {
            CComPtr<IXMLDOMDocument2> answer = CGlobalUtilities::LoadXmlDocument(sent[0].args.at(0));
            fuzz::Require(answer != nullptr);
            CComPtr<IXMLDOMDocument2> shown = CGlobalUtilities::LoadXmlDocument(page);
            const bool hasClicked = CGlobalUtilities::GetNodeValue(shown, L"//@clicked", L"\x1") != L"\x1";
            if (hasClicked)
                fuzz::Require(CGlobalUtilities::GetNodeValue(answer, L"//@clicked", L"") == L"next");
        }
    }
    CoUninitialize();
    return 0;
}
