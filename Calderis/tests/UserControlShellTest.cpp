#include "Calderis/usercontrol.h"
#include "userinterface/editmodelbase.h"
#include "userinterface/testsupport/registrystore.h"

#include "platform/base/Text.h"
#include "platform/com/Apartment.h"

#include <gtest/gtest.h>

namespace {

inline constexpr ControlIdentity kShellIdentity{DTM_GUID("{5a0c2b1e-8d3f-4e6a-9b7c-1f2e3d4c5b6a}"),
                                                DTM_GUID("{6b1d3c2f-9e4a-4f7b-8c8d-2a3f4e5d6c7b}"),
                                                DTM_GUID("{7c2e4d3a-af5b-4a8c-9d9e-3b4a5f6e7d8c}"),
                                                DTM_GUID("{8d3f5e4b-b06c-4b9d-8eaf-4c5b6a7f8e9d}"),
                                                L"Shell.TestCtrl.1",
                                                L"Shell.TestCtrl",
                                                L"Shell.TestCtrl Class",
                                                L"Shell",
                                                L"Shell.DLL",
                                                200,
                                                100};

class CPlainEditModel : public CEditModelBase {};
using CShellControl = CUserControl<kShellIdentity, CPlainEditModel>;

TEST(UserControlShellTest, AnswersItsInterfacesAsTheFrameExpects) {
    CComPtr<CShellControl> control = MakeComObject<CShellControl>();
    CComPtr<IDispatch> dispatch;
    CComPtr<IUpdateUI> update;
    ASSERT_EQ(S_OK, control.QueryInterface(&dispatch));
    ASSERT_EQ(S_OK, control.QueryInterface(&update));
    EXPECT_EQ(static_cast<IDispatch*>(update.p), dispatch.p);

    CComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(S_OK, control.QueryInterface(&errors));
    EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(kShellIdentity.controlInterface));
    EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IID_IDtmActiveXControl));
    EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(IID_IUpdateUI));

    CComPtr<IDtmActiveXControl> fdt;
    CComPtr<IInPlaceControl> inPlace;
    EXPECT_EQ(S_OK, control.QueryInterface(&fdt));
    EXPECT_EQ(S_OK, control.QueryInterface(&inPlace));
    SIZE extent{};
    ASSERT_EQ(S_OK, inPlace->GetExtent(&extent));
    EXPECT_EQ(ui::DialogTemplateExtent(CShellControl::DialogTemplate()).cx, extent.cx);
    EXPECT_GT(extent.cx, extent.cy);
}

// A registry store of the test's own.
class ShellRegistryTest : public ::testing::Test {
protected:
    uitest::CRegistryStore m_store;
};

TEST_F(ShellRegistryTest, WritesAndRemovesTheControlKeys) {
    const std::vector<com::ComClassEntry> classes{ControlClassEntry<kShellIdentity, CShellControl>()};
    ASSERT_EQ(S_OK, com::RegisterServerClasses(L"C:\\dtm\\Shell.dll", classes));

    const std::wstring clsid = L"CLSID\\" + GuidToString(kShellIdentity.clsid);
    const std::wstring appId = GuidToString(kShellIdentity.appId);
    EXPECT_EQ(L"Shell.TestCtrl Class", uitest::ClassesText(L"Shell.TestCtrl.1"));
    EXPECT_EQ(L"Shell.TestCtrl.1", uitest::ClassesText(L"Shell.TestCtrl\\CurVer"));
    EXPECT_EQ(L"Apartment", uitest::ClassesText(clsid + L"\\InprocServer32", L"ThreadingModel"));
    EXPECT_EQ(appId, uitest::ClassesText(clsid, L"AppID"));
    EXPECT_EQ(L"C:\\dtm\\Shell.dll, 102", uitest::ClassesText(clsid + L"\\ToolboxBitmap32"));
    EXPECT_EQ(L"0", uitest::ClassesText(clsid + L"\\MiscStatus"));
    EXPECT_EQ(L"131473", uitest::ClassesText(clsid + L"\\MiscStatus\\1"));
    EXPECT_EQ(GuidToString(kShellIdentity.typeLibrary), uitest::ClassesText(clsid + L"\\TypeLib"));
    EXPECT_EQ(L"1.0", uitest::ClassesText(clsid + L"\\Version"));
    EXPECT_TRUE(uitest::HasClassesKey(clsid + L"\\Programmable"));
    EXPECT_TRUE(uitest::HasClassesKey(clsid + L"\\Control"));
    EXPECT_EQ(L"Shell", uitest::ClassesText(L"AppID\\" + appId));
    EXPECT_EQ(appId, uitest::ClassesText(L"AppID\\Shell.DLL", L"AppID"));

    ASSERT_EQ(S_OK, com::UnregisterServerClasses(L"C:\\dtm\\Shell.dll", classes));
    for (const std::wstring& key : {std::wstring(L"Shell.TestCtrl.1"), std::wstring(L"Shell.TestCtrl"), clsid,
                                    L"AppID\\" + appId, std::wstring(L"AppID\\Shell.DLL")})
        EXPECT_FALSE(uitest::HasClassesKey(key)) << text::ToUtf8(key);
    EXPECT_TRUE(uitest::HasClassesKey(L"AppID"));
    EXPECT_TRUE(uitest::HasClassesKey(L"CLSID"));
}

} // namespace
