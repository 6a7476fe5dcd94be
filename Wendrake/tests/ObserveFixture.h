// The observe control as a frame meets it: its server registered into a registry of the test's
// own, the control created there by its ProgID in a test container and initialised against the
// scripted DTM, on the manual clock.
#pragma once

#include "Wendrake/iuictrl.h"

#include "Tessaro/tests/RegisteredServer.h"

#include "userinterface/testsupport/scripteddtm.h"

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/ui/ChartInterfaces.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TestContainer.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wendraketest {

inline const wchar_t kFunctionCall[] =
    L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'><FDTFunctionCall functionId='4'/></FDT>";

// "<WendrakeParams>" with one parameter per id, labelled "L<id>" in unit "U<id>".
inline std::wstring ObserveList(const std::vector<std::wstring>& ids) {
    std::wstring list = L"<WendrakeParams>";
    for (const std::wstring& id : ids)
        list += L"<Parameter parameterID='" + id + L"' name='p" + id + L"' label='L" + id + L"' unit='U" +
                id + L"'/>";
    return list + L"</WendrakeParams>";
}

inline std::wstring ControlData(const std::wstring& id, const std::wstring& value) {
    return L"<ControlData parameterID='" + id + L"' value='" + value + L"'/>";
}

class ObserveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.IsRegistered());
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        for (const wchar_t* key :
             {L"WENDRAKE_DIGITSHOW_SHOW", L"WENDRAKE_DIGITSHOW_HIDE", L"BUTTON_LABEL_CLOSE"})
            dtm->SetText(key, std::wstring(key).substr(std::wstring(key).rfind(L'_') + 1));
        container = std::make_unique<ui::CTestContainer>(SIZE{900, 900});
    }
    void TearDown() override {
        if (control) {
            VARIANT_BOOL released = VARIANT_FALSE;
            control->PrepareToRelease(&released);
        }
        control = nullptr;
        container.reset();
        dtm = nullptr;
        CoUninitialize();
    }

    // Creates the control by its ProgID and initialises it with the system tag; the observed list
    // is what the DTM answers then.
    void Open(const std::vector<std::wstring>& observed, const wchar_t* systemTag = L"PT-1",
              bool withChart = true) {
        dtm->SetObserveParameters(ObserveList(observed));
        ASSERT_EQ(S_OK, container->Host(L"Wendrake.UICtrl"));
        ASSERT_EQ(S_OK, container->QueryControl(&control));
        Pump();
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_EQ(S_OK, control->Init(CComBSTR(systemTag), CComBSTR(kFunctionCall), dtm, &answer));
        ASSERT_EQ(VARIANT_TRUE, answer);
        Pump();
        view =
            Find([](HWND w) { return ::GetDlgItem(w, 221) != nullptr && ::GetDlgItem(w, 225) != nullptr; });
        ASSERT_NE(nullptr, view);
        list = ::GetDlgItem(view, 221);
        if (!withChart)
            return;
        HWND host = Find(
            [&](HWND w) {
                wchar_t name[32] = L"";
                ::GetClassNameW(w, name, 32);
                return ::GetParent(w) == view && std::wstring(name) == AX_HOST_WINDOW_CLASS;
            },
            view);
        ASSERT_NE(nullptr, host);
        ASSERT_EQ(S_OK, ui::AxQueryControl(host, __uuidof(IChartControl), reinterpret_cast<void**>(&chart)));
    }
    void Pump() { container->PumpUntilIdle(); }
    void Advance(DWORD milliseconds) {
        clock.Advance(milliseconds);
        Pump();
    }
    // The DTM's answer to the description of the id, and its notification.
    void Deliver(LONG id, const std::wstring& value, const std::wstring& parameterId = L"") {
        dtm->SetParameterDescription(
            2, id, 4, ControlData(parameterId.empty() ? std::to_wstring(id) : parameterId, value));
        dtm->Notify(100, std::to_wstring(id));
        Pump();
    }
    // The first descendant of the root (the container's window) that fits.
    HWND Find(const std::function<bool(HWND)>& fits, HWND root = nullptr) const {
        struct Search {
            const std::function<bool(HWND)>* fits;
            HWND found = nullptr;
        } search{&fits};
        ::EnumChildWindows(
            root ? root : container->Window(),
            [](HWND w, LPARAM p) -> BOOL {
                auto* s = reinterpret_cast<Search*>(p);
                if (!(*s->fits)(w))
                    return TRUE;
                s->found = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    std::wstring Cell(int row, int column) const {
        wchar_t text[64] = L"";
        CListViewCtrl(list).GetItemText(row, column, text, 64);
        return text;
    }
    HWND CloseButton() const {
        return Find([](HWND w) {
            wchar_t text[16] = L"";
            ::GetWindowTextW(w, text, 16);
            return std::wstring(text) == L"CLOSE";
        });
    }
    int Rows() const { return CListViewCtrl(list).GetItemCount(); }
    // The ids the DTM was asked to read, in order.
    std::vector<std::wstring> Reads() const {
        std::vector<std::wstring> ids;
        for (const uitest::ScriptedCall& call : dtm->CallsTo(L"ExecutePreEditAction"))
            ids.push_back(call.args.at(2));
        return ids;
    }
    CComPtr<IChartAxis> YAxis(const wchar_t* id) const {
        CComPtr<IChartAxis> axis;
        EXPECT_EQ(S_OK, chart->get_YAxisByName(CComBSTR(id), &axis));
        return axis;
    }
    CComPtr<IChartAxis> XAxis() const {
        CComPtr<IChartAxis> axis;
        EXPECT_EQ(S_OK, chart->get_XAxis(0, &axis));
        return axis;
    }
    long Labels() const {
        long count = -1;
        EXPECT_EQ(S_OK, chart->get_AnnotationCount(&count));
        return count;
    }

    CRegisteredServer m_server{DTM_WENDRAKE_SERVER};
    win32::CManualClock clock;
    CComPtr<uitest::CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
    std::unique_ptr<ui::CTestContainer> container;
    CComPtr<IDtmActiveXControl> control;
    HWND view = nullptr;
    HWND list = nullptr;
    CComPtr<IChartControl> chart;
};

} // namespace wendraketest
