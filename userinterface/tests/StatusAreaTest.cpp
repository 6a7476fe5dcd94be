#include "userinterface/statusarea.h"
#include "userinterface/tests/AreaHost.h"
#include "userinterface/textprovider.h"

#include "platform/com/ComUtil.h"

#include <functional>

namespace {

struct Pane {
    std::wstring text;
    std::wstring tip;
    HICON icon;
    bool operator==(const Pane&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pane& pane) {
    return out << "[" << std::string(pane.text.begin(), pane.text.end()) << "|"
               << std::string(pane.tip.begin(), pane.tip.end()) << "|" << pane.icon << "]";
}

Pane Shows(const wchar_t* text, const wchar_t* tip, int iconId) {
    return {text, tip, iconId ? CSharedIcons::GetIcon(iconId) : nullptr};
}

class StatusArea : public uitest::AreaTest {
protected:
    void SetUp() override {
        width = 600;
        AreaTest::SetUp();
        ASSERT_NE(nullptr, status.Create(parent));
        status.SetTextResource(&texts);
    }

    Pane PaneAt(int index) {
        CStatusBarCtrl bar(status.GetWindow());
        wchar_t text[256] = L"";
        bar.GetText(index, text);
        wchar_t tip[256] = L"";
        bar.GetTipText(index, tip, 256);
        return {text, tip, bar.GetIcon(index)};
    }
    std::vector<Pane> AllPanes() {
        std::vector<Pane> panes;
        for (int i = 0; i < 9; ++i)
            panes.push_back(PaneAt(i));
        return panes;
    }

