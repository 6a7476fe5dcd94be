#include "platform/base/Guid.h"
#include "platform/com/Activation.h"
#include "platform/ui/AxDialogImpl.h"
#include "platform/ui/CompositeControl.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/SystemInfo.h"
#include "platform/ui/TestContainer.h"
#include "platform/win32/Module.h"
#include "platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct IPainter : IUnknown {
    virtual int Clicks() = 0;
};
DTM_INTERFACE_IID(IPainter, "{0B4E6F21-9C3A-4D57-8E12-6A7F3C2D1E90}");

struct ICounterEvents : IDispatch {};
DTM_INTERFACE_IID(ICounterEvents, "{5A2C7E14-3B9D-4F60-A1C8-2E7D4B6F0A35}");

namespace {

// {D41B7A30-6E2C-4F85-9A13-7C5E2B8F0D64}
constexpr CLSID CLSID_Painter = {
    0xD41B7A30, 0x6E2C, 0x4F85, {0x9A, 0x13, 0x7C, 0x5E, 0x2B, 0x8F, 0x0D, 0x64}};
// {1E6F3A92-4C7B-4D08-B5E1-9F2A6C3D8E47}
constexpr CLSID CLSID_Counter = {
    0x1E6F3A92, 0x4C7B, 0x4D08, {0xB5, 0xE1, 0x9F, 0x2A, 0x6C, 0x3D, 0x8E, 0x47}};
constexpr wchar_t kPainterProgId[] = L"DtmTest.Painter";
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);

int g_livePainters = 0;

// A control whose window is a dialog of 100 x 50 dialog units: the ambient colour as background, a
// red square at (10, 10) to (30, 30), clicks counted.
class CPainter : public CComCompositeControl<CPainter, IPainter> {
public:
    enum { IDD = 9101 };
    CPainter() { ++g_livePainters; }
    ~CPainter() override { --g_livePainters; }

    BEGIN_MSG_MAP(CPainter)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnButtonDown)
    CHAIN_MSG_MAP(CComCompositeControl)
    END_MSG_MAP()

    int Clicks() override { return m_clicks; }

    bool m_initialised = false;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        m_initialised = true;
        return TRUE;
    }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(m_hWnd, &ps);
        RECT square{10, 10, 30, 30};
        CBrush red;
        red.CreateSolidBrush(kRed);
        FillRect(dc, &square, red);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    LRESULT OnButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
        ++m_clicks;
        return 0;
    }
    int m_clicks = 0;
};

const ui::DialogTemplate kPainterTemplate{WS_CHILD | DS_SETFONT, 0, 0, 0, 100, 50, L"", 8,
                                          L"MS Shell Dlg",       {}};

// An event source without window, with stored state.
class CCounter : public CComObjectBase<CCounter, IConnectionPointContainer, IPersistStreamInit> {
public:
    CCounter() { s_last = this; }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
        *pp = nullptr;
        if (riid != IID_ICounterEvents)
            return CONNECT_E_NOCONNECTION;
        *pp = &m_point;
        m_point.AddRef();
        return S_OK;
    }
    HRESULT GetClassID(CLSID* clsid) override {
        *clsid = CLSID_Counter;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* stream) override {
        char buffer[64] = {};
        ULONG read = 0;
        stream->Read(buffer, sizeof buffer - 1, &read);
        m_state = std::string(buffer, read);
        return S_OK;
    }
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override {
        m_state = "<new>";
        return S_OK;
    }
    void FinalRelease() { m_point.DisconnectAll(); }

    static inline CCounter* s_last = nullptr;
    com::CConnectionPoint m_point{*this, IID_ICounterEvents};
    std::string m_state;
};

