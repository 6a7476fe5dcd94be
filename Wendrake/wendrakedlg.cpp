#include "Wendrake/wendrakedlg.h"

#include "userinterface/textprovider.h"

#include "common/Conversions.h"
#include "platform/com/ComUtil.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/ui/Menu.h"
#include "platform/win32/Module.h"

#include <algorithm>
#include <optional>

namespace {

constexpr DWORD kItem = WS_CHILD | WS_VISIBLE;

const ui::DialogTemplate kTemplate{
    WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_SETFONT,
    WS_EX_CONTROLPARENT,
    0,
    0,
    406,
    381,
    L"",
    8,
    L"MS Shell Dlg",
    {
        {L"Button", L"Static", CWendrakeDlg::kChartPlaceholderId, kItem | BS_GROUPBOX, 0, 5, 4, 394, 278},
        {WC_LISTVIEWW, L"", CWendrakeDlg::kListId,
         kItem | LVS_REPORT | LVS_AUTOARRANGE | LVS_ALIGNLEFT | WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE, 5,
         286, 394, 68},
        {L"Static", L"X Axis Span", CWendrakeDlg::kSpanLabelId, kItem | WS_GROUP, 0, 7, 362, 44, 8},
        {L"ComboBox", L"", CWendrakeDlg::kSpanComboId, kItem | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0,
         57, 359, 73, 30},
        {L"Static", L"Update Rate", CWendrakeDlg::kRateLabelId, kItem | WS_GROUP, 0, 156, 362, 42, 8},
        {L"ComboBox", L"", CWendrakeDlg::kRateComboId, kItem | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0,
         210, 359, 73, 30},
    }};

constexpr DWORD kChartHostStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | 0x0100;
constexpr int kSwatchSide = 16;
constexpr int kInitialSelection = 1;

struct Column {
    const wchar_t* key;
    int width;
};
constexpr Column kColumns[] = {{L"WENDRAKE_LISTVIEW_PARAMETER", 80},
                               {L"WENDRAKE_LISTVIEW_CURRENTVALUE", 104},
                               {L"WENDRAKE_LISTVIEW_UNIT", 32},
                               {L"WENDRAKE_LISTVIEW_DIGITSHOW", 88}};
constexpr int kLabelColumn = 0;
constexpr int kValueColumn = 1;
constexpr int kUnitColumn = 2;
constexpr int kDigitsColumn = 3;

constexpr wchar_t kShowKey[] = L"WENDRAKE_DIGITSHOW_SHOW";
constexpr wchar_t kHideKey[] = L"WENDRAKE_DIGITSHOW_HIDE";

using com::ThrowIfFailed;

CComBSTR Bstr(const std::wstring& text) {
    return CComBSTR(text.c_str());
}

template <class Object> std::wstring ChannelNameOf(Object* object) {
    CComBSTR name;
    ThrowIfFailed(object->get_ChannelName(&name));
    return std::wstring(name.view());
}

CComPtr<IChartAxis> XAxis(IChartControl* chart) {
    CComPtr<IChartAxis> axis;
    ThrowIfFailed(chart->get_XAxis(0, &axis));
    return axis;
}

double Get(IChartAxis* axis, HRESULT (IChartAxis::*getter)(double*)) {
    double value = 0;
    ThrowIfFailed((axis->*getter)(&value));
    return value;
}

// The row's check box: state image 1 clear, 2 ticked, 0 none.
UINT StateImage(UINT state) {
    return (state & LVIS_STATEIMAGEMASK) >> 12;
}

} // namespace

const SpanChoice CWendrakeDlg::kSpans[4] = {
    {L"10 sec", 10.0 / 86400}, {L"1 min", 1.0 / 1440}, {L"10 min", 10.0 / 1440}, {L"1 hour", 1.0 / 24}};
