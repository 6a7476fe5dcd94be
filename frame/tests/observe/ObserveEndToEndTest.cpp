// The observe user interface against the registered DTM and the simulated transmitter: opened with
// the call of the DTM's function 4 in a test container on the frame thread, it reads the process
// values the DTM observes at the update rate, and the DTM's close request closes it. The manual
// clock drives only the control's window timers; the DTM's own waits keep real time.
#include "frame/tests/EndToEnd.h"
#include "Tessaro/tests/ProcessCounters.h"

#include "platform/base/Text.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TestContainer.h"
#include "platform/win32/Time.h"

#include <pugixml.hpp>

#include <cmath>
#include <cwchar>
#include <memory>

namespace endtoend {
namespace {

constexpr wchar_t kInvokeId[] = L"observe-1";

// The function's Status "enabled" attribute in the DTM's list, "" when it has none.
std::string Enabled(const std::wstring& functions, const char* functionId) {
    pugi::xml_document document;
    document.load_string(text::ToUtf8(functions).c_str());
    const pugi::xml_node function = document.find_node([&](const pugi::xml_node& n) {
        return std::string(n.attribute("functionId").value()) == functionId;
    });
    const pugi::xml_node status =
        function.find_node([](const pugi::xml_node& n) { return std::string(n.name()).ends_with("Status"); });
    return status.attribute("enabled").value();
}

class ObserveEndToEnd : public EndToEnd {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EndToEnd::SetUp());
        // In the registry of the DTM's registration, which the frame's activation reads.
        static const bool registered = [] {
            HMODULE server = LoadLibraryW(win32::WindowsPath(FRAME_OBSERVE_SERVER).c_str());
            using Entry = HRESULT (*)();
            const auto entry =
                server ? reinterpret_cast<Entry>(GetProcAddress(server, "DllRegisterServer")) : nullptr;
            return entry && entry() == S_OK;
        }();
        ASSERT_TRUE(registered);
        Frame().Settings().closeUserInterface = [this](const std::wstring& invokeId) {
            if (invokeId != kInvokeId || !m_control)
                return false;
            VARIANT_BOOL released = VARIANT_FALSE;
            m_control->PrepareToRelease(&released);
            m_control = nullptr;
            m_container.reset();
            return true;
        };
    }
    void TearDown() override {
        m_control = nullptr;
        m_container.reset();
        EndToEnd::TearDown();
    }

