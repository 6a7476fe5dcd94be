// The registered DTM's layouts handed to the framework's test control, hosted beside the frame, for
// the tests that build the DTM's own views.
#pragma once

#include "frame/tests/EndToEnd.h"
#include "userinterface/testsupport/hostedcontrol.h"

#include "platform/base/Text.h"

#include <pugixml.hpp>

#include <memory>
#include <set>
#include <string>

namespace endtoend {

struct Tree {
    const wchar_t* progId;
    LONG mode;
};

inline pugi::xml_document Document(const std::wstring& text) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text::ToUtf8(text).c_str())) << text::ToUtf8(text);
    return document;
}

class DtmViewTest : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        m_hosted = std::make_unique<uitest::CHostedControl>();
    }
    void TearDown() override {
        m_hosted.reset();
        EndToEnd::TearDown();
    }

    CUIController& Controller() { return m_hosted->control->GetController(); }

    // The tree's layout handed to the controller; the ids of the views its entries name.
    std::set<ULONG> LoadTree(IParameterAccess* access, const Tree& tree) {
        const CComBSTR progId(tree.progId);
        const std::wstring layout =
            Text([&](BSTR* out) { return access->GetLayoutDescription(progId, tree.mode, out); });
        EXPECT_NO_THROW(Controller().SetLayoutDescription(layout));
        std::set<ULONG> viewIds;
        const pugi::xml_document document = Document(layout);
        for (const pugi::xpath_node& entry : document.select_nodes("//Entry[@assignedApplicationViewId]"))
            viewIds.insert(entry.node().attribute("assignedApplicationViewId").as_uint());
        EXPECT_FALSE(viewIds.empty());
        return viewIds;
    }

    std::unique_ptr<uitest::CHostedControl> m_hosted;
};

} // namespace endtoend
