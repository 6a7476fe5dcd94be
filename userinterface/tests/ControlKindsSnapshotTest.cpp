// One view holding a control of each kind the framework builds, laid out from a layout and filled
// from view data as the DTM sends them, kept as a picture for people (DTM_UI_SNAPSHOT_DIR).
#include "userinterface/genericapplicationview.h"
#include "userinterface/tests/AreaWindow.h"
#include "userinterface/tests/TempFolder.h"
#include "userinterface/testsupport/hostedcontrol.h"

#include "platform/ui/Snapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::wstring Layout(const std::wstring& picture) {
    return L"<UILayoutDescription><NavigationArea hide='1'/><ApplicationArea enableIconTooltip='1'>"
           L"<GenericView viewId='1' layoutManager='DoubleColumnLayout'>"
           L"<FdtCaptionControl label='Device'><Location newRow='1' column='0'/></FdtCaptionControl>"
           L"<FdtPackedAsciiControl tag='111' label='Descriptor' stringLength='16' autoSize='1'>"
           L"<Location newRow='0' column='0'/></FdtPackedAsciiControl>"
           L"<FdtTextControl tag='9' label='Damping' unit='s'><Location newRow='0' "
           L"column='0'/></FdtTextControl>"
           L"<FdtComboBoxControl tag='5' label='Pressure unit'><ChoiceCollection><Choice caption='bar' "
           L"tag='7'/>"
           L"<Choice caption='psi' tag='6'/></ChoiceCollection><Location newRow='0' "
           L"column='0'/></FdtComboBoxControl>"
           L"<FdtIPAddressControl tag='ip' label='Address'><Location newRow='0' "
           L"column='0'/></FdtIPAddressControl>"
           L"<FdtOptionControl tag='117' label='Transfer'><Choice caption='Linear' tag='0'/>"
           L"<Choice caption='Square root' tag='1'/><Location newRow='0' column='0'/></FdtOptionControl>"
           L"<FdtStaticTextControl label='Values as the data set holds them'><Location newRow='0' "
           L"column='1'/>"
           L"</FdtStaticTextControl>"
           L"<FdtBitEnumeratedControl tag='15' label='Alarms'><BitEnumeratorList>"
           L"<BitEnumerator label='Pressure low' value='1'/><BitEnumerator label='Pressure high' value='2'/>"
           L"<BitEnumerator label='Temperature low' value='4'/></BitEnumeratorList>"
           L"<Location newRow='0' column='1'/></FdtBitEnumeratedControl>"
           L"<FdtImageControl imagePath='" +
           picture +
           L"'><Location newRow='0' column='1'/></FdtImageControl>"
           L"<FdtButtonControl tag='zero_trim' label='Zero trim' actionId='7'><Location newRow='0' "
           L"column='1'/>"
           L"</FdtButtonControl></GenericView></ApplicationArea></UILayoutDescription>";
}

const wchar_t kViewData[] = L"<ViewData><ControlData tag='111' value='PT 101' modified='1'/>"
                            L"<ControlData tag='9' value='200' unit='s'><Validator type='numericRange' "
                            L"min='0' max='128'/></ControlData>"
                            L"<ControlData tag='5' value='7'/><ControlData tag='ip' value='192.168.1.20'/>"
                            L"<ControlData tag='117' value='1'/><ControlData tag='15' value='5'/></ViewData>";

TEST(ControlKinds, OneViewOfEachKindIsKeptAsAPicture) {
    uitest::CTempFolder folder;
    uitest::WriteBmp((folder.Path() / "device.bmp").string(), 48, 32,
                     [](int x, int y) { return (x / 8 + y / 8) % 2 ? RGB(0, 90, 160) : RGB(230, 230, 230); });
    // The state icons come from the shared resource file, found by its bare name on the library path.
    ::setenv("LD_LIBRARY_PATH", std::filesystem::path(DTM_GANTRY_RESOURCES_PATH).parent_path().c_str(), 1);
    uitest::CHostedControl hosted(SIZE{900, 520});
    CUIController& controller = hosted.control->GetController();
    controller.SetLayoutDescription(Layout(folder.File("device.bmp")));
    auto* view = dynamic_cast<CGenericApplicationView*>(controller.GetView(1));
    ASSERT_TRUE(view);
    EXPECT_EQ(10u, view->GetControls().size()) << "a control for each element";
    controller.ActivateView(1);
    view->SetViewData(kViewData);
    hosted.Pump();
    EXPECT_TRUE(ui::SaveSnapshotForPeople(hosted.Window(), L"control-kinds"));
    ::unsetenv("LD_LIBRARY_PATH");
}

} // namespace