const RateChoice CWendrakeDlg::kRates[5] = {
    {L"1 sec", 1000}, {L"5 sec", 5000}, {L"10 sec", 10000}, {L"1 min", 60000}, {L"10 min", 600000}};

CWendrakeDlg::CWendrakeDlg(IObserveRate* rateOwner, ITextResource* textResource) : m_rateOwner(rateOwner) {
    SetTextResource(textResource);
}

CWendrakeDlg::~CWendrakeDlg() {
    // The rows point at the records: they go first.
    if (m_list.IsWindow())
        m_list.DeleteAllItems();
    m_parameters.clear();
    if (m_imageList)
        ImageList_Destroy(m_imageList);
    m_chart.Release();
}

HWND CWendrakeDlg::Create(HWND parent) {
    ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kTemplate);
    return Base::Create(parent);
}

LRESULT CWendrakeDlg::OnInitDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    LRESULT result = FALSE;
    Base::ProcessWindowMessage(m_hWnd, message, wParam, lParam, result);
    CreateChart();
    SetUpList();
    GetDlgItem(kSpanLabelId).SetWindowText(Text(L"WENDRAKE_STATIC_XAXIS_SPAN").c_str());
    GetDlgItem(kRateLabelId).SetWindowText(Text(L"WENDRAKE_STATIC_UPDATE_RATE").c_str());
    CComboBox spans(GetDlgItem(kSpanComboId));
    for (const SpanChoice& span : kSpans)
        spans.AddString(span.text);
    spans.SetCurSel(kInitialSelection);
    CComboBox rates(GetDlgItem(kRateComboId));
    for (const RateChoice& rate : kRates)
        rates.AddString(rate.text);
    rates.SetCurSel(kInitialSelection);
    try {
        SetXAxisSpan(kSpans[kInitialSelection].days);
    } catch (const _com_error&) {
        // The chart's own defaults stay.
    }
    RECT window{};
    GetWindowRect(&window);
    SetScrollSize(SIZE{window.right - window.left, window.bottom - window.top});
    return result;
}

// Without a chart, the view keeps its list and choices: every chart step is left out.
void CWendrakeDlg::CreateChart() {
    CWindow placeholder = GetDlgItem(kChartPlaceholderId);
    RECT area{};
    RECT view{};
    placeholder.GetWindowRect(&area);
    GetWindowRect(&view);
    OffsetRect(&area, -view.left, -view.top);
    m_chartHost.Create(m_hWnd, area, nullptr, kChartHostStyle);
    if (m_chartHost.IsWindow() && SUCCEEDED(m_chartHost.CreateControl(kChartProgId)) &&
        SUCCEEDED(m_chartHost.QueryControl(&m_chart))) {
        try {
            SetUpChart();
        } catch (const _com_error&) {
            // A chart that refuses a setting still draws with its default.
        }
    } else {
        m_chart.Release();
    }
    placeholder.DestroyWindow();
}

void CWendrakeDlg::SetUpChart() {
    ThrowIfFailed(m_chart->put_FrameVisible(VARIANT_FALSE));
    ThrowIfFailed(m_chart->put_BackColor(0xFFFFFF));
    CComPtr<IChartAxis> x = XAxis(m_chart);
    ThrowIfFailed(x->put_LabelMode(3));
    ThrowIfFailed(x->put_LabelFormat(CComBSTR(L"hh:nn:ss")));
    ThrowIfFailed(x->put_AxisColor(0));
    ThrowIfFailed(x->put_LabelColor(0));
    CComPtr<IChartPlotArea> plot;
    ThrowIfFailed(m_chart->get_PlotArea(0, &plot));
    ThrowIfFailed(plot->put_FrameStyle(2));
    ThrowIfFailed(plot->put_BackColor(-1));
    ThrowIfFailed(plot->put_ClipChannels(VARIANT_TRUE));
    ThrowIfFailed(x->put_GridLinesVisible(VARIANT_FALSE));
    ThrowIfFailed(plot->put_FrameVisible(VARIANT_FALSE));
    CComPtr<IChartLegend> legend;
    ThrowIfFailed(m_chart->get_Legend(0, &legend));
    ThrowIfFailed(legend->put_Visible(VARIANT_FALSE));
    CComPtr<IChartTitleBar> title;
    ThrowIfFailed(m_chart->get_TitleBar(0, &title));
    ThrowIfFailed(title->put_Visible(VARIANT_FALSE));
    ThrowIfFailed(m_chart->ClearAllData());
    ThrowIfFailed(m_chart->Repaint());
}

