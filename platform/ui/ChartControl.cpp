// The chart control's COM objects: the chart with its window, and one small object per element
// handed out, which reaches the element through the chart's shared model.
#include "platform/com/Activation.h"
#include "platform/ui/ChartInterfaces.h"
#include "platform/ui/ChartPainter.h"
#include "platform/ui/ControlModel.h"
#include "platform/ui/InPlaceWindow.h"
#include "platform/ui/SystemInfo.h"

#include <cmath>
#include <memory>
#include <mutex>

namespace ui {
namespace {

constexpr wchar_t kChartWindowClass[] = L"DtmChartWindow";
constexpr SIZE kDefaultExtent{400, 300};

// What the chart's objects share: the model and the window it is painted into.
struct CChartCore : std::enable_shared_from_this<CChartCore> {
    CChartModel model;
    CInPlaceWindow window;

    void Changed() const {
        if (HWND hwnd = window.Handle())
            InvalidateRect(hwnd, nullptr, FALSE);
    }
    RECT Client() const {
        RECT r{0, 0, kDefaultExtent.cx, kDefaultExtent.cy};
        if (HWND hwnd = window.Handle())
            GetClientRect(hwnd, &r);
        return r;
    }
};

class CChartWindow final : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (msg == WM_NCCREATE)
            m_core = static_cast<CChartCore*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams)
                         ->shared_from_this();
        if (msg == WM_NCDESTROY && m_core && m_core->window.Handle() == hwnd)
            m_core->window.Forget();
        if (HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    std::wstring Describe(HWND) const override {
        if (!m_core)
            return {};
        const CChartModel& m = m_core->model;
        return L"channels=" + std::to_wstring(m.channels.size()) + L" yaxes=" +
               std::to_wstring(m.yAxes.size()) + L" annotations=" + std::to_wstring(m.annotations.size());
    }

protected:
    void Paint(HWND, HDC hdc, const RECT& client) override {
        if (m_core)
            PaintChart(hdc, m_core->model, client);
    }

private:
    std::shared_ptr<CChartCore> m_core;
};

bool Finite(double v) {
    return std::isfinite(v);
}
bool ValidColor(OLE_COLOR c) {
    return SUCCEEDED(OleTranslateColor(c, nullptr, nullptr));
}

HRESULT Out(const std::wstring& v, BSTR* out) {
    *out = com::AllocBstr(v);
    return S_OK;
}
HRESULT Out(bool v, VARIANT_BOOL* out) {
    *out = v ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
template <class T> HRESULT Out(T v, T* out) {
    *out = v;
    return S_OK;
}
std::wstring In(BSTR v) {
    return std::wstring(com::BstrView(v));
}
bool In(VARIANT_BOOL v) {
    return v != VARIANT_FALSE;
}
template <class T> T In(T v) {
    return v;
}

// An element of the chart as its interface; once removed from the chart it answers E_UNEXPECTED.
template <class Derived, class Interface, class Element>
class CElementObject : public CComObjectBase<Derived, Interface> {
public:
    CElementObject(std::shared_ptr<CChartCore> core, std::shared_ptr<Element> element)
        : m_core(std::move(core)), m_element(std::move(element)) {}

    void* QueryInterfaceExtra(REFIID riid) {
        return riid == IID_IDispatch ? static_cast<IDispatch*>(static_cast<Interface*>(this)) : nullptr;
    }

protected:
    template <class F, class V> HRESULT Get(F Element::*field, V* out) const {
        if (!out)
            return E_POINTER;
        if (m_element->removed)
            return E_UNEXPECTED;
        return Out(m_element.get()->*field, out);
    }
    // Writes the value when `valid` accepts it; a refused value changes nothing.
    template <class F, class V> HRESULT Put(F Element::*field, V value, bool valid = true) {
        if (m_element->removed)
            return E_UNEXPECTED;
        if (!valid)
            return E_INVALIDARG;
        m_element.get()->*field = In(value);
        m_core->Changed();
        return S_OK;
    }

    std::shared_ptr<CChartCore> m_core;
    std::shared_ptr<Element> m_element;
};

class CAxisObject final : public CElementObject<CAxisObject, IChartAxis, ChartAxis> {
public:
    using CElementObject::CElementObject;
    HRESULT get_Name(BSTR* v) override { return Get(&ChartAxis::name, v); }
    HRESULT put_Name(BSTR v) override { return Put(&ChartAxis::name, v); }
    HRESULT put_Visible(VARIANT_BOOL v) override { return Put(&ChartAxis::visible, v); }
    HRESULT get_Min(double* v) override { return Get(&ChartAxis::min, v); }
    HRESULT put_Min(double v) override { return Put(&ChartAxis::min, v, Finite(v)); }
    HRESULT get_Span(double* v) override { return Get(&ChartAxis::span, v); }
    HRESULT put_Span(double v) override { return Put(&ChartAxis::span, v, Finite(v) && v > 0); }
    HRESULT get_Max(double* v) override {
        HRESULT hr = Get(&ChartAxis::min, v);
        if (SUCCEEDED(hr))
            *v += m_element->span;
        return hr;
    }
    HRESULT put_LabelMode(long v) override { return Put(&ChartAxis::labelMode, v); }
    HRESULT put_LabelFormat(BSTR v) override { return Put(&ChartAxis::labelFormat, v); }
    HRESULT put_AxisColor(OLE_COLOR v) override { return Put(&ChartAxis::axisColor, v, ValidColor(v)); }
    HRESULT put_LabelColor(OLE_COLOR v) override { return Put(&ChartAxis::labelColor, v, ValidColor(v)); }
    HRESULT put_GridLinesVisible(VARIANT_BOOL v) override { return Put(&ChartAxis::gridLines, v); }
};

class CChannelObject final : public CElementObject<CChannelObject, IChartChannel, ChartChannel> {
public:
    using CElementObject::CElementObject;
    void* QueryInterfaceExtra(REFIID riid) {
        if (riid == IID_IChartChannelPoints)
            return static_cast<IChartChannelPoints*>(this);
        return CElementObject::QueryInterfaceExtra(riid);
    }

    HRESULT AddPoint(double y, long* index) override {
        if (m_element->removed)
            return E_UNEXPECTED;
        if (!Finite(y))
            return E_INVALIDARG;
        long i = m_core->model.AddPoint(*m_element, ChartNow(), y);
        if (index)
            *index = i;
        m_core->Changed();
        return S_OK;
    }
    HRESULT get_Name(BSTR* v) override { return Get(&ChartChannel::name, v); }
    HRESULT put_Name(BSTR v) override { return Put(&ChartChannel::name, v); }
    HRESULT put_Title(BSTR v) override { return Put(&ChartChannel::title, v); }
    HRESULT get_Color(OLE_COLOR* v) override { return Get(&ChartChannel::color, v); }
    HRESULT get_Visible(VARIANT_BOOL* v) override { return Get(&ChartChannel::visible, v); }
    HRESULT put_Visible(VARIANT_BOOL v) override { return Put(&ChartChannel::visible, v); }
    HRESULT get_YAxisName(BSTR* v) override { return Get(&ChartChannel::yAxisName, v); }
    HRESULT put_YAxisName(BSTR v) override { return Put(&ChartChannel::yAxisName, v); }
    HRESULT get_PointX(long index, double* v) override { return Point(&ChartChannel::xs, index, v); }
    HRESULT get_PointY(long index, double* v) override { return Point(&ChartChannel::ys, index, v); }
    HRESULT put_LineStyle(long v) override { return Put(&ChartChannel::lineStyle, v, v >= 0 && v <= 2); }
    HRESULT put_LineWidth(long v) override { return Put(&ChartChannel::lineWidth, v, v >= 1 && v <= 10); }
    HRESULT put_LineVisible(VARIANT_BOOL v) override { return Put(&ChartChannel::lineVisible, v); }
    HRESULT put_MarkersVisible(VARIANT_BOOL v) override { return Put(&ChartChannel::markersVisible, v); }

private:
    HRESULT Point(std::vector<double> ChartChannel::*values, long index, double* v) const {
        if (!v)
            return E_POINTER;
        if (m_element->removed)
            return E_UNEXPECTED;
        const auto& all = m_element.get()->*values;
        if (index < 0 || size_t(index) >= all.size())
            return DISP_E_BADINDEX;
        *v = all[size_t(index)];
        return S_OK;
    }
};

class CAnnotationObject final : public CElementObject<CAnnotationObject, IChartAnnotation, ChartAnnotation> {
public:
    using CElementObject::CElementObject;
    HRESULT get_ChannelName(BSTR* v) override { return Get(&ChartAnnotation::channelName, v); }
    HRESULT put_ChannelName(BSTR v) override { return Put(&ChartAnnotation::channelName, v); }
    HRESULT get_Text(BSTR* v) override { return Get(&ChartAnnotation::text, v); }
    HRESULT put_Text(BSTR v) override { return Put(&ChartAnnotation::text, v); }
    HRESULT get_Font(IFont** font) override {
        if (!font)
            return E_POINTER;
        *font = nullptr;
        if (m_element->removed)
            return E_UNEXPECTED;
        *font = &m_element->Font();
        (*font)->AddRef();
        return S_OK;
    }
    HRESULT put_Color(OLE_COLOR v) override { return Put(&ChartAnnotation::color, v, ValidColor(v)); }
    HRESULT get_X(double* v) override { return Get(&ChartAnnotation::x, v); }
    HRESULT put_X(double v) override { return Put(&ChartAnnotation::x, v, Finite(v)); }
    HRESULT get_ReferenceX(double* v) override { return Get(&ChartAnnotation::referenceX, v); }
    HRESULT put_ReferenceX(double v) override { return Put(&ChartAnnotation::referenceX, v, Finite(v)); }
    HRESULT put_Y(double v) override { return Put(&ChartAnnotation::y, v, Finite(v)); }
    HRESULT put_Visible(VARIANT_BOOL v) override { return Put(&ChartAnnotation::visible, v); }
    HRESULT put_PositionMode(long v) override {
        return Put(&ChartAnnotation::positionMode, v, v == 0 || v == 1);
    }
    HRESULT put_Alignment(long v) override { return Put(&ChartAnnotation::alignment, v, v >= 0 && v <= 2); }
};

class CPlotAreaObject final : public CElementObject<CPlotAreaObject, IChartPlotArea, ChartPlotArea> {
public:
    using CElementObject::CElementObject;
    HRESULT get_Width(long* v) override { return Size(v, true); }
    HRESULT get_Height(long* v) override { return Size(v, false); }
    HRESULT put_FrameStyle(long v) override { return Put(&ChartPlotArea::frameStyle, v, v >= 0 && v <= 2); }
    HRESULT put_BackColor(long v) override {
        return Put(&ChartPlotArea::backColor, v, v == -1 || ValidColor(OLE_COLOR(v)));
    }
    HRESULT put_ClipChannels(VARIANT_BOOL v) override { return Put(&ChartPlotArea::clipChannels, v); }
    HRESULT put_FrameVisible(VARIANT_BOOL v) override { return Put(&ChartPlotArea::frameVisible, v); }

private:
    HRESULT Size(long* v, bool width) const {
        if (!v)
            return E_POINTER;
        RECT plot = LayoutChart(m_core->model, m_core->Client()).plot;
        *v = width ? plot.right - plot.left : plot.bottom - plot.top;
        return S_OK;
    }
};

// The legend and the title bar: only their visibility, a flag of the model.
struct ChartPanel {
    bool CChartModel::*flag;
    bool removed = false;
};

template <class Interface>
class CPanelObject final : public CElementObject<CPanelObject<Interface>, Interface, ChartPanel> {
    using Base = CElementObject<CPanelObject<Interface>, Interface, ChartPanel>;

public:
    using Base::Base;
    HRESULT put_Visible(VARIANT_BOOL v) override {
        this->m_core->model.*(this->m_element->flag) = v != VARIANT_FALSE;
        this->m_core->Changed();
        return S_OK;
    }
};

template <class Object, class Interface, class Element>
HRESULT HandOut(const std::shared_ptr<CChartCore>& core, std::shared_ptr<Element> element, Interface** out) {
    CComPtr<Object> object = MakeComObject<Object>(core, std::move(element));
    *out = object.Detach();
    return S_OK;
}

template <class Object, class Interface, class Element>
HRESULT ByIndex(const std::shared_ptr<CChartCore>& core, const std::vector<std::shared_ptr<Element>>& items,
                long index, Interface** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (index < 0 || size_t(index) >= items.size())
        return DISP_E_BADINDEX;
    return HandOut<Object>(core, items[size_t(index)], out);
}

HRESULT IndexOut(long index, long* out) {
    if (!out)
        return E_POINTER;
    *out = index;
    return S_OK;
}

class CChartControl final : public CComObjectBase<CChartControl, IChartControl, IInPlaceControl> {
public:
    CChartControl() : m_core(std::make_shared<CChartCore>()) {}
    void FinalRelease() { m_core->window.Destroy(); }

    void* QueryInterfaceExtra(REFIID riid) {
        if (riid == IID_IChartSettings || riid == IID_IDispatch)
            return static_cast<IChartControl*>(this);
        return nullptr;
    }

    // IChartSettings
    HRESULT put_FrameVisible(VARIANT_BOOL v) override {
        Model().frameVisible = v != VARIANT_FALSE;
        return Changed();
    }
    HRESULT put_BackColor(OLE_COLOR v) override {
        if (!ValidColor(v))
            return E_INVALIDARG;
        Model().backColor = v;
        return Changed();
    }
    HRESULT ClearAllData() override {
        Model().ClearAllData();
        return Changed();
    }
    HRESULT Repaint() override {
        if (HWND hwnd = m_core->window.Handle()) {
            InvalidateRect(hwnd, nullptr, FALSE);
            UpdateWindow(hwnd);
        }
        return S_OK;
    }

    // IChartControl
    HRESULT get_XAxis(long index, IChartAxis** axis) override {
        return Single<CAxisObject>(index, Model().xAxis, axis);
    }
    HRESULT get_PlotArea(long index, IChartPlotArea** area) override {
        return Single<CPlotAreaObject>(index, std::shared_ptr<ChartPlotArea>(m_core, &Model().plotArea),
                                       area);
    }
    HRESULT get_Legend(long index, IChartLegend** legend) override {
        return Single<CPanelObject<IChartLegend>>(index, Panel(&CChartModel::legendVisible), legend);
    }
    HRESULT get_TitleBar(long index, IChartTitleBar** bar) override {
        return Single<CPanelObject<IChartTitleBar>>(index, Panel(&CChartModel::titleBarVisible), bar);
    }

    HRESULT AddChannel(long* index) override { return Added(Model().AddChannel(), index); }
    HRESULT get_Channel(long index, IChartChannel** channel) override {
        return ByIndex<CChannelObject>(m_core, Model().channels, index, channel);
    }
    HRESULT get_ChannelByName(BSTR name, IChartChannel** channel) override {
        return ByName<CChannelObject>(Model().channels, Model().IndexOfChannel(com::BstrView(name)), channel);
    }
    HRESULT IndexOfChannel(BSTR name, long* index) override {
        return IndexOut(Model().IndexOfChannel(com::BstrView(name)), index);
    }
    HRESULT RemoveChannel(long index) override { return Removed(Model().RemoveChannel(index)); }

    HRESULT AddYAxis(long* index) override { return Added(Model().AddYAxis(), index); }
    HRESULT get_YAxis(long index, IChartAxis** axis) override {
        return ByIndex<CAxisObject>(m_core, Model().yAxes, index, axis);
    }
    HRESULT get_YAxisByName(BSTR name, IChartAxis** axis) override {
        return ByName<CAxisObject>(Model().yAxes, Model().IndexOfYAxis(com::BstrView(name)), axis);
    }
    HRESULT IndexOfYAxis(BSTR name, long* index) override {
        return IndexOut(Model().IndexOfYAxis(com::BstrView(name)), index);
    }
    HRESULT RemoveYAxis(long index) override { return Removed(Model().RemoveYAxis(index)); }

    HRESULT AddAnnotation(long* index) override { return Added(Model().AddAnnotation(), index); }
    HRESULT get_AnnotationCount(long* count) override {
        return IndexOut(long(Model().annotations.size()), count);
    }
    HRESULT get_Annotation(long index, IChartAnnotation** annotation) override {
        return ByIndex<CAnnotationObject>(m_core, Model().annotations, index, annotation);
    }
    HRESULT RemoveAnnotation(long index) override { return Removed(Model().RemoveAnnotation(index)); }

    // IInPlaceControl
    HRESULT CreateControlWindow(HWND parent, const RECT* rect, HWND* window) override {
        static std::once_flag registered;
        std::call_once(registered, [] {
            RegisterControlClass(kChartWindowClass, ModelProc<CChartWindow>, CS_HREDRAW | CS_VREDRAW,
                                 IDC_ARROW);
        });
        return m_core->window.Create(parent, rect, kChartWindowClass, 0, m_core.get(), window);
    }
    HRESULT GetControlWindow(HWND* window) override { return m_core->window.Get(window); }
    HRESULT MoveControlWindow(const RECT* rect) override { return m_core->window.Move(rect); }
    HRESULT DestroyControlWindow() override { return m_core->window.Destroy(); }
    HRESULT GetExtent(SIZE* size) override { return size ? Out(kDefaultExtent, size) : E_POINTER; }
    // The chart paints its own background colour, whatever its container's.
    HRESULT SetAmbientBackColor(OLE_COLOR) override { return S_OK; }

private:
    CChartModel& Model() { return m_core->model; }
    HRESULT Changed() {
        m_core->Changed();
        return S_OK;
    }
    HRESULT Added(long index, long* out) {
        if (out)
            *out = index;
        return Changed();
    }
    HRESULT Removed(bool done) { return done ? Changed() : DISP_E_BADINDEX; }
    std::shared_ptr<ChartPanel> Panel(bool CChartModel::*flag) {
        return std::make_shared<ChartPanel>(ChartPanel{flag});
    }

    template <class Object, class Interface, class Element>
    HRESULT Single(long index, std::shared_ptr<Element> element, Interface** out) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        return HandOut<Object>(m_core, std::move(element), out);
    }
    template <class Object, class Interface, class Element>
    HRESULT ByName(const std::vector<std::shared_ptr<Element>>& items, long index, Interface** out) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return index < 0 ? E_INVALIDARG : HandOut<Object>(m_core, items[size_t(index)], out);
    }

    std::shared_ptr<CChartCore> m_core;
};

struct Registration {
    Registration() {
        com::RegisterBuiltinClass(CLSID_ChartControl, kChartProgId, com::CreateComInstance<CChartControl>);
    }
};
const Registration g_registration;

} // namespace
} // namespace ui
