// Drawing a time chart: where its parts go in the window, and painting them. Internal to
// platform_ui.
#pragma once

#include "platform/ui/ChartModel.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

struct ChartLayout {
    RECT plot{};
    RECT titleBar{}; // empty when hidden
    RECT legend{};   // empty when hidden
    RECT xAxis{};
    // The visible Y axes, the first nearest the plot area.
    std::vector<std::pair<const ChartAxis*, RECT>> yAxes;
};

ChartLayout LayoutChart(const CChartModel& model, const RECT& client);
void PaintChart(HDC hdc, const CChartModel& model, const RECT& client);

// The time of day of `days` in a format where "hh"/"h", "nn"/"n" and "ss"/"s" stand for hours,
// minutes and seconds (two digits or as few as needed), to the nearest second.
std::wstring FormatTimeOfDay(double days, std::wstring_view format);

} // namespace ui