void CWendrakeDlg::SetUpList() {
    m_list = GetDlgItem(kListId);
    m_list.SetExtendedListViewStyle(LVS_EX_CHECKBOXES);
    int index = 0;
    for (const Column& column : kColumns) {
        const std::wstring header = Text(column.key);
        m_list.InsertColumn(index++, header.c_str(), LVCFMT_LEFT, column.width);
    }
    m_imageList = ImageList_Create(kSwatchSide, kSwatchSide, ILC_COLORDDB, 0, 100);
    m_list.SetImageList(m_imageList, LVSIL_SMALL);
}

void CWendrakeDlg::AddParameter(const std::wstring& id, const std::wstring& label, const std::wstring& unit) {
    // One row, channel and axis per id: a second record would leave the first row pointing at a
    // freed one.
    if (m_parameters.contains(id))
        return;
    OLE_COLOR colour = 0;
    if (m_chart) {
        long n = -1;
        ThrowIfFailed(m_chart->AddChannel(&n));
        CComPtr<IChartChannel> channel;
        ThrowIfFailed(m_chart->get_Channel(n, &channel));
        ThrowIfFailed(channel->get_Color(&colour));
        long y = -1;
        ThrowIfFailed(m_chart->AddYAxis(&y));
        CComPtr<IChartAxis> axis;
        ThrowIfFailed(m_chart->get_YAxis(y, &axis));
        ThrowIfFailed(axis->put_Name(Bstr(id)));
        ThrowIfFailed(axis->put_AxisColor(colour));
        ThrowIfFailed(axis->put_LabelColor(colour));
        ThrowIfFailed(axis->put_GridLinesVisible(VARIANT_FALSE));
        ThrowIfFailed(channel->put_Name(Bstr(id)));
        ThrowIfFailed(channel->put_Title(Bstr(label)));
        ThrowIfFailed(channel->put_LineStyle(0));
        ThrowIfFailed(channel->put_LineWidth(2));
        ThrowIfFailed(channel->put_LineVisible(VARIANT_TRUE));
        ThrowIfFailed(channel->put_MarkersVisible(VARIANT_FALSE));
        CComBSTR axisName;
        ThrowIfFailed(axis->get_Name(&axisName));
        ThrowIfFailed(channel->put_YAxisName(axisName));
    }
    auto& record = m_parameters[id];
    record = std::make_unique<ObservedParameter>();
    record->id = id;

    COLORREF rgb = 0;
    OleTranslateColor(colour, nullptr, &rgb);
    int image = -1;
    {
        CClientDC screen(nullptr);
        CDC dc;
        dc.CreateCompatibleDC(screen);
        CBitmap swatch;
        swatch.CreateCompatibleBitmap(screen, kSwatchSide, kSwatchSide);
        HBITMAP old = dc.SelectBitmap(swatch);
        CBrush brush;
        brush.CreateSolidBrush(rgb);
        RECT all{0, 0, kSwatchSide, kSwatchSide};
        dc.FillRect(&all, brush);
        dc.SelectBitmap(old);
        image = ImageList_Add(m_imageList, swatch, nullptr);
    }

    const int row = m_list.InsertItem(m_list.GetItemCount(), label.c_str(), image);
    m_list.SetItemText(row, kUnitColumn, unit.c_str());
    m_list.SetItemText(row, kDigitsColumn, Text(kShowKey).c_str());
    m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(record.get()));
    m_list.SetCheckState(row, TRUE);
    AutoSizeColumn(kLabelColumn);
    AutoSizeColumn(kUnitColumn);
}

