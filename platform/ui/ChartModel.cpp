#include "platform/ui/ChartModel.h"

#include "platform/com/Variant.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <iterator>

namespace ui {
namespace {

// Curves side by side stay apart: strong hues first, then their darker forms.
constexpr COLORREF kChannelColors[] = {
    RGB(220, 0, 0),   RGB(0, 0, 220),   RGB(0, 150, 0),   RGB(200, 0, 200),
    RGB(230, 130, 0), RGB(0, 160, 170), RGB(120, 60, 20), RGB(100, 100, 100),
};

template <class T> bool RemoveAt(std::vector<std::shared_ptr<T>>& items, long index) {
    if (index < 0 || size_t(index) >= items.size())
        return false;
    items[size_t(index)]->removed = true;
    items.erase(items.begin() + index);
    return true;
}

template <class T> long IndexOfName(const std::vector<std::shared_ptr<T>>& items, std::wstring_view name) {
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item->name == name; });
    return it == items.end() ? -1 : long(it - items.begin());
}

} // namespace

constexpr wchar_t kLabelFace[] = L"MS Sans Serif";
constexpr int kLabelPoints = 8;

COleFont& ChartAnnotation::Font() {
    if (!font)
        font = MakeComObject<COleFont>(kLabelFace, kLabelPoints);
    return *font;
}

const SharedFont& ChartAnnotation::DrawingFont() const {
    static const std::wstring face = kLabelFace;
    return font ? font->Shared() : FontFor(face, kLabelPoints, FW_NORMAL);
}

CChartModel::CChartModel() : xAxis(std::make_shared<ChartAxis>()) {
    xAxis->name = L"X Axis 1";
}

long CChartModel::AddChannel() {
    auto channel = std::make_shared<ChartChannel>();
    channel->color = kChannelColors[size_t(m_channelsMade) % std::size(kChannelColors)];
    channel->name = L"Channel " + std::to_wstring(++m_channelsMade);
    channel->title = channel->name;
    channels.push_back(std::move(channel));
    return long(channels.size()) - 1;
}

long CChartModel::AddYAxis() {
    auto axis = std::make_shared<ChartAxis>();
    axis->name = L"Y Axis " + std::to_wstring(++m_axesMade);
    yAxes.push_back(std::move(axis));
    return long(yAxes.size()) - 1;
}

long CChartModel::AddAnnotation() {
    annotations.push_back(std::make_shared<ChartAnnotation>());
    return long(annotations.size()) - 1;
}

bool CChartModel::RemoveChannel(long index) {
    return RemoveAt(channels, index);
}
bool CChartModel::RemoveYAxis(long index) {
    return RemoveAt(yAxes, index);
}
bool CChartModel::RemoveAnnotation(long index) {
    return RemoveAt(annotations, index);
}
long CChartModel::IndexOfChannel(std::wstring_view name) const {
    return IndexOfName(channels, name);
}
long CChartModel::IndexOfYAxis(std::wstring_view name) const {
    return IndexOfName(yAxes, name);
}

long CChartModel::AddPoint(ChartChannel& channel, double x, double y) {
    channel.xs.push_back(x);
    channel.ys.push_back(y);
    if (x > xAxis->min + xAxis->span)
        xAxis->min = x - xAxis->span;
    return long(channel.xs.size()) - 1;
}

void CChartModel::ClearAllData() {
    for (auto& channel : channels) {
        channel->xs.clear();
        channel->ys.clear();
    }
    for (auto& annotation : annotations)
        annotation->removed = true;
    annotations.clear();
}

const ChartAxis* CChartModel::AxisOf(const ChartChannel& channel) const {
    long i = IndexOfYAxis(channel.yAxisName);
    if (i < 0 && !yAxes.empty())
        i = 0;
    return i < 0 ? nullptr : yAxes[size_t(i)].get();
}

const ChartChannel* CChartModel::ChannelNamed(std::wstring_view name) const {
    long i = IndexOfChannel(name);
    return i < 0 ? nullptr : channels[size_t(i)].get();
}

bool CChartModel::NewestX(double* x) const {
    bool any = false;
    for (const auto& channel : channels)
        if (!channel->xs.empty() && (!any || channel->xs.back() > *x)) {
            *x = channel->xs.back();
            any = true;
        }
    return any;
}

double ChartNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    DOUBLE days = 0;
    SystemTimeToVariantTime(&now, &days); // whole seconds
    return days + now.wMilliseconds / 86400000.0;
}

} // namespace ui
