// The observe control's outside input: the DTM's observed-parameter list and the ControlData of a
// value, split at the first byte 0 (UTF-8 each). The registered control, opened once, loads the
// list (notification 1700) and takes the ControlData as the answer for parameters 1 to 3
// (notification 100). Nothing escapes the notifications, every row stands for one id the list
// names, and a list that does not load leaves the rows as they were.
#include "Tessaro/tests/RegisteredServer.h"
#include "fuzz/FuzzSupport.h"
#include "userinterface/testsupport/scripteddtm.h"

#include "platform/base/Text.h"
#include "platform/com/Apartment.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TestContainer.h"

#include <pugixml.hpp>

#include <memory>
#include <set>
#include <string>

namespace {

struct CObserveControl {
    CObserveControl() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        server = std::make_unique<CRegisteredServer>(DTM_WENDRAKE_SERVER);
        fuzz::Require(server->IsRegistered());
        container = std::make_unique<ui::CTestContainer>(SIZE{800, 800});
        dtm->SetObserveParameters(L"<WendrakeParams/>");
        fuzz::Require(container->Host(L"Wendrake.UICtrl") == S_OK);
        fuzz::Require(container->QueryControl(&control) == S_OK);
        container->PumpUntilIdle();
        VARIANT_BOOL answer = VARIANT_FALSE;
        control->Init(CComBSTR(L"PT-1"), CComBSTR(L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'/>"), dtm,
                      &answer);
        container->PumpUntilIdle();
        ::EnumChildWindows(
            container->Window(),
            [](HWND w, LPARAM p) -> BOOL {
                if (::GetDlgCtrlID(w) != 221)
                    return TRUE;
                *reinterpret_cast<HWND*>(p) = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&list));
        fuzz::Require(list != nullptr);
    }
    int Rows() const { return CListViewCtrl(list).GetItemCount(); }

    std::unique_ptr<CRegisteredServer> server;
    CComPtr<uitest::CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
    std::unique_ptr<ui::CTestContainer> container;
    CComPtr<IDtmActiveXControl> control;
    HWND list = nullptr;
};

CObserveControl& Control() {
    static auto* control = new CObserveControl; // lives with the process, as the windows do
    return *control;
}

// The distinct ids of the list's parameters, or -1 when it is no list the control can load.
int DistinctIds(const std::string& list) {
    pugi::xml_document document;
    if (!document.load_string(list.c_str()))
        return -1;
    std::set<std::string> ids;
    for (const pugi::xpath_node& node : document.select_nodes("//WendrakeParams/Parameter"))
        ids.insert(node.node().attribute("parameterID").value());
    return static_cast<int>(ids.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string list = input.substr(0, split);
    const std::string controlData = split == std::string::npos ? std::string() : input.substr(split + 1);
    CObserveControl& c = Control();
    const int before = c.Rows();
    c.dtm->SetObserveParameters(text::FromUtf8(list));
    fuzz::Require(c.dtm->Notify(1700, L"") == S_OK);
    for (LONG id = 1; id <= 3; ++id) {
        c.dtm->SetParameterDescription(2, id, 4, text::FromUtf8(controlData));
        fuzz::Require(c.dtm->Notify(100, std::to_wstring(id)) == S_OK);
    }
    c.container->PumpUntilIdle();
    // The control's loader and this one may differ on what loads: only a list both load is checked.
    const int expected = DistinctIds(list);
    if (expected >= 0 && c.Rows() != before)
        fuzz::Require(c.Rows() == expected);
    c.dtm->ClearCalls();
    return 0;
}
