#include "DTMSpecific/MenuInitializer.h"
#include "DTMSpecific/tests/MenuDoubles.h"
#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct Entry {
    enum Kind { Parameter, Method, Caption } kind;
    LONG id;
    std::wstring text;
    bool readOnly;
    int column;
};

class CRecordedMenu : public CNullMenuItem {
public:
    void SetVisible(bool v) override { visible = v; }

    LONG id = 0;
    std::wstring name, label;
    bool visible = true;
    LONG helpContextId = 0;
    bool doubleColumn = false;
    CRecordedMenu* parent = nullptr;
    std::vector<std::unique_ptr<CRecordedMenu>> children;
    std::vector<Entry> entries;
};

// Keeps the trees as declared; throws at the call given by failAt (counted from 1).
class CRecordingMenuBuilder : public CNullMenuBuilder {
public:
    void AddMenuTree(const std::wstring& progId, bool hideNavigation) override {
        Call();
        EXPECT_FALSE(hideNavigation);
        trees.emplace_back(progId, std::make_unique<CRecordedMenu>());
        m_current = trees.back().second.get();
    }
    void AddParameter(LONG id, bool visible, bool readOnly, bool autoSize, LONG helpContextId) override {
        Call();
        EXPECT_TRUE(visible);
        EXPECT_FALSE(autoSize);
        EXPECT_EQ(helpContextId, -1);
        Add({Entry::Parameter, id, std::wstring(), readOnly, 0});
    }
    void AddMethod(const std::wstring& name, bool visible) override {
        Call();
        EXPECT_TRUE(visible);
        Add({Entry::Method, 0, name, false, 0});
    }
    void AddCaption(const std::wstring& label, bool visible) override {
        Call();
        EXPECT_TRUE(visible);
        Add({Entry::Caption, 0, label, false, 0});
    }
    void BeginMenu(LONG id, const std::wstring& name, const std::wstring& label, bool visible,
                   LONG helpContextId) override {
        Call();
        auto menu = std::make_unique<CRecordedMenu>();
        menu->id = id;
        menu->name = name;
        menu->label = label;
        menu->visible = visible;
        menu->helpContextId = helpContextId;
        menu->parent = m_current;
        byId[id] = menu.get();
        order.push_back(id);
        m_current->children.push_back(std::move(menu));
        m_current = m_current->children.back().get();
    }
    IMenuItem* EndMenu() override {
        Call();
        m_current = m_current->parent;
        return m_current;
    }
    IMenuItem* FindMenu(LONG id) override {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    }
    void NewColumn() override {
        Call();
        m_current->doubleColumn = true;
        m_column = 1;
    }

    CRecordedMenu& Menu(LONG id) { return *byId.at(id); }

    std::vector<std::pair<std::wstring, std::unique_ptr<CRecordedMenu>>> trees;
    std::map<LONG, CRecordedMenu*> byId;
    std::vector<LONG> order;
    int calls = 0;
    int failAt = 0;

private:
    void Call() {
        if (++calls == failAt)
            throw std::runtime_error("builder failed");
    }
    void Add(Entry entry) {
        if (m_current->entries.empty())
            m_column = 0;
        entry.column = m_column;
        m_current->entries.push_back(entry);
    }

    CRecordedMenu* m_current = nullptr;
    int m_column = 0;
};

class MenuTrees : public ::testing::Test {
protected:
    MenuTrees() { CMenuInitializer(&builder).Initialize(); }

    // The parameter entries (id, read-only) of a menu, in order.
    std::vector<std::pair<LONG, bool>> Parameters(LONG menu, int column = -1) {
        std::vector<std::pair<LONG, bool>> found;
        for (const Entry& e : builder.Menu(menu).entries)
            if (e.kind == Entry::Parameter && (column < 0 || e.column == column))
                found.emplace_back(e.id, e.readOnly);
        return found;
    }

    CRecordingLogger log;
    CRecordingMenuBuilder builder;
};