// Built-in classes known by CLSID only; the painter's ProgID is in a registry of the test's own.
class AxHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dtm-axhost-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        setenv("DTM_REGISTRY_DIR", m_dir.c_str(), 1);
        win32::ReloadRegistryForTest();
        com::RegisterBuiltinClass(CLSID_Painter, nullptr, [](IUnknown*, REFIID riid, void** ppv) {
            return MakeComObject<CPainter>()->QueryInterface(riid, ppv);
        });
        com::RegisterBuiltinClass(CLSID_Counter, nullptr, [](IUnknown*, REFIID riid, void** ppv) {
            return MakeComObject<CCounter>()->QueryInterface(riid, ppv);
        });
        com::SetBuiltinClassEnabled(CLSID_Painter, true);
        com::SetBuiltinClassEnabled(CLSID_Counter, true);
        std::wstring clsid = GuidToString(CLSID_Painter);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::wstring(kPainterProgId) + L"\\CLSID").c_str(), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid.c_str()),
                       static_cast<DWORD>((clsid.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        ui::RegisterDialogTemplate(win32::ThisModule(), CPainter::IDD, &kPainterTemplate);
        m_parent = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                   nullptr, nullptr);
    }
    void TearDown() override {
        DestroyWindow(m_parent);
        com::SetBuiltinClassEnabled(CLSID_Painter, false);
        com::SetBuiltinClassEnabled(CLSID_Counter, false);
        unsetenv("DTM_REGISTRY_DIR");
        win32::ReloadRegistryForTest();
        std::filesystem::remove_all(m_dir);
        EXPECT_EQ(g_livePainters, 0) << "a control outlived its host";
    }

    static COLORREF PixelAt(HWND window, int x, int y) {
        HBITMAP bitmap = ui::RenderWindow(window);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        COLORREF c = GetPixel(dc, x, y);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
        return c;
    }

    std::string m_dir;
    HWND m_parent = nullptr;
};

TEST_F(AxHostTest, ControlByProgIdMakesItsWindowInTheHostAndPaintsThere) {
    CAxWindow host;
    RECT r{20, 10, 220, 110};
    ASSERT_TRUE(host.Create(m_parent, r, kPainterProgId, WS_CHILD | WS_VISIBLE));
    CComPtr<IPainter> painter;
    ASSERT_EQ(host.QueryControl(&painter), S_OK);
    EXPECT_TRUE(static_cast<CPainter*>(painter.p)->m_initialised);

    HWND control = host.GetControlWindow();
    ASSERT_TRUE(control);
    EXPECT_EQ(GetParent(control), host.m_hWnd);
    RECT cr{};
    GetWindowRect(control, &cr);
    EXPECT_EQ(cr.right - cr.left, 200);
    EXPECT_EQ(cr.bottom - cr.top, 100);

    EXPECT_EQ(PixelAt(m_parent, 20 + 15, 10 + 15), kRed);
    EXPECT_EQ(PixelAt(m_parent, 20 + 100, 10 + 60), GetSysColor(COLOR_3DFACE))
        << "the default ambient colour";
    EXPECT_EQ(host.SetAmbientBackColor(kGreen), S_OK);
    EXPECT_EQ(PixelAt(m_parent, 20 + 100, 10 + 60), kGreen);

    host.MoveWindow(0, 0, 120, 60);
    GetWindowRect(control, &cr);
    EXPECT_EQ(cr.right - cr.left, 120) << "the control follows its host";

    SIZE extent{};
    CComPtr<IInPlaceControl> inPlace;
    ASSERT_EQ(host.QueryControl(&inPlace), S_OK);
    EXPECT_EQ(inPlace->GetExtent(&extent), S_OK);
    EXPECT_EQ(extent.cx, 150);
    EXPECT_EQ(extent.cy, 81);
    HWND again = nullptr;
    EXPECT_EQ(inPlace->CreateControlWindow(host, &r, &again), E_UNEXPECTED);
    inPlace.Release();
    painter.Release();

    host.DestroyWindow();
    EXPECT_FALSE(IsWindow(control)) << "the control ends with its host";
    EXPECT_EQ(g_livePainters, 0);
}

