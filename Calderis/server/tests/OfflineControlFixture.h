// The offline user interface as a frame meets it: a registry store of the test's own in which the
// server is registered, the control created there by its ProgID in a test container and
// initialised against the scripted DTM with a layout of three views. The test drives it through
// its windows and the DTM's notifications, and reads what reached the DTM.
#pragma once

#include "userinterface/testsupport/registrystore.h"
#include "userinterface/testsupport/scripteddtm.h"
#include "userinterface/testsupport/windowtree.h"

#include "platform/base/Text.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestContainer.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "platform/win32/Input.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace offlinetest {

inline constexpr const wchar_t* kProgId = L"Calderis.KorvanePyrel1Ctrl";
inline constexpr const wchar_t* kSystemTag = L"PT-1";
inline constexpr const wchar_t* kFunctionCall =
    L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FunctionCall "
    L"xmlns='x-schema:DTMFunctionCallSchema.xml' functionId='2'/></FDT>";

// Views 1 (the root item), 2 and 3; view 1 holds a number with a range, a text, a combo box and
// bits.
inline const std::wstring kLayout =
    L"<UILayoutDescription><NavigationArea>"
    L"<Entry label='Device' assignedApplicationViewId='1' tag='RootItem'>"
    L"<Entry label='Process' assignedApplicationViewId='2' tag='process'/>"
    L"<Entry label='Output' assignedApplicationViewId='3' tag='output'/></Entry>"
    L"</NavigationArea></UILayoutDescription>";

inline std::wstring ViewLayout(int viewId) {
    std::wstring controls;
    if (viewId == 1)
        controls = L"<FdtTextControl tag='9' label='Damping' unit='s'>"
                   L"<Validator type='numericRange' min='0' max='128'/></FdtTextControl>"
                   L"<FdtTextControl tag='111' label='Descriptor'/>"
                   L"<FdtComboBoxControl tag='40' label='Pressure unit'><ChoiceCollection>"
                   L"<Choice caption='bar' tag='7'/><Choice caption='kPa' tag='12'/></ChoiceCollection>"
                   L"</FdtComboBoxControl>"
                   L"<FdtBitEnumeratedControl tag='50' label='Alarms'><BitEnumeratorList>"
                   L"<BitEnumerator label='High' value='1'/><BitEnumerator label='Low' value='2'/>"
                   L"</BitEnumeratorList></FdtBitEnumeratedControl>";
    else
        controls = L"<FdtTextControl tag='" + std::to_wstring(200 + viewId) + L"' label='Value " +
                   std::to_wstring(viewId) + L"'/>";
    return L"<UILayoutDescription><ApplicationArea><GenericView viewId='" + std::to_wstring(viewId) +
           L"' layoutManager='SingleColumnLayout'>" + controls +
           L"</GenericView></ApplicationArea></UILayoutDescription>";
}

inline const std::wstring kViewData =
    L"<ViewData><ControlData tag='9' value='2'><Validator type='numericRange' min='0' "
    L"max='128'/></ControlData>"
    L"<ControlData tag='111' value='PT 101'/>"
    L"<ControlData tag='40' value='7'/><ControlData tag='50' value='1'/>"
    L"<ControlData tag='202' value='two'/><ControlData tag='203' value='three'/></ViewData>";

using uitest::ChildWindows;
using uitest::ClassOf;
using uitest::TextOf;

// The server loaded by its ".dll" name, as a frame loads it; registered while it lives.
class CServer {
public:
    CServer() {
        std::string path = DTM_CALDERIS_SERVER;
        path.replace(path.size() - 3, 3, ".dll");
        m_module = LoadLibraryW(win32::WindowsPath(path).c_str());
    }
    ~CServer() {
        Call("DllUnregisterServer");
        CoFreeUnusedLibraries();
        if (m_module)
            FreeLibrary(m_module);
    }
    CServer(const CServer&) = delete;
    CServer& operator=(const CServer&) = delete;

    HRESULT Call(const char* entryPoint) const {
        using Entry = HRESULT (*)();
        const auto entry = m_module ? reinterpret_cast<Entry>(GetProcAddress(m_module, entryPoint)) : nullptr;
        return entry ? entry() : E_FAIL;
    }

private:
    HMODULE m_module = nullptr;
};

class OfflineControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        m_store = std::make_unique<uitest::CRegistryStore>();
        m_server = std::make_unique<CServer>();
        ASSERT_EQ(S_OK, m_server->Call("DllRegisterServer"));
        dtm = MakeComObject<uitest::CScriptedDtm>();
        dtm->SetDtmInfo(L"<DTMInfo name='KorvanePyrel1' userLevel='maintenance'/>");
        dtm->SetLayout(1, kLayout);
        for (int view = 1; view <= 3; ++view)
            dtm->SetMenuLayout(1, view, ViewLayout(view));
        dtm->SetViewData(1, kViewData);
        for (const auto& [key, text] : {std::pair{L"BUTTON_LABEL_OK", L"OK"},
                                        {L"BUTTON_LABEL_CANCEL", L"Cancel"},
                                        {L"BUTTON_LABEL_APPLY", L"Apply"}})
            dtm->SetText(key, text);
        container = std::make_unique<ui::CTestContainer>(SIZE{800, 560});
    }
    void TearDown() override {
        Release();
        dtm = nullptr;
        m_server.reset();
        m_store.reset();
        CoUninitialize();
    }

    // Created by ProgID, hosted and initialised; the answer of Init.
    VARIANT_BOOL Open() {
        EXPECT_EQ(S_OK, container->Host(kProgId));
        container->PumpUntilIdle();
        EXPECT_EQ(S_OK, container->QueryControl(&control));
        VARIANT_BOOL answer = VARIANT_FALSE;
        if (control) {
            EXPECT_EQ(S_OK, control->Init(CComBSTR(kSystemTag), CComBSTR(kFunctionCall), dtm, &answer));
        }
        container->PumpUntilIdle();
        return answer;
    }
    void Release() {
        if (control) {
            VARIANT_BOOL released = VARIANT_FALSE;
            control->PrepareToRelease(&released);
            control = nullptr;
        }
        container.reset();
    }

    HWND Root() const { return container->Window(); }
    HWND Find(const std::function<bool(HWND)>& test) const { return uitest::FindVisible(Root(), test); }
    HWND WithText(const std::wstring& text) const { return uitest::WithText(Root(), text); }
    HWND Button(const std::wstring& label) const {
        return Find([&](HWND window) { return ClassOf(window) == L"Button" && TextOf(window) == label; });
    }
    HWND Toolbar() const {
        return Find([](HWND window) { return SendMessageW(window, TB_BUTTONCOUNT, 0, 0) > 0; });
    }
    HWND Tree() const { return uitest::TreeOf(Root()); }
    std::vector<std::pair<HTREEITEM, std::wstring>> TreeItems() const { return uitest::TreeItems(Tree()); }
    void SelectTreeItem(const std::wstring& label) {
        EXPECT_TRUE(uitest::SelectTreeItem(Tree(), label)) << text::ToUtf8(label);
        container->PumpUntilIdle();
    }
    HWND EditOf(const std::wstring& label) const { return uitest::EditOf(Root(), label); }
    // The focus into the row's edit, the text typed over it and Return.
    void Enter(const std::wstring& label, const std::wstring& text) {
        HWND edit = EditOf(label);
        ASSERT_TRUE(edit) << text::ToUtf8(label);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        container->Robot().Type(edit, text);
        container->PumpUntilIdle();
        container->Robot().Press(edit, VK_RETURN);
        container->PumpUntilIdle();
    }
    void ClickWindow(HWND window) {
        ASSERT_TRUE(window);
        container->Robot().Click(window);
        container->PumpUntilIdle();
    }
    void ClickToolbar(int commandId) {
        container->Robot().ClickToolbarButton(Toolbar(), commandId);
        container->PumpUntilIdle();
    }
    bool Dumped(const std::wstring& part) const {
        return container->DumpTree().find(part) != std::wstring::npos;
    }
    bool Enabled(const std::wstring& label) const {
        HWND button = Button(label);
        return button && IsWindowEnabled(button);
    }
    void Click(const std::wstring& label) {
        HWND button = Button(label);
        ASSERT_TRUE(button) << text::ToUtf8(label);
        container->Robot().Click(button);
        container->PumpUntilIdle();
    }
    void Notify(LONG id, const std::wstring& data = L"") {
        dtm->Notify(id, data);
        container->PumpUntilIdle();
    }
    std::vector<std::wstring> Calls(const std::wstring& name) const {
        std::vector<std::wstring> texts;
        for (const uitest::ScriptedCall& call : dtm->CallsTo(name))
            texts.push_back(call.Text());
        return texts;
    }

    CComPtr<uitest::CScriptedDtm> dtm;
    std::unique_ptr<ui::CTestContainer> container;
    CComPtr<IDtmActiveXControl> control;

protected:
    std::unique_ptr<uitest::CRegistryStore> m_store;
    std::unique_ptr<CServer> m_server;
};

} // namespace offlinetest
