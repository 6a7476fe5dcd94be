// The observe view in the registered control: its choices, how it fits the Y axes to the values,
// where it puts the value labels, and what the rows' check boxes and popup do.
#include "Wendrake/tests/ObserveFixture.h"
#include "Wendrake/wendrakedlg.h"

#include "platform/com/Activation.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Snapshot.h"

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

using namespace wendraketest;

namespace {

double Read(IChartAxis* axis, HRESULT (IChartAxis::*getter)(double*)) {
    double value = NAN;
    EXPECT_EQ(S_OK, (axis->*getter)(&value));
    return value;
}

CComPtr<IChartAnnotation> Label(IChartControl* chart, long index) {
    CComPtr<IChartAnnotation> label;
    EXPECT_EQ(S_OK, chart->get_Annotation(index, &label));
    return label;
}

TEST_F(ObserveTest, TheChoicesStartAtOneMinuteAndFiveSecondsAndSetSpanAndRate) {
    Open({L"5"});
    CComboBox spans(::GetDlgItem(view, 224));
    CComboBox rates(::GetDlgItem(view, 225));
    EXPECT_EQ(1, spans.GetCurSel());
    EXPECT_EQ(1, rates.GetCurSel());
    EXPECT_EQ(4, spans.GetCount());
    EXPECT_EQ(5, rates.GetCount());
    EXPECT_DOUBLE_EQ(1.0 / 1440, Read(XAxis(), &IChartAxis::get_Span));
    container->Robot().PickComboItem(spans, 3); // "1 hour"
    EXPECT_DOUBLE_EQ(1.0 / 24, Read(XAxis(), &IChartAxis::get_Span));
}

struct AxisCase {
    const char* name;
    std::vector<const wchar_t*> values;
    double minimum;
    double span;
};

// The axis starts at 0 with span 100; each value widens it to keep a tenth free at both ends.
TEST_F(ObserveTest, TheYAxisIsWidenedAroundTheValuesAndZero) {
    const AxisCase cases[] = {
        {"a small first value", {L"5"}, -10, 110},
        {"then a large one", {L"5", L"150"}, -10 - 1 / 0.9, 176},
        {"a negative first value", {L"-20"}, -32, 132},
    };
    Open({});
    int n = 0;
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring id = L"p" + std::to_wstring(n);
        const LONG number = 100 + n++;
        dtm->SetObserveParameters(ObserveList({id}));
        dtm->Notify(1700, L"");
        Pump();
        CComPtr<IChartAxis> axis = YAxis(id.c_str());
        ASSERT_NE(nullptr, axis.p);
        ASSERT_EQ(S_OK, axis->put_Min(0));
        ASSERT_EQ(S_OK, axis->put_Span(100));
        for (const wchar_t* value : c.values)
            Deliver(number, value, id);
        EXPECT_NEAR(c.minimum, Read(axis, &IChartAxis::get_Min), 1e-9);
        EXPECT_NEAR(c.span, Read(axis, &IChartAxis::get_Span), 1e-9);
    }
}

TEST_F(ObserveTest, AfterARemovalValuesStillFindTheirOwnRow) {
    Open({L"1", L"2", L"3"});
    dtm->SetObserveParameters(ObserveList({L"2", L"3"}));
    dtm->Notify(1700, L"");
    Pump();
    Deliver(3, L"30");
    EXPECT_EQ(L"L3", Cell(1, 0));
    EXPECT_EQ(L"30", Cell(1, 1));
    EXPECT_EQ(L"", Cell(0, 1));
}

// Unticking hides curve, axis and labels, whatever the popup chose; ticking shows all three.
TEST_F(ObserveTest, TheCheckBoxShowsAndHidesCurveAxisAndLabelsTogether) {
    Open({L"5"});
    Deliver(5, L"1.5");
    CComPtr<IChartChannel> channel;
    ASSERT_EQ(S_OK, chart->get_ChannelByName(CComBSTR(L"5"), &channel));
    container->Robot().TickListRow(list, 0);
    VARIANT_BOOL visible = VARIANT_TRUE;
    EXPECT_EQ(S_OK, channel->get_Visible(&visible));
    EXPECT_EQ(VARIANT_FALSE, visible);
    EXPECT_EQ(L"HIDE", Cell(0, 3));
    // A label that comes while the row is unticked is hidden too.
    Deliver(5, L"2.5");
    EXPECT_EQ(2, Labels());

    container->Robot().TickListRow(list, 0);
    EXPECT_EQ(S_OK, channel->get_Visible(&visible));
    EXPECT_EQ(VARIANT_TRUE, visible);
    EXPECT_EQ(L"SHOW", Cell(0, 3));
    EXPECT_FALSE(CListViewCtrl(list).GetCheckState(0) == FALSE);
}