void CWendrakeDlg::AutoSizeColumn(int column) {
    const int current = m_list.GetColumnWidth(column);
    m_list.SetColumnWidth(column, LVSCW_AUTOSIZE);
    const int content = m_list.GetColumnWidth(column);
    m_list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    const int withHeader = m_list.GetColumnWidth(column);
    // Trying both sizes changed it: the wider one stays, or the width it had when that is it.
    const int width = std::max(content, withHeader);
    m_list.SetColumnWidth(column, width == current ? current : width);
}

void CWendrakeDlg::RemoveParameter(const std::wstring& id) {
    const int row = RowOf(id);
    if (row >= 0)
        m_list.DeleteItem(row);
    if (m_chart) {
        SyncLabels();
        for (size_t i = 0; i < m_labels.size();) {
            if (m_labels[i].channel == id)
                RemoveLabel(i);
            else
                ++i;
        }
    }
    m_parameters.erase(id);
    if (m_chart) {
        long index = -1;
        ThrowIfFailed(m_chart->IndexOfChannel(Bstr(id), &index));
        if (index >= 0)
            ThrowIfFailed(m_chart->RemoveChannel(index));
        ThrowIfFailed(m_chart->IndexOfYAxis(Bstr(id), &index));
        if (index >= 0)
            ThrowIfFailed(m_chart->RemoveYAxis(index));
    }
}

void CWendrakeDlg::SetParameterValue(const std::wstring& id, const std::wstring& value) {
    const auto found = m_parameters.find(id);
    if (found == m_parameters.end())
        return;
    ObservedParameter& record = *found->second;
    CComPtr<IChartChannel> channel;
    if (m_chart) {
        long index = -1;
        ThrowIfFailed(m_chart->IndexOfChannel(Bstr(id), &index));
        if (index < 0)
            return;
        ThrowIfFailed(m_chart->get_Channel(index, &channel));
    }
    const double v = CConversions::to_double(value);

    if (channel) {
        SyncLabels();
        long p = -1;
        ThrowIfFailed(channel->AddPoint(v, &p));
        long a = -1;
        ThrowIfFailed(m_chart->AddAnnotation(&a));
        CComPtr<IChartAnnotation> label;
        ThrowIfFailed(m_chart->get_Annotation(a, &label));
        ThrowIfFailed(label->put_PositionMode(0));
        ThrowIfFailed(label->put_Alignment(1));
        ThrowIfFailed(label->put_ChannelName(Bstr(id)));
        OLE_COLOR colour = 0;
        ThrowIfFailed(channel->get_Color(&colour));
        ThrowIfFailed(label->put_Color(colour));
        ThrowIfFailed(label->put_Text(Bstr(value)));
        CComPtr<IFont> font;
        ThrowIfFailed(label->get_Font(&font));
        TEXTMETRICW metrics{};
        if (font) {
            ThrowIfFailed(font->put_Bold(TRUE));
            ThrowIfFailed(font->QueryTextMetrics(&metrics));
        }

        CComBSTR axisName;
        ThrowIfFailed(channel->get_YAxisName(&axisName));
        CComPtr<IChartAxis> yAxis;
        ThrowIfFailed(m_chart->get_YAxisByName(axisName, &yAxis));
        double pointX = 0;
        double pointY = 0;
        ThrowIfFailed(channel->get_PointX(p, &pointX));
        ThrowIfFailed(channel->get_PointY(p, &pointY));
        ThrowIfFailed(label->put_X(pointX));
        ThrowIfFailed(label->put_ReferenceX(pointX));
        m_labels.push_back(ValueLabel{id, pointX, pointX, value.size()});

        CComPtr<IChartPlotArea> plot;
        ThrowIfFailed(m_chart->get_PlotArea(0, &plot));
        long width = 0;
        long height = 0;
        ThrowIfFailed(plot->get_Width(&width));
        ThrowIfFailed(plot->get_Height(&height));
        // An area not laid out yet counts as one pixel.
        const double xPerPixel = Get(XAxis(m_chart), &IChartAxis::get_Span) / std::max(1L, width);
        const double yPerPixel = Get(yAxis, &IChartAxis::get_Span) / std::max(1L, height);
        const double charWidth = metrics.tmAveCharWidth * xPerPixel;
        const double textHeight = (metrics.tmHeight + 4) * yPerPixel;
        PlaceLabels(id, charWidth);

        double y = pointY + textHeight / 2;
        if (p > 0) {
            double previousY = 0;
            ThrowIfFailed(channel->get_PointY(p - 1, &previousY));
            // Below the point where the curve falls into it.
            if (previousY > pointY)
                y = pointY - textHeight / 2;
        }
        ThrowIfFailed(label->put_Y(y));
        ThrowIfFailed(label->put_Visible(record.digitsShown ? VARIANT_TRUE : VARIANT_FALSE));
        RemoveExpiredLabels();

        record.minimum = std::min(record.minimum, v);
        record.maximum = std::max(record.maximum, v);
        FitYAxis(yAxis, record);
    } else {
        record.minimum = std::min(record.minimum, v);
        record.maximum = std::max(record.maximum, v);
    }
    const int row = RowOf(id);
    if (row >= 0)
        m_list.SetItemText(row, kValueColumn, value.c_str());
}