TEST_F(MenuTrees, TwoTreesDeclaredDepthFirst) {
    ASSERT_EQ(builder.trees.size(), 2u);
    EXPECT_EQ(builder.trees[0].first, L"Sorrelin.KorvanePyrel1Ctrl");
    EXPECT_EQ(builder.trees[1].first, L"Calderis.KorvanePyrel1Ctrl");
    EXPECT_EQ(builder.order, (std::vector<LONG>{1005000, 1005012, 1005010, 1005003, 1005013, 1005008, 1005009,
                                                1005014, 1005015, 1005006, 1005007, 1005005, 1005011, 1005016,
                                                1005017, 1005018, 1010001, 1010019}));
    ASSERT_EQ(builder.trees[1].second->children.size(), 1u);
    EXPECT_EQ(builder.trees[1].second->children[0]->id, 1010001);
    EXPECT_EQ(builder.Menu(1005010).children.size(), 9u);
    EXPECT_EQ(builder.Menu(1005003).parent, &builder.Menu(1005010));

    for (const auto& [id, menu] : builder.byId) {
        SCOPED_TRACE(id);
        const std::wstring word = menu->name.substr(menu->name.find(L": ") + 2);
        EXPECT_EQ(menu->name, (id < 1010000 ? L"Online menu: " : L"Offline menu: ") + word);
        EXPECT_EQ(menu->label, L"{" + word + L"_Label}");
        EXPECT_TRUE(menu->visible);
        EXPECT_EQ(menu->helpContextId, -1);
        ASSERT_FALSE(menu->entries.empty());
        EXPECT_EQ(menu->entries[0].kind, Entry::Caption);
        EXPECT_EQ(menu->entries[0].text, menu->label);
    }
    EXPECT_EQ(builder.Menu(1005003).name, L"Online menu: basic_setup");
    EXPECT_EQ(builder.Menu(1005015).name, L"Online menu: diaplay_page");
    EXPECT_EQ(builder.FindMenu(1005015), &builder.Menu(1005015));
    for (LONG unlisted : {1005001, 1005002, 1005004})
        EXPECT_EQ(builder.FindMenu(unlisted), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(MenuTrees, ViewsHoldTheirEntriesInOrder) {
    EXPECT_TRUE(builder.Menu(1005003).doubleColumn);
    EXPECT_EQ(Parameters(1005003, 1), (std::vector<std::pair<LONG, bool>>{{50, false}}));
    EXPECT_EQ(Parameters(1005003, 0),
              (std::vector<std::pair<LONG, bool>>{
                  {2, false}, {119, false}, {118, false}, {6, true}, {9, false}, {117, false}}));
    for (LONG single : {1005012, 1005005, 1005016, 1005018, 1010019})
        EXPECT_FALSE(builder.Menu(single).doubleColumn) << single;
    EXPECT_EQ(Parameters(1005005).size(), 33u);
    EXPECT_EQ(Parameters(1010019).size(), 28u);
    EXPECT_EQ(Parameters(1010019).back(), (std::pair<LONG, bool>{1, true}));

    int withSoftwareProtection = 0;
    for (const auto& [id, menu] : builder.byId)
        for (const Entry& e : menu->entries)
            withSoftwareProtection += e.kind == Entry::Parameter && e.id == 50;
    EXPECT_EQ(withSoftwareProtection, 8);

    auto readOnly = [&](LONG menu, LONG parameter) {
        for (const auto& [id, flag] : Parameters(menu))
            if (id == parameter)
                return flag;
        throw std::runtime_error("not in the menu");
    };
    EXPECT_FALSE(readOnly(1005003, 117));
    EXPECT_FALSE(readOnly(1005008, 117));
    EXPECT_TRUE(readOnly(1005015, 117));
    EXPECT_TRUE(readOnly(1005005, 117));

    // Method buttons after an empty caption in the second column.
    const auto& signal = builder.Menu(1005008).entries;
    std::vector<std::wstring> tail;
    for (auto it = signal.end() - 4; it != signal.end(); ++it)
        tail.push_back(it->text);
    EXPECT_EQ(tail, (std::vector<std::wstring>{L"", L"applied_zero_method", L"applied_span_method",
                                               L"set_lrv_actual_method"}));
    EXPECT_EQ(signal.back().column, 1);
    const auto& calibration = builder.Menu(1005006).entries;
    EXPECT_EQ(std::count_if(calibration.begin(), calibration.end(),
                            [](const Entry& e) { return e.kind == Entry::Method; }),
              7);
}

TEST(MenuTreeFailure, KeepsWhatWasDeclaredAndLogsOnce) {
    CRecordingLogger log;
    CRecordingMenuBuilder builder;
    builder.failAt = 40;
    EXPECT_NO_THROW(CMenuInitializer(&builder).Initialize());
    EXPECT_EQ(builder.calls, 40);
    EXPECT_EQ(builder.trees.size(), 1u);
    std::vector<LogEntry> errors;
    for (const auto& e : log.Entries())
        if (e.level == LOG_LEVEL_ERROR)
            errors.push_back(e);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].category, L"");
    EXPECT_EQ(
        errors[0].location.rfind(L"CMenuInitializer::Initialize (.\\DTMSpecific\\MenuInitializer:562)", 0),
        0u);
    EXPECT_EQ(errors[0].details, L"builder failed");

    CRecordingLogger none;
    EXPECT_NO_THROW(CMenuInitializer(nullptr).Initialize());
    EXPECT_EQ(none.Entries().size(), 1u);
}

} // namespace