TEST_F(ObserveTest, ThePopupOpensOnlyInTheLabelColumnAndWorksOnTickedRows) {
    Open({L"5", L"7"});
    Deliver(5, L"1.5");
    CListViewCtrl rows(list);
    auto clickCell = [&](int row, int column) {
        RECT cell{};
        rows.GetSubItemRect(row, column, 0, &cell);
        container->Robot().ClickAt(list, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        Pump();
    };
    POINT before{-1, -1};
    HWND owner = nullptr;
    ui::LastPopupMenu(&before, &owner);
    for (int column : {0, 1, 2}) {
        clickCell(0, column);
        POINT after{-1, -1};
        ui::LastPopupMenu(&after, &owner);
        EXPECT_EQ(before.x, after.x) << column;
        EXPECT_EQ(before.y, after.y) << column;
    }
    container->Robot().ChoosePopupCommand(CWendrakeDlg::kHideDigitsCommand);
    clickCell(0, 3);
    EXPECT_EQ(L"HIDE", Cell(0, 3));
    EXPECT_EQ(VARIANT_TRUE, [&] {
        CComPtr<IChartChannel> channel;
        chart->get_ChannelByName(CComBSTR(L"5"), &channel);
        VARIANT_BOOL visible = VARIANT_FALSE;
        channel->get_Visible(&visible);
        return visible;
    }());

    // On an unticked row neither entry changes anything.
    container->Robot().TickListRow(list, 1);
    container->Robot().ChoosePopupCommand(CWendrakeDlg::kHideDigitsCommand);
    clickCell(1, 3);
    EXPECT_EQ(L"HIDE", Cell(1, 3));
    container->Robot().ChoosePopupCommand(CWendrakeDlg::kShowDigitsCommand);
    clickCell(1, 3);
    EXPECT_EQ(L"HIDE", Cell(1, 3));
}

// The newest label stands left of its point at the right end of the time axis; labels that fell
// off the left end go with the next value of any parameter.
TEST_F(ObserveTest, LabelsStayInsideTheTimeAxisAndExpireAtItsLeftEnd) {
    Open({L"5", L"7"});
    Deliver(5, L"1.5");
    CComPtr<IChartAnnotation> first = Label(chart, 0);
    double x = 0;
    double reference = 0;
    ASSERT_EQ(S_OK, first->get_X(&x));
    ASSERT_EQ(S_OK, first->get_ReferenceX(&reference));
    EXPECT_LT(x, reference);
    EXPECT_LE(x, Read(XAxis(), &IChartAxis::get_Max));

    Advance(30000);
    Deliver(5, L"2.5");
    ASSERT_EQ(2, Labels());
    // Just inside the left end now: the first label stands right of its point.
    Advance(29800);
    Deliver(5, L"3.5");
    ASSERT_EQ(3, Labels());
    ASSERT_EQ(S_OK, first->get_X(&x));
    EXPECT_GT(x, reference);
    EXPECT_GT(reference, Read(XAxis(), &IChartAxis::get_Min));

    // The first two are left of the axis now: the next value, of the other parameter, takes them.
    Advance(45000);
    Deliver(7, L"9");
    ASSERT_EQ(2, Labels());
    CComBSTR text;
    ASSERT_EQ(S_OK, Label(chart, 0)->get_Text(&text));
    EXPECT_EQ(L"3.5", text.view());
}

// A chart control that cannot be made leaves the list and the choices working on their own.
TEST_F(ObserveTest, WithoutAChartTheListAndTheChoicesKeepWorking) {
    struct ChartSwitchedOff {
        ChartSwitchedOff() { com::SetBuiltinClassEnabled(CLSID_ChartControl, false); }
        ~ChartSwitchedOff() { com::SetBuiltinClassEnabled(CLSID_ChartControl, true); }
    } switchedOff;
    Open({L"5", L"7"}, L"PT-1", false);
    ASSERT_EQ(2, Rows());
    Deliver(7, L"2.5");
    Deliver(7, L"high");
    EXPECT_EQ(L"2.5", Cell(1, 1));
    container->Robot().TickListRow(list, 1);
    EXPECT_EQ(L"HIDE", Cell(1, 3));
    container->Robot().PickComboItem(::GetDlgItem(view, 225), 0); // "1 sec"
    container->Robot().PickComboItem(::GetDlgItem(view, 224), 3);
    dtm->ClearCalls();
    Advance(1000);
    EXPECT_THAT(Reads(), ::testing::ElementsAre(L"5", L"7"));
    dtm->SetObserveParameters(ObserveList({L"7"}));
    dtm->Notify(1700, L"");
    Pump();
    ASSERT_EQ(1, Rows());
    EXPECT_EQ(L"2.5", Cell(0, 1));
}

// For people: two parameters after a minute of values, both curves with their axes and labels.
TEST_F(ObserveTest, SnapshotOfTwoParametersAfterAMinute) {
    for (const auto& [key, text] : {std::pair{L"WENDRAKE_LISTVIEW_PARAMETER", L"Parameter"},
                                    {L"WENDRAKE_LISTVIEW_CURRENTVALUE", L"Current value"},
                                    {L"WENDRAKE_LISTVIEW_UNIT", L"Unit"},
                                    {L"WENDRAKE_LISTVIEW_DIGITSHOW", L"Value labels"},
                                    {L"WENDRAKE_STATIC_XAXIS_SPAN", L"Time span"},
                                    {L"WENDRAKE_STATIC_UPDATE_RATE", L"Update rate"}})
        dtm->SetText(key, text);
    Open({L"4", L"11"});
    for (int i = 0; i <= 12; ++i) {
        Deliver(4, std::to_wstring(2.0 + std::sin(i / 2.0)).substr(0, 4), L"4");
        Deliver(11, std::to_wstring(21 + i % 4), L"11");
        Advance(5000);
    }
    EXPECT_EQ(L"21", Cell(1, 1));
    EXPECT_TRUE(ui::SaveSnapshotForPeople(container->Window(), L"observe-view"));
}

} // namespace