// A label whose half width would cross an end of the X axis stands inside it, beside its point.
void CWendrakeDlg::PlaceLabels(const std::wstring& id, double charWidth) {
    CComPtr<IChartAxis> xAxis = XAxis(m_chart);
    const double xMin = Get(xAxis, &IChartAxis::get_Min);
    const double xMax = Get(xAxis, &IChartAxis::get_Max);
    for (size_t i = 0; i < m_labels.size(); ++i) {
        ValueLabel& label = m_labels[i];
        if (label.channel != id)
            continue;
        const double w = static_cast<double>(label.length) * charWidth;
        const double x = label.referenceX;
        double placed = x;
        if (xMax < x + w / 2)
            placed = x - w / 2;
        else if (xMin > x - w / 2)
            placed = x + w / 2;
        if (placed == label.x)
            continue;
        CComPtr<IChartAnnotation> annotation;
        ThrowIfFailed(m_chart->get_Annotation(static_cast<long>(i), &annotation));
        ThrowIfFailed(annotation->put_X(placed));
        label.x = placed;
    }
}

void CWendrakeDlg::RemoveExpiredLabels() {
    const double xMin = Get(XAxis(m_chart), &IChartAxis::get_Min);
    for (size_t i = 0; i < m_labels.size();) {
        if (m_labels[i].x < xMin)
            RemoveLabel(i);
        else
            ++i;
    }
}

void CWendrakeDlg::RemoveLabel(size_t index) {
    ThrowIfFailed(m_chart->RemoveAnnotation(static_cast<long>(index)));
    m_labels.erase(m_labels.begin() + static_cast<std::ptrdiff_t>(index));
}

// The view is the only one that adds and removes labels; should the chart hold others all the
// same, what it holds is read again.
void CWendrakeDlg::SyncLabels() {
    long count = 0;
    ThrowIfFailed(m_chart->get_AnnotationCount(&count));
    if (static_cast<size_t>(count) == m_labels.size())
        return;
    m_labels.clear();
    for (long i = 0; i < count; ++i) {
        CComPtr<IChartAnnotation> annotation;
        ThrowIfFailed(m_chart->get_Annotation(i, &annotation));
        ValueLabel label{ChannelNameOf(annotation.p), 0, 0, 0};
        ThrowIfFailed(annotation->get_ReferenceX(&label.referenceX));
        ThrowIfFailed(annotation->get_X(&label.x));
        CComBSTR text;
        ThrowIfFailed(annotation->get_Text(&text));
        label.length = text.Length();
        m_labels.push_back(std::move(label));
    }
}