TEST_F(AxHostTest, UnknownClassLeavesTheHostEmptyWithTheActivationResult) {
    struct Case {
        const wchar_t* name;
        HRESULT expected;
    };
    const std::wstring unknownClsid = L"{0F0E0D0C-0B0A-0908-0706-050403020100}";
    for (Case c :
         {Case{L"DtmTest.Nothing", CO_E_CLASSSTRING}, Case{unknownClsid.c_str(), REGDB_E_CLASSNOTREG}}) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
        CAxWindow host;
        ASSERT_TRUE(host.Create(m_parent, nullptr, c.name, WS_CHILD | WS_VISIBLE));
        EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
        CComPtr<IUnknown> control;
        EXPECT_EQ(host.QueryControl(&control), c.expected);
        EXPECT_EQ(control, nullptr);
        EXPECT_EQ(host.CreateControl(c.name), c.expected);
        host.DestroyWindow();
    }
}

TEST_F(AxHostTest, ContainerHostsATestsOwnControlAndDrivesIt) {
    CComPtr<IPainter> painter = MakeComObject<CPainter>();
    ShowWindow(m_parent, SW_HIDE); // not over the container
    {
        ui::CTestContainer container({240, 120});
        ASSERT_EQ(container.Host(painter), S_OK);
        ASSERT_TRUE(container.PumpUntilIdle());
        HWND control = container.ControlWindow();
        ASSERT_TRUE(control);
        RECT cr{};
        GetClientRect(control, &cr);
        EXPECT_EQ(cr.right, 240);
        EXPECT_EQ(cr.bottom, 120);
        container.Resize({300, 150});
        GetClientRect(control, &cr);
        EXPECT_EQ(cr.right, 300);

        container.Robot().ClickAt(container.Window(), POINT{50, 50});
        ASSERT_TRUE(container.PumpUntilIdle());
        EXPECT_EQ(painter->Clicks(), 1);
        EXPECT_NE(container.DumpTree().find(AX_HOST_WINDOW_CLASS), std::wstring::npos);
        std::wstring png = std::wstring(m_dir.begin(), m_dir.end()) + L"/container.png";
        EXPECT_TRUE(container.SavePng(png.c_str()));
        EXPECT_TRUE(std::filesystem::exists(m_dir + "/container.png"));
        EXPECT_EQ(container.Host(L"DtmTest.Nothing"), CO_E_CLASSSTRING);
        EXPECT_FALSE(IsWindow(control)) << "the control hosted before ends";
    }
    painter.Release();
}

// A dialog with the counter as control 301 from its template, and sinks for two of its events.
class CCounterDialog : public CAxDialogImpl<CCounterDialog> {
public:
    enum { IDD = 9102, IDC_COUNTER = 301 };

    BEGIN_MSG_MAP(CCounterDialog)
    CHAIN_MSG_MAP(CAxDialogImpl<CCounterDialog>)
    END_MSG_MAP()

    BEGIN_SINK_MAP(CCounterDialog)
    SINK_ENTRY_EX(IDC_COUNTER, IID_ICounterEvents, 5, OnCounted)
    SINK_ENTRY_EX(IDC_COUNTER, IID_ICounterEvents, 6, OnReset)
    END_SINK_MAP()

    void OnCounted(long count, BSTR name, VARIANT* extra, VARIANT_BOOL* cancel) {
        events.push_back(L"counted " + std::to_wstring(count) + L" " + name + L" " +
                         std::to_wstring(extra->vt));
        *cancel = VARIANT_TRUE;
    }
    void OnReset() { events.push_back(L"reset"); }
    std::vector<std::wstring> events;
};

const std::wstring kCounterClass = GuidToString(CLSID_Counter);
const ui::DialogTemplate kCounterTemplate{
    WS_POPUP | DS_SETFONT,
    0,
    0,
    0,
    100,
    60,
    L"Counter",
    8,
    L"MS Shell Dlg",
    {{kCounterClass.c_str(), L"", CCounterDialog::IDC_COUNTER, WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 90, 40}}};

VARIANT Variant(VARTYPE vt, LONG value = 0) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    v.lVal = value;
    return v;
}

