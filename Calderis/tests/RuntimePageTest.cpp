// A page as the DTM's method runtime writes it, answered through the proxy and read back by the
// runtime.
#include "Calderis/methodproxy.h"
#include "DeviceModel/Descriptions/UILayoutDescriptionWriter.h"
#include "DeviceModel/Methods/BuiltInUIBase.h"
#include "common/NotificationIds.h"
#include "platform/com/Apartment.h"
#include "userinterface/testsupport/scripteddtm.h"
#include "userinterface/tests/ControllerDouble.h"

#include <gtest/gtest.h>

namespace {

// A dialog with a text input, OK and Cancel, as the runtime's dialog built-ins lay theirs out.
class CInputPage : public CBuiltInUIBase {
public:
    CInputPage() : CBuiltInUIBase(L"Zero trim") {
        {
            CUILayoutDescriptionWriter writer(m_page);
            StartPage(writer);
            writer.AddTextControl(2, L"offset", L"Offset", -1);
            AddButton(writer, 3, true);
            AddButton(writer, 4, false);
        }
        SetControlData(L"tag", L"offset");
        SetDefaultResponse(L"ok");
        SetDefaultResponseValue(L"offset", L"0", true);
    }
    std::wstring Read(const std::wstring& query) const { return ReadResponse(query); }
};

TEST(MethodProxyRuntimePage, TheRuntimeReadsTheAnswer) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        CComPtr<uitest::CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
        uitest::CRecordingController controller;
        CMethodProxy proxy;
        proxy.Initialize(&controller, static_cast<IDTMBaseServices*>(dtm.p));
        proxy.StartMethod(L"zero_trim");
        CInputPage page;
        EXPECT_TRUE(proxy.OnNotification(NOTIFY_METHOD_PAGE, page.GetPageXml()));
        ASSERT_EQ(controller.Calls(L"ActivateView").back(), L"ActivateView 999999");
        controller.activeViewId = 999999;

        CTextDataSetEventImpl typed(999999, 2, L"offset", L"0.25", true);
        EXPECT_TRUE(proxy.OnButtonEvent(&typed));
        CActionEventImpl cancel(-1);
        cancel.SetResultData(L"cancel");
        EXPECT_TRUE(proxy.OnButtonEvent(&cancel));

        const auto sent = dtm->CallsTo(L"SetMethodResponse");
        ASSERT_EQ(sent.size(), 1u);
        page.SetResponse(sent[0].args.at(0));
        EXPECT_EQ(page.GetButton(), CBuiltInUIBase::BUTTON_CANCEL);
        EXPECT_EQ(page.Read(L"//Value[@tag='offset']/@value"), L"0.25");
    }
    CoUninitialize();
}

} // namespace