// Widens the axis so that the record's range keeps a tenth of the span free at each end. The
// minimum, maximum and span are those before any change.
void CWendrakeDlg::FitYAxis(IChartAxis* axis, const ObservedParameter& record) {
    const double a = Get(axis, &IChartAxis::get_Min);
    const double b = Get(axis, &IChartAxis::get_Max);
    const double s = Get(axis, &IChartAxis::get_Span);
    std::optional<double> minimum;
    std::optional<double> span;
    if (record.minimum <= a) {
        const double d = a - record.minimum;
        const double widened = s + d;
        minimum = a - (d + 0.1 * widened);
        span = 1.1 * widened;
    } else if (const double d = record.minimum - a; 0.1 * s > d) {
        const double e = (0.1 * s - d) / 0.9;
        minimum = a - e;
        span = s + e;
    }
    if (record.maximum >= b) {
        span = 1.1 * (s + record.maximum - b);
    } else if (const double d = b - record.maximum; 0.1 * s > d) {
        span = s + (0.1 * s - d) / 0.9;
    }
    if (minimum)
        ThrowIfFailed(axis->put_Min(*minimum));
    if (span)
        ThrowIfFailed(axis->put_Span(*span));
}

UINT CWendrakeDlg::GetUpdateRate() const {
    const int selected = CComboBox(::GetDlgItem(m_hWnd, kRateComboId)).GetCurSel();
    return selected >= 0 && selected < static_cast<int>(std::size(kRates))
               ? kRates[selected].milliseconds
               : kRates[kInitialSelection].milliseconds;
}

void CWendrakeDlg::SetXAxisSpan(double days) {
    if (m_chart)
        ThrowIfFailed(XAxis(m_chart)->put_Span(days));
}

LRESULT CWendrakeDlg::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    try {
        if (HIWORD(wParam) == CBN_SELCHANGE)
            OnSelChange(reinterpret_cast<HWND>(lParam));
        else if (HIWORD(wParam) == 0 && lParam == 0)
            OnMenuCommand(LOWORD(wParam));
    } catch (const _com_error&) {
        // The chart keeps what it had; the choice stays made.
    }
    return 0;
}

LRESULT CWendrakeDlg::OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    try {
        if (header->code == LVN_ITEMCHANGED)
            OnItemChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
        else if (header->code == NM_CLICK && header->hwndFrom == m_list.m_hWnd)
            OnListClick(*reinterpret_cast<const NMITEMACTIVATE*>(lParam));
        else if (header->code != NM_CLICK)
            handled = FALSE;
    } catch (const _com_error&) {
        // The row shows the choice; the chart keeps what it could not change.
    }
    return 0;
}

void CWendrakeDlg::OnSelChange(HWND sender) {
    const int id = ::GetDlgCtrlID(sender);
    const int selected = CComboBox(sender).GetCurSel();
    if (id == kRateComboId && selected >= 0 && selected < static_cast<int>(std::size(kRates))) {
        if (m_rateOwner)
            m_rateOwner->SetUpdateRate(kRates[selected].milliseconds);
    } else if (id == kSpanComboId && selected >= 0 && selected < static_cast<int>(std::size(kSpans))) {
        SetXAxisSpan(kSpans[selected].days);
    }
}

void CWendrakeDlg::OnItemChanged(const NMLISTVIEW& change) {
    if (change.iItem == -1)
        return;
    const UINT before = StateImage(change.uOldState);
    const UINT after = StateImage(change.uNewState);
    if (!((before == 1 && after == 2) || (before == 2 && after == 1)))
        return;
    ObservedParameter* record = RecordOf(change.iItem);
    if (!record)
        return;
    const bool ticked = after == 2;
    m_list.SetItemText(change.iItem, kDigitsColumn, Text(ticked ? kShowKey : kHideKey).c_str());
    SetChannelVisible(record->id, ticked);
}