    std::wstring Functions(Dtm& dtm) {
        return Text([&](BSTR* t) { return dtm.Fdt()->GetFunctions(CComBSTR(kEngineering), t); });
    }
    HWND List() const {
        HWND found = nullptr;
        ::EnumChildWindows(
            m_container->Window(),
            [](HWND w, LPARAM p) -> BOOL {
                if (::GetDlgCtrlID(w) != 221)
                    return TRUE;
                *reinterpret_cast<HWND*>(p) = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
    std::wstring Cell(int row, int column) const {
        wchar_t text[64] = L"";
        CListViewCtrl(List()).GetItemText(row, column, text, 64);
        return text;
    }
    bool AllValuesShown() const {
        CListViewCtrl list(List());
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (Cell(row, 1).empty())
                return false;
        return list.GetItemCount() > 0;
    }

    win32::CManualClock m_clock{win32::CManualClock::Scope::TimersOnly};
    std::unique_ptr<ui::CTestContainer> m_container;
    CComPtr<IDtmActiveXControl> m_control;
};

TEST_P(ObserveEndToEnd, FunctionFourShowsTheTransmittersValuesAtTheRateAndClosesOnRequest) {
    Dtm dtm = Create(L"PT-401");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    const std::wstring call = FunctionCallFor(Functions(dtm), L"fdtObserve");
    ASSERT_FALSE(call.empty()) << text::ToUtf8(Functions(dtm));
    EXPECT_EQ("0", Enabled(Functions(dtm), "4"));
    EXPECT_EQ("1", Enabled(Functions(dtm), "10"));
    ASSERT_TRUE(Connect(dtm));
    EXPECT_EQ("1", Enabled(Functions(dtm), "4"));
    CComPtr<IDtmActiveXInformation> information = dtm.As<IDtmActiveXInformation>();
    ASSERT_NE(nullptr, information.p);
    CComBSTR progId;
    ASSERT_EQ(S_OK, information->GetActiveXProgId(CComBSTR(call.c_str()), &progId));
    ASSERT_EQ(L"Wendrake.UICtrl", progId.view());

    const ULONG_PTR mark = processcounters::HandleMark();
    m_container = std::make_unique<ui::CTestContainer>(SIZE{900, 900});
    ASSERT_EQ(S_OK, m_container->Host(progId));
    ASSERT_EQ(S_OK, m_container->QueryControl(&m_control));
    m_container->PumpUntilIdle();
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(S_OK, m_control->Init(CComBSTR(kInvokeId), CComBSTR(call.c_str()), dtm.Fdt(), &started));
    ASSERT_EQ(VARIANT_TRUE, started);
    m_container->PumpUntilIdle();

    // Pressure, temperature, loop current and percent of range, with the DTM's labels and units.
    CListViewCtrl list(List());
    ASSERT_EQ(4, list.GetItemCount());
    for (int row = 0; row < 4; ++row) {
        EXPECT_FALSE(Cell(row, 0).empty()) << row;
        EXPECT_FALSE(Cell(row, 2).empty()) << row;
        EXPECT_TRUE(Cell(row, 1).empty()) << row;
    }
    m_clock.Advance(5000);
    ASSERT_TRUE(PumpUntil([&] { return AllValuesShown(); }));
    EXPECT_NEAR(101.325, std::wcstod(Cell(0, 1).c_str(), nullptr), 0.01) << text::ToUtf8(Cell(0, 1));

    // A new pressure shows after the next period.
    Transmitter().SetFloat("pressureValue", 150.5f);
    m_clock.Advance(5000);
    ASSERT_TRUE(PumpUntil([&] { return std::abs(std::wcstod(Cell(0, 1).c_str(), nullptr) - 150.5) < 0.01; }))
        << text::ToUtf8(Cell(0, 1));

    // At the rate "1 sec" a value a second.
    m_container->Robot().PickComboItem(::GetDlgItem(::GetParent(List()), 225), 0);
    Transmitter().SetFloat("pressureValue", 160.5f);
    m_clock.Advance(1000);
    ASSERT_TRUE(PumpUntil([&] { return std::abs(std::wcstod(Cell(0, 1).c_str(), nullptr) - 160.5) < 0.01; }))
        << text::ToUtf8(Cell(0, 1));

    // Close: the DTM asks the frame to close the user interface, which lets go of it.
    HWND close = nullptr;
    ::EnumChildWindows(
        m_container->Window(),
        [](HWND w, LPARAM p) -> BOOL {
            wchar_t text[32] = L"";
            ::GetWindowTextW(w, text, 32);
            if (std::wstring(text) != L"Close")
                return TRUE;
            *reinterpret_cast<HWND*>(p) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&close));
    ASSERT_NE(nullptr, close);
    m_container->Robot().Click(close);
    ASSERT_TRUE(PumpUntil([&] { return m_container == nullptr; }));
    EXPECT_EQ(nullptr, m_control.p);
    // None of its windows is left, and its timer is gone with them; the apartment's own window for
    // calls from the DTM's threads may have come meanwhile.
    const ULONG_PTR end = processcounters::HandleMark();
    for (ULONG_PTR value = mark; value < end; value += 4) {
        const HWND window = reinterpret_cast<HWND>(value);
        wchar_t name[64] = L"";
        if (::IsWindow(window) && ::GetClassNameW(window, name, 64) &&
            std::wstring(name) != L"DtmApartmentWindow")
            ADD_FAILURE() << "a window is left: " << text::ToUtf8(name);
    }

    ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

INSTANTIATE_TEST_SUITE_P(Fdt, ObserveEndToEnd, ::testing::Values("1.2.1"),
                         [](const auto&) { return "Fdt121"; });

} // namespace
} // namespace endtoend
