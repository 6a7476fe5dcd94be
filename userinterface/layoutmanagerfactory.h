// The layout managers a layout description names for its views, and the factory of them by name.
#pragma once

#include "userinterface/applicationviewbase.h"

#include "platform/ui/Controls.h"

#include <string>
#include <vector>

// What every manager keeps: its items in the order they came (not owned) and its view.
class CLayoutManagerBase : public ILayoutManager {
public:
    void AddItem(ILayoutItem* item) override {
        if (item)
            m_items.push_back(item);
    }
    void SetView(IApplicationViewLayout* view) override { m_view = view; }

protected:
    std::vector<ILayoutItem*> m_items;
    IApplicationViewLayout* m_view = nullptr;
};

// One column; consecutive items of one non-zero group share a row.
class CSingleColumnLayout : public CLayoutManagerBase {
public:
    void DoLayout() override;
};

// Column 0 on the left, every other column on the right, optionally a line between them. An item
// that starts a new row starts below both columns.
class CDoubleColumnLayout : public CLayoutManagerBase {
public:
    void DoLayout() override;
    virtual void SetVerticalDivider(bool divider) { m_verticalDivider = divider; }
    virtual bool GetVerticalDivider() { return m_verticalDivider; }

private:
    int GetFirstColumnWidth();
    void CreateDivider(const RECT& rect);

    // A child of the view window, which destroys it.
    CWindow m_divider;
    bool m_verticalDivider = false;
};

// Keeps the positions the description gave; the extent never shrinks.
class CDummyLayout : public CLayoutManagerBase {
public:
    void DoLayout() override;

private:
    SIZE m_extent{0, 0};
};

class CLayoutManagerFactory {
public:
    virtual ~CLayoutManagerFactory() = default;
    static CLayoutManagerFactory& GetInstance();
    // Null for a name other than "SingleColumnLayout", "DoubleColumnLayout" or "DummyLayout" as
    // written; the divider flag is for the double column. The caller hands the result to the view.
    ILayoutManager* CreateLayoutManager(const std::wstring& name, IApplicationViewLayout* view,
                                        bool verticalDivider);
};
