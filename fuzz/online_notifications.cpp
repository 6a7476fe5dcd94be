// The DTM's notification data as the online user interface takes it: the first byte picks what the
// rest (UTF-8) is, a DTM information document (1), an upload percentage (140), the view data of a
// reload (502) or a parameter's ControlData (100). The control never lets an exception out, the
// upload's state ends with its end, and the shown view stays shown.
#include "Sorrelin/online/tests/OnlineControl.h"

#include "common/NotificationIds.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"
#include "userinterface/testsupport/hostedcontrol.h"

#include <string_view>

namespace {

using Hosted = uitest::CHostedUserControl<onlinetest::COnlineControl>;

// One control for every input, as a frame keeps its control open while the DTM talks.
Hosted& Host() {
    static Hosted* hosted =
        new Hosted(SIZE{600, 400}, L"online", [](uitest::CScriptedDtm& dtm, onlinetest::COnlineControl&) {
            dtm.SetDtmInfo(L"<DTMInfo name='Transmitter' state='Online'/>");
            dtm.SetItemAnswer(L"IsIdentityCheckNeeded", CComVariant(L"0"));
            dtm.SetItemAnswer(L"IsConsistencyUploadNeeded", CComVariant(L"0"));
            dtm.SetAnswer(L"ManageEditSession", false);
            dtm.SetLayout(
                2, L"<UILayoutDescription><NavigationArea><Entry assignedApplicationViewId='10' "
                   L"label='Process'/></NavigationArea><ApplicationArea><GenericView viewId='10'>"
                   L"<FdtTextControl tag='1001'/></GenericView></ApplicationArea></UILayoutDescription>");
        }); // lives as long as the process
    return *hosted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Hosted& hosted = Host();
    if (size == 0)
        return 0;
    const std::wstring text = text::FromUtf8(fuzz::Bytes(data + 1, size - 1));
    uitest::CScriptedDtm& dtm = *hosted.dtm;
    CUIController& controller = hosted.control->GetController();
    switch (data[0] % 4) {
    case 0:
        dtm.Notify(NOTIFY_DTM_INFO, text);
        break;
    case 1:
        fuzz::Require(dtm.Notify(NOTIFY_CONSISTENCY_STARTED, L"") == S_OK);
        fuzz::Require(dtm.Notify(NOTIFY_CONSISTENCY_PROGRESS, text) == S_OK);
        fuzz::Require(dtm.Notify(NOTIFY_CONSISTENCY_FINISHED, L"success") == S_OK);
        fuzz::Require(hosted.control->editModel.GetConsistencyProxy().GetState() ==
                      CConsistencyUploaderProxy::kIdle);
        break;
    case 2:
        dtm.SetViewData(2, text);
        fuzz::Require(dtm.Notify(NOTIFY_UPLOAD_RESULT, L"Success") == S_OK);
        break;
    default:
        dtm.SetParameterDescription(2, 1001, 1, text);
        fuzz::Require(dtm.Notify(NOTIFY_PARAMETER_VALUE_CHANGED, L"1001") == S_OK);
        break;
    }
    hosted.Pump();
    fuzz::Require(controller.GetActiveViewId() == 10);
    return 0;
}