    CTextProvider texts;
    CStatusArea status;
};

TEST_F(StatusArea, NinePanesOfFixedWidthsAndTheMessageTakesTheRest) {
    CStatusBarCtrl bar(status.GetWindow());
    int edges[9] = {};
    ASSERT_EQ(9, bar.GetParts(9, edges));
    int borders[3] = {};
    bar.GetBorders(borders);
    const int gap = borders[2];
    const int widths[] = {120, 24, 140, 24, 24, 24, 24, 24};
    int right = 0;
    for (int i = 0; i < 8; ++i) {
        right += (i ? gap : 0) + widths[i];
        EXPECT_EQ(right, edges[i]) << i;
    }
    EXPECT_EQ(-1, edges[8]);
    EXPECT_EQ(ATL_IDW_STATUS_BAR, static_cast<UINT>(::GetDlgCtrlID(status.GetWindow())));
    EXPECT_GT(status.GetHeight(), 0);
    for (const Pane& pane : AllPanes())
        EXPECT_EQ(Shows(L"", L"", 0), pane);
}

TEST_F(StatusArea, EachIndicatorShowsItsIconAndTextOrTooltip) {
    struct Case {
        std::function<void(CStatusArea&)> set;
        int pane;
        Pane shown;
    };
    const Case cases[] = {
        {[](CStatusArea& s) { s.SetConnectionState(0); }, 0, Shows(L"Connected", L"", 5)},
        {[](CStatusArea& s) { s.SetConnectionState(1); }, 0, Shows(L"Disconnected", L"", 2)},
        {[](CStatusArea& s) { s.SetConnectionState(7); }, 0, Shows(L"Disconnected", L"", 2)},
        {[](CStatusArea& s) { s.SetConnectionState(2); }, 0, Shows(L"", L"", 4)},
        {[](CStatusArea& s) { s.SetConnectionState(3); }, 0, Shows(L"", L"", 3)},
        {[](CStatusArea& s) { s.SetConnectionState(4); }, 0, Shows(L"", L"", 1)},
        {[](CStatusArea& s) { s.SetConnectionStateText(L"Online"); }, 0, Shows(L"Connected", L"", 5)},
        {[](CStatusArea& s) { s.SetConnectionStateText(L"GoingOnline"); }, 0, Shows(L"", L"", 4)},
        {[](CStatusArea& s) { s.SetConnectionStateText(L"online"); }, 0, Shows(L"Disconnected", L"", 2)},
        {[](CStatusArea& s) { s.SetDataSetState(1); }, 3, Shows(L"", L"ValidModified", 31)},
        {[](CStatusArea& s) { s.SetDataSetState(2); }, 3, Shows(L"", L"InvalidModified", 30)},
        {[](CStatusArea& s) { s.SetDataSetState(3); }, 3, Shows(L"", L"AllDataLoaded", 0)},
        {[](CStatusArea& s) { s.SetDataSetState(9); }, 3, Shows(L"", L"Default", 0)},
        {[](CStatusArea& s) { s.SetDataSetStateText(L"invalidModified"); }, 3,
         Shows(L"", L"InvalidModified", 30)},
        {[](CStatusArea& s) { s.SetDataSetStateText(L"Valid"); }, 3, Shows(L"", L"Default", 0)},
        {[](CStatusArea& s) { s.SetLockState(1); }, 2, Shows(L"Data set", L"", 6)},
        {[](CStatusArea& s) { s.SetLockState(2); }, 2, Shows(L"Data set locked", L"", 7)},
        {[](CStatusArea& s) { s.SetLockState(3); }, 2, Shows(L"Device", L"", 8)},
        {[](CStatusArea& s) { s.SetLockState(4); }, 2, Shows(L"Device locked", L"", 9)},
        {[](CStatusArea& s) { s.SetDeviceStatus(1); }, 6, Shows(L"", L"Failure", 12)},
        {[](CStatusArea& s) { s.SetDeviceStatus(2); }, 6, Shows(L"", L"Functional check", 13)},
        {[](CStatusArea& s) { s.SetDeviceStatus(3); }, 6, Shows(L"", L"Off specification", 35)},
        {[](CStatusArea& s) { s.SetDeviceStatus(4); }, 6, Shows(L"", L"Maintenance required", 11)},
        {[](CStatusArea& s) { s.SetDeviceStatus(5); }, 6, Shows(L"", L"OK", 36)},
        {[](CStatusArea& s) { s.SetCommunicating(true); }, 1,
         Shows(L"", L"Communication with device is in progress", 16)},
        {[](CStatusArea& s) { s.SetModifiedInDevice(true); }, 4, Shows(L"", L"Data modified in device", 37)},
        {[](CStatusArea& s) { s.SetDirectMode(true); }, 5, Shows(L"", L"Direct mode", 15)},
        {[](CStatusArea& s) { s.SetText(L"Reading"); }, 8, Shows(L"Reading", L"", 0)},
    };
    for (const Case& c : cases) {
        c.set(status);
        EXPECT_EQ(c.shown, PaneAt(c.pane)) << "pane " << c.pane;
    }
    // Values outside the tables, and false, clear what was there.
    status.SetLockState(0);
    status.SetDeviceStatus(6);
    status.SetModifiedInDevice(false);
    status.SetDirectMode(false);
    for (int pane : {2, 4, 5, 6})
        EXPECT_EQ(Shows(L"", L"", 0), PaneAt(pane)) << pane;

    // Without a text resource the icons stay and the texts are empty.
    status.SetTextResource(nullptr);
    status.SetConnectionState(0);
    status.SetDataSetState(1);
    EXPECT_EQ(Shows(L"", L"", 5), PaneAt(0));
    EXPECT_EQ(Shows(L"", L"", 31), PaneAt(3));
}

TEST_F(StatusArea, TheCommunicationIconGoes100MillisecondsAfterTheEnd) {
    const Pane communicating = Shows(L"", L"Communication with device is in progress", 16);
    status.SetCommunicating(true);
    status.SetCommunicating(false);
    Pump();
    EXPECT_EQ(Shows(L"", L"", 16), PaneAt(1));
    clock.Advance(99);
    Pump();
    EXPECT_EQ(CSharedIcons::GetIcon(16), PaneAt(1).icon);
    clock.Advance(1);
    Pump();
    EXPECT_EQ(Shows(L"", L"", 0), PaneAt(1));

    // A new start within the time keeps it, and no late tick takes it away.
    status.SetCommunicating(true);
    status.SetCommunicating(false);
    clock.Advance(50);
    Pump();
    status.SetCommunicating(true);
    clock.Advance(200);
    Pump();
    EXPECT_EQ(communicating, PaneAt(1));
}

TEST_F(StatusArea, TheDtmInformationChangesOnlyThePanesOfItsAttributes) {
    status.SetLockState(2);
    status.SetText(L"Ready");
    std::vector<Pane> expected = AllPanes();

    status.OnUpdateUI(1, L"<DtmInfo state=\"GoingOnline\"/>");
    expected[0] = Shows(L"", L"", 4);
    EXPECT_EQ(expected, AllPanes());

    status.OnUpdateUI(1, L"<DtmInfo><Data dataSetState=\"validModified\" isCommunicating=\"1\" "
                         L"modifiedInDevice=\"true\"/></DtmInfo>");
    expected[1] = Shows(L"", L"Communication with device is in progress", 16);
    expected[3] = Shows(L"", L"ValidModified", 31);
    expected[4] = Shows(L"", L"Data modified in device", 37);
    EXPECT_EQ(expected, AllPanes());

    status.OnUpdateUI(2, L"<DtmInfo state=\"Online\"/>");
    status.OnUpdateUI(1, L"<DtmInfo state=\"\" other=\"1\"/>");
    EXPECT_EQ(expected, AllPanes());
}

TEST_F(StatusArea, DataThatIsNoDocumentRaisesFirstAndABadBooleanAfterTheEarlierAttributes) {
    const std::vector<Pane> before = AllPanes();
    try {
        status.OnUpdateUI(1, L"<DtmInfo state=\"Online\"");
        FAIL() << "no error";
    } catch (const _com_error& error) {
        EXPECT_EQ(E_POINTER, error.Error());
    }
    EXPECT_EQ(before, AllPanes());

    EXPECT_THROW(status.OnUpdateUI(1, L"<DtmInfo state=\"Online\" dataSetState=\"invalidModified\" "
                                      L"modifiedInDevice=\"yes\"/>"),
                 std::exception);
    EXPECT_EQ(Shows(L"Connected", L"", 5), PaneAt(0));
    EXPECT_EQ(Shows(L"", L"InvalidModified", 30), PaneAt(3));
    EXPECT_EQ(Shows(L"", L"", 0), PaneAt(4));
}

TEST_F(StatusArea, WithoutTheIconFileThePanesKeepTheirTexts) {
    CSharedIcons::UnloadIcons();
    status.SetConnectionState(0);
    status.SetDataSetState(2);
    status.SetCommunicating(true);
    EXPECT_EQ(Shows(L"Connected", L"", 0), PaneAt(0));
    EXPECT_EQ(Shows(L"", L"InvalidModified", 0), PaneAt(3));
    EXPECT_EQ(Shows(L"", L"Communication with device is in progress", 0), PaneAt(1));
    CSharedIcons::LoadIcons();
}

TEST_F(StatusArea, ASnapshotShowsThePanes) {
    status.SetConnectionState(0);
    status.SetCommunicating(true);
    status.SetLockState(4);
    status.SetDataSetState(1);
    status.SetModifiedInDevice(true);
    status.SetDirectMode(true);
    status.SetDeviceStatus(5);
    status.SetText(L"Upload complete");
    Pump();
    const std::wstring dump = ui::DumpWindowTree(parent);
    for (const wchar_t* shown : {L"[Connected +icon]", L"[Device locked +icon]", L"[Upload complete]"})
        EXPECT_NE(std::wstring::npos, dump.find(shown)) << std::string(dump.begin(), dump.end());
    EXPECT_TRUE(ui::SaveSnapshotForPeople(parent, L"status-area"));
}

} // namespace