void CWendrakeDlg::SetChannelVisible(const std::wstring& id, bool visible) {
    if (!m_chart) {
        SetDigitsVisible(id, visible);
        return;
    }
    CComPtr<IChartChannel> channel;
    ThrowIfFailed(m_chart->get_ChannelByName(Bstr(id), &channel));
    ThrowIfFailed(channel->put_Visible(visible ? VARIANT_TRUE : VARIANT_FALSE));
    VARIANT_BOOL shown = VARIANT_FALSE;
    ThrowIfFailed(channel->get_Visible(&shown));
    CComBSTR axisName;
    ThrowIfFailed(channel->get_YAxisName(&axisName));
    CComPtr<IChartAxis> axis;
    ThrowIfFailed(m_chart->get_YAxisByName(axisName, &axis));
    ThrowIfFailed(axis->put_Visible(shown));
    SetDigitsVisible(id, shown != VARIANT_FALSE);
}

void CWendrakeDlg::SetDigitsVisible(const std::wstring& id, bool shown) {
    if (m_chart) {
        SyncLabels();
        for (size_t i = 0; i < m_labels.size(); ++i) {
            if (m_labels[i].channel != id)
                continue;
            CComPtr<IChartAnnotation> annotation;
            ThrowIfFailed(m_chart->get_Annotation(static_cast<long>(i), &annotation));
            ThrowIfFailed(annotation->put_Visible(shown ? VARIANT_TRUE : VARIANT_FALSE));
        }
    }
    const auto found = m_parameters.find(id);
    if (found != m_parameters.end())
        found->second->digitsShown = shown;
}

void CWendrakeDlg::OnListClick(const NMITEMACTIVATE& click) {
    LVHITTESTINFO hit{click.ptAction, 0, -1, -1};
    m_list.SubItemHitTest(&hit);
    if (hit.iItem < 0 || hit.iSubItem != kDigitsColumn)
        return;
    CMenu menu;
    menu.CreatePopupMenu();
    const std::wstring show = Text(kShowKey);
    const std::wstring hide = Text(kHideKey);
    menu.AppendMenu(MF_STRING, kShowDigitsCommand, show.c_str());
    menu.AppendMenu(MF_STRING, kHideDigitsCommand, hide.c_str());
    POINT at = click.ptAction;
    m_list.ClientToScreen(&at);
    m_popupRow = hit.iItem;
    menu.TrackPopupMenu(0, at.x, at.y, m_hWnd);
}

void CWendrakeDlg::OnMenuCommand(UINT command) {
    if (command != kShowDigitsCommand && command != kHideDigitsCommand)
        return;
    if (m_popupRow < 0 || m_popupRow >= m_list.GetItemCount() || !m_list.GetCheckState(m_popupRow))
        return;
    ObservedParameter* record = RecordOf(m_popupRow);
    if (!record)
        return;
    const bool show = command == kShowDigitsCommand;
    SetDigitsVisible(record->id, show);
    m_list.SetItemText(m_popupRow, kDigitsColumn, Text(show ? kShowKey : kHideKey).c_str());
}

int CWendrakeDlg::RowOf(const std::wstring& id) const {
    const int rows = m_list.IsWindow() ? m_list.GetItemCount() : 0;
    for (int row = 0; row < rows; ++row)
        if (const ObservedParameter* record = RecordOf(row); record && record->id == id)
            return row;
    return -1;
}

ObservedParameter* CWendrakeDlg::RecordOf(int row) const {
    return reinterpret_cast<ObservedParameter*>(m_list.GetItemData(row));
}

std::wstring CWendrakeDlg::Text(const wchar_t* key) const {
    return m_textResource ? m_textResource->GetText(key) : std::wstring(L"##") + key;
}
