// The observe view: every observed value as a curve over time in the chart control and as a row of
// the list below it (label, latest value, unit, whether its value labels show), with the time span
// the chart shows and the refresh period to choose. The edit model adds and removes parameters and
// hands over each value read.
#pragma once

#include "userinterface/applicationviewbase.h"

#include "platform/ui/AxHost.h"
#include "platform/ui/ChartInterfaces.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class IObserveRate;
class ITextResource;

// The view's choices, in the order of their lists.
struct SpanChoice {
    const wchar_t* text;
    double days;
};
struct RateChoice {
    const wchar_t* text;
    UINT milliseconds;
};

// One shown parameter. Its id names its channel and its Y axis too.
struct ObservedParameter {
    std::wstring id;
    // The smallest and largest of 0 and every value received: the range the Y axis is fitted to.
    double minimum = 0.0;
    double maximum = 0.0;
    bool digitsShown = true;
};

// What the view knows of each of its value labels, in the chart's order: the placement and expiry
// pass after every value runs over these instead of asking the chart for each label.
struct ValueLabel {
    std::wstring channel;
    double referenceX;
    double x;
    size_t length; // characters of its text
};

class CWendrakeDlg : public CApplicationViewBase<CWendrakeDlg, 208> {
public:
    using Base = CApplicationViewBase<CWendrakeDlg, 208>;

    static constexpr int kChartPlaceholderId = 108;
    static constexpr int kListId = 221;
    static constexpr int kSpanComboId = 224;
    static constexpr int kRateComboId = 225;
    static constexpr int kSpanLabelId = 227;
    static constexpr int kRateLabelId = 228;
    // The popup's commands; apart from the dialog's own command ids, so that Return never counts.
    static constexpr UINT kShowDigitsCommand = 1001;
    static constexpr UINT kHideDigitsCommand = 1002;

    static const SpanChoice kSpans[4];
    static const RateChoice kRates[5];

    // Neither is owned; both outlive the view.
    CWendrakeDlg(IObserveRate* rateOwner, ITextResource* textResource);
    ~CWendrakeDlg() override;

    // Hidden, as a child of the parent; null when the window cannot be made.
    HWND Create(HWND parent);

    // Chart errors (_com_error) reach the caller; what was done until then stays. An id shown
    // already is not added again.
    void AddParameter(const std::wstring& id, const std::wstring& label, const std::wstring& unit);
    void RemoveParameter(const std::wstring& id);
    // A value text that is no number throws before anything changes.
    void SetParameterValue(const std::wstring& id, const std::wstring& value);

    UINT GetUpdateRate() const;
    void SetXAxisSpan(double days);
    // Null when the chart could not be made: the list and the choices work without it.
    IChartControl* GetChart() const { return m_chart; }

    BEGIN_MSG_MAP(CWendrakeDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnNotify(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    void CreateChart();
    void SetUpChart();
    void SetUpList();
    void OnSelChange(HWND sender);
    void OnMenuCommand(UINT command);
    void OnItemChanged(const NMLISTVIEW& change);
    void OnListClick(const NMITEMACTIVATE& click);
    void SetChannelVisible(const std::wstring& id, bool visible);
    void SetDigitsVisible(const std::wstring& id, bool shown);
    void AutoSizeColumn(int column);
    // The row whose record has the id, -1 for none.
    int RowOf(const std::wstring& id) const;
    ObservedParameter* RecordOf(int row) const;
    void PlaceLabels(const std::wstring& id, double charWidth);
    void RemoveExpiredLabels();
    void RemoveLabel(size_t index);
    void SyncLabels();
    static void FitYAxis(IChartAxis* axis, const ObservedParameter& record);
    std::wstring Text(const wchar_t* key) const;

    CComPtr<IChartControl> m_chart;
    CAxWindow m_chartHost;
    CListViewCtrl m_list;
    HIMAGELIST m_imageList = nullptr;
    IObserveRate* m_rateOwner;
    std::map<std::wstring, std::unique_ptr<ObservedParameter>> m_parameters;
    std::vector<ValueLabel> m_labels;
    int m_popupRow = -1;
};

// Who hears of a new update rate: the edit model.
class IObserveRate {
public:
    virtual ~IObserveRate() = default;
    virtual void SetUpdateRate(UINT milliseconds) = 0;
};
