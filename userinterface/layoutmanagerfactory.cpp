#include "userinterface/layoutmanagerfactory.h"

#include <algorithm>

namespace {

constexpr int kLeftMargin = 22;
constexpr int kTop = 20;
constexpr int kRowGap = 8;
constexpr int kItemGap = 22;
// From the right edge of the widest left-column item to the right column, and to the divider.
constexpr int kColumnGap = 88;
constexpr int kDividerGap = 44;

void Grow(SIZE& extent, int right, int bottom) {
    extent.cx = std::max<int>(extent.cx, right);
    extent.cy = std::max<int>(extent.cy, bottom);
}

} // namespace

void CSingleColumnLayout::DoLayout() {
    SIZE extent{kLeftMargin, kRowGap};
    POINT previousPosition{0, 0};
    SIZE previousSize{0, kTop - kRowGap};
    int lastGroup = 0;
    bool inGroup = false;
    int x = kLeftMargin;
    int y = 0;
    for (ILayoutItem* item : m_items) {
        bool placedInRow = false;
        const int group = item->GetGroupType();
        if (group != 0 && group != lastGroup)
            inGroup = false;
        if (group != 0 && inGroup) {
            x = previousPosition.x + previousSize.cx + kItemGap;
            placedInRow = true;
        } else {
            x = kLeftMargin;
            y = previousPosition.y + previousSize.cy + kRowGap;
            inGroup = group != 0;
            if (group != 0)
                lastGroup = group;
        }
        const SIZE size = item->GetSize();
        Grow(extent, x + size.cx, y + size.cy);
        item->MoveTo(x, y);
        const int rowHeight = previousSize.cy;
        previousPosition = item->GetPosition();
        previousSize = item->GetSize();
        if (placedInRow)
            previousSize.cy = std::max<int>(rowHeight, previousSize.cy);
    }
    if (m_view)
        m_view->SetScrollSize(extent);
}

int CDoubleColumnLayout::GetFirstColumnWidth() {
    int width = 0;
    for (ILayoutItem* item : m_items)
        if (item->GetColumn() == 0)
            width = std::max<int>(width, item->GetSize().cx);
    return width;
}

void CDoubleColumnLayout::DoLayout() {
    const int firstWidth = GetFirstColumnWidth();
    POINT left{kLeftMargin, kTop};
    POINT right{kLeftMargin + firstWidth + kColumnGap, kTop};
    SIZE extent{kLeftMargin, kRowGap};
    for (ILayoutItem* item : m_items) {
        if (item->IsNewRow())
            left.y = right.y = std::max(left.y, right.y);
        const SIZE size = item->GetSize();
        POINT& column = item->GetColumn() == 0 ? left : right;
        item->MoveTo(column.x, column.y);
        column.y += size.cy + kRowGap;
        Grow(extent, right.x + size.cx, std::max(left.y, right.y));
    }
    if (m_verticalDivider) {
        const int x = kLeftMargin + firstWidth + kDividerGap;
        CreateDivider(RECT{x, kTop, x + 1, std::max(left.y, right.y)});
    }
    if (m_view)
        m_view->SetScrollSize(extent);
}

void CDoubleColumnLayout::CreateDivider(const RECT& rect) {
    auto* view = dynamic_cast<IApplicationView*>(m_view);
    HWND parent = view ? view->GetWindow() : nullptr;
    if (!::IsWindow(parent))
        return;
    if (m_divider.IsWindow()) {
        m_divider.MoveWindow(&rect, TRUE);
        return;
    }
    m_divider.Attach(::CreateWindowExW(
        0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SS_ETCHEDVERT, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, nullptr));
}

void CDummyLayout::DoLayout() {
    for (ILayoutItem* item : m_items) {
        const POINT position = item->GetPosition();
        const SIZE size = item->GetSize();
        Grow(m_extent, position.x + size.cx, position.y + size.cy);
    }
    if (m_view)
        m_view->SetScrollSize(m_extent);
}

CLayoutManagerFactory& CLayoutManagerFactory::GetInstance() {
    static CLayoutManagerFactory factory;
    return factory;
}

ILayoutManager* CLayoutManagerFactory::CreateLayoutManager(const std::wstring& name,
                                                           IApplicationViewLayout* view,
                                                           bool verticalDivider) {
    ILayoutManager* manager = nullptr;
    if (name == L"SingleColumnLayout") {
        manager = new CSingleColumnLayout;
    } else if (name == L"DummyLayout") {
        manager = new CDummyLayout;
    } else if (name == L"DoubleColumnLayout") {
        auto* doubleColumn = new CDoubleColumnLayout;
        doubleColumn->SetVerticalDivider(verticalDivider);
        manager = doubleColumn;
    }
    if (manager)
        manager->SetView(view);
    return manager;
}