TEST_F(AxHostTest, DialogMakesItsControlsAndItsSinksGetEventsUntilItGoes) {
    ui::RegisterDialogTemplate(win32::ThisModule(), CCounterDialog::IDD, &kCounterTemplate);
    ui::RegisterDialogInitData(win32::ThisModule(), CCounterDialog::IDD,
                               {{CCounterDialog::IDC_COUNTER, {'s', 't', 'a', 't', 'e'}}});
    CCounterDialog dialog;
    ASSERT_TRUE(dialog.Create(m_parent));
    CComPtr<IConnectionPointContainer> counter;
    ASSERT_EQ(dialog.GetDlgControl(CCounterDialog::IDC_COUNTER, &counter), S_OK);
    CComPtr<IConnectionPointContainer> none;
    EXPECT_EQ(dialog.GetDlgControl(999, &none), E_FAIL);
    CCounter* source = CCounter::s_last;
    EXPECT_EQ(source->m_state, "state") << "the control loads its stored state";
    ASSERT_TRUE(source->m_point.HasSinks());

    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT cancelRef = Variant(VT_BYREF | VT_BOOL);
    cancelRef.byref = &cancel;
    CComVariant name(L"tag");
    EXPECT_EQ(source->m_point.Fire(5, {Variant(VT_I4, 42), name, Variant(VT_EMPTY), cancelRef}), S_OK);
    EXPECT_EQ(cancel, VARIANT_TRUE) << "the sink answers through its by-reference argument";
    EXPECT_EQ(source->m_point.Fire(6, {}), S_OK);

    struct Refused {
        DISPID id;
        std::vector<VARIANT> args;
        HRESULT expected;
    };
    for (const Refused& r :
         {Refused{5, {Variant(VT_I4, 1)}, DISP_E_BADPARAMCOUNT},
          Refused{5, {name, name, Variant(VT_EMPTY), cancelRef}, DISP_E_TYPEMISMATCH},
          Refused{5, {Variant(VT_I4, 1), name, Variant(VT_EMPTY), Variant(VT_I4)}, DISP_E_TYPEMISMATCH},
          Refused{77, {}, DISP_E_MEMBERNOTFOUND}})
        EXPECT_EQ(source->m_point.Fire(r.id, r.args), r.expected) << r.id;
    EXPECT_EQ(dialog.events, (std::vector<std::wstring>{L"counted 42 tag 0", L"reset"}));

    dialog.DestroyWindow();
    EXPECT_FALSE(source->m_point.HasSinks()) << "the sinks leave with the dialog";
    counter.Release();
}

TEST_F(AxHostTest, DialogControlWithoutStoredStateStartsNew) {
    ui::RegisterDialogTemplate(win32::ThisModule(), CCounterDialog::IDD, &kCounterTemplate);
    ui::RegisterDialogInitData(win32::ThisModule(), CCounterDialog::IDD, {});
    CCounterDialog dialog;
    ASSERT_TRUE(dialog.Create(m_parent));
    EXPECT_EQ(CCounter::s_last->m_state, "<new>");
    dialog.DestroyWindow();
}

// A modal dialog that ends itself with IDOK once it runs.
class CModalDialog : public CAxDialogImpl<CModalDialog> {
public:
    enum { IDD = 9103 };
    BEGIN_MSG_MAP(CModalDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    CHAIN_MSG_MAP(CAxDialogImpl<CModalDialog>)
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        PostMessage(WM_COMMAND, IDOK);
        return TRUE;
    }
    LRESULT OnOk(WORD, WORD, HWND, BOOL&) {
        ownerEnabledMeanwhile = ::IsWindowEnabled(GetWindow(GW_OWNER)) != FALSE;
        EndDialog(IDOK);
        return 0;
    }
    bool ownerEnabledMeanwhile = true;
};

TEST_F(AxHostTest, ModalDialogRunsUntilItEndsWithTheOwnerDisabled) {
    const ui::DialogTemplate modal{WS_POPUP | DS_SETFONT, 0, 0, 0, 80, 40, L"Modal", 8, L"MS Shell Dlg", {}};
    ui::RegisterDialogTemplate(win32::ThisModule(), CModalDialog::IDD, &modal);
    CModalDialog dialog;
    EXPECT_EQ(dialog.DoModal(m_parent), IDOK);
    EXPECT_FALSE(dialog.ownerEnabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(m_parent));
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_FALSE(dialog.EndDialog(IDCANCEL)) << "a dialog that is not modal is not ended";
}

} // namespace
