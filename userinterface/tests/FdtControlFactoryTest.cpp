#include "userinterface/fdtcontrolfactory.h"
#include "userinterface/globalutilities.h"
#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/FdtTestControls.h"

#include "common/XMLComHelpers.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using uitest::CFdtTestControl;
using uitest::CFdtTestView;

class FdtControlFactory : public ::testing::Test {
protected:
    // The children of the first GenericView of the layout, elements and others.
    std::vector<CComPtr<IXMLDOMNode>> Nodes(const std::wstring& view,
                                            const std::wstring& applicationArea = L"") {
        document = CGlobalUtilities::LoadXmlDocument(
            L"<UILayoutDescription><ApplicationArea " + applicationArea + L"><GenericView>" + view +
            L"</GenericView></ApplicationArea></UILayoutDescription>");
        EXPECT_TRUE(document);
        std::vector<CComPtr<IXMLDOMNode>> nodes;
        if (!document)
            return nodes;
        auto parent = xmlcom::SelectSingleNode(document, L"//GenericView");
        CComPtr<IXMLDOMNode> child;
        parent->get_firstChild(&child);
        while (child) {
            nodes.push_back(child);
            CComPtr<IXMLDOMNode> next;
            child->get_nextSibling(&next);
            child = next;
        }
        return nodes;
    }
    CComPtr<IXMLDOMNode> Element(const std::wstring& element) { return Nodes(element).at(0); }

    std::unique_ptr<CFdtTestControl> Build(IXMLDOMNode* element) {
        auto built = factory.CreateControl(element, &view, &controller);
        return std::unique_ptr<CFdtTestControl>(dynamic_cast<CFdtTestControl*>(built.release()));
    }

    CFdtControlFactory& factory = CFdtControlFactory::GetInstance();
    uitest::CFdtTestControlFactory& custom = uitest::InstallFdtTestControlFactory();
    CComPtr<IXMLDOMDocument2> document;
    uitest::CRecordingController controller;
    CFdtTestView view;
};

TEST_F(FdtControlFactory, AutomaticIdsCountOnInBuildOrderAndAGivenIdLeavesTheCounter) {
    const auto nodes = Nodes(L"<A/><B controlId='0'/><C controlId='7'/><D/>");
    const int first = factory.NextControlId();
    EXPECT_GE(first, CFdtControlFactory::kFirstControlId);
    std::vector<int> ids;
    for (const auto& node : nodes)
        ids.push_back(Build(node)->GetControlId());
    EXPECT_EQ((std::vector<int>{first + 1, first + 2, 7, first + 3}), ids);
}

TEST_F(FdtControlFactory, UnknownNamesOfAnyLetterCaseGoToTheCustomFactory) {
    const auto nodes = Nodes(L"<fdttextcontrol tag='a'/><!-- note --><FDTBUTTONCONTROL/>text");
    std::vector<std::wstring> built;
    for (const auto& node : nodes)
        if (auto control = factory.CreateControl(node, &view, &controller))
            built.push_back(control->GetTag());
    EXPECT_EQ((std::vector<std::wstring>{L"fdttextcontrol", L"FDTBUTTONCONTROL"}), custom.names);
    EXPECT_EQ(2u, built.size());
    EXPECT_EQ(L"a", built[0]);
    EXPECT_EQ(nullptr, factory.CreateControl(nullptr, &view, &controller));
}

TEST_F(FdtControlFactory, ANullCustomFactoryKeepsTheOneInstalled) {
    factory.SetCustomControlFactory(nullptr);
    EXPECT_NE(nullptr, factory.CreateControl(Element(L"<X/>"), &view, &controller));
    EXPECT_EQ(1u, custom.names.size());
}

TEST_F(FdtControlFactory, FlagsAreTrueOnlyForOne) {
    EXPECT_TRUE(CFdtControlFactory::ReadEnabled(Element(L"<X/>")));
    EXPECT_TRUE(CFdtControlFactory::ReadEnabled(Element(L"<X enabled='1'/>")));
    EXPECT_FALSE(CFdtControlFactory::ReadEnabled(Element(L"<X enabled='true'/>")));
    EXPECT_FALSE(CFdtControlFactory::ReadAutoSize(Element(L"<X autoSize='true'/>")));
    EXPECT_TRUE(CFdtControlFactory::ReadNewRow(Element(L"<X><Location newRow='no'/></X>")));
    EXPECT_FALSE(CFdtControlFactory::ReadNewRow(Element(L"<X><Location newRow='0'/></X>")));

    auto disabled = Build(Element(L"<X enabled='true'/>"));
    EXPECT_TRUE(disabled->IsReadOnly());
    EXPECT_FALSE(::IsWindowEnabled(disabled->edit));
}

TEST_F(FdtControlFactory, IconTooltipsAreTheApplicationAreasChoice) {
    EXPECT_TRUE(CFdtControlFactory::ReadEnableIconTooltip(Nodes(L"<X/>", L"enableIconTooltip='1'").at(0)));
    EXPECT_FALSE(
        CFdtControlFactory::ReadEnableIconTooltip(Nodes(L"<X/>", L"enableIconTooltip='true'").at(0)));
    EXPECT_FALSE(CFdtControlFactory::ReadEnableIconTooltip(Element(L"<X/>")));
}

TEST_F(FdtControlFactory, NumbersOfTheElement) {
    auto element = Element(L"<X groupType='-2' stringLength='12' actionId='-1' resourceId='12abc' width='30' "
                           L"height='x'><OverwriteSize controlWidth='0' controlHeight='45'/>"
                           L"<OverwriteLabelLines labelLines='3'/><Location x='5' y='-1' column='2'/></X>");
    EXPECT_EQ(-2, CFdtControlFactory::ReadGroupType(element));
    EXPECT_EQ(12, CFdtControlFactory::ReadStringLength(element));
    EXPECT_EQ(0xFFFFFFFFu, CFdtControlFactory::ReadActionId(element));
    EXPECT_EQ(12u, CFdtControlFactory::ReadResourceId(element));
    EXPECT_EQ(30, CFdtControlFactory::ReadImageSize(element).cx);
    EXPECT_EQ(0, CFdtControlFactory::ReadImageSize(element).cy);
    EXPECT_EQ(0, CFdtControlFactory::ReadControlWidth(element));
    EXPECT_EQ(45, CFdtControlFactory::ReadControlHeight(element));
    EXPECT_EQ(3, CFdtControlFactory::ReadLabelLines(element));
    EXPECT_EQ(2, CFdtControlFactory::ReadColumn(element));
    EXPECT_EQ(5, CFdtControlFactory::ReadLocation(element).x);

    auto empty = Element(L"<X/>");
    EXPECT_EQ(0, CFdtControlFactory::ReadGroupType(empty));
    EXPECT_EQ(-1, CFdtControlFactory::ReadStringLength(empty));
    EXPECT_EQ(-1, CFdtControlFactory::ReadControlWidth(empty));
    EXPECT_EQ(1, CFdtControlFactory::ReadLabelLines(empty));
    EXPECT_EQ(0xFFFFFFFFu, CFdtControlFactory::ReadActionId(empty));
}

TEST_F(FdtControlFactory, AColumnThatIsNoNumberGivesOneAndOtherSignedValuesRaise) {
    for (const wchar_t* column : {L"x", L"", L"99999999999"})
        EXPECT_EQ(1, CFdtControlFactory::ReadColumn(
                         Element(L"<X><Location column='" + std::wstring(column) + L"'/></X>")));
    EXPECT_THROW(CFdtControlFactory::ReadGroupType(Element(L"<X groupType='x'/>")), std::runtime_error);
    EXPECT_THROW(CFdtControlFactory::ReadLabelLines(Element(L"<X><OverwriteLabelLines labelLines=''/></X>")),
                 std::invalid_argument);
    EXPECT_THROW(CFdtControlFactory::ReadStringLength(Element(L"<X stringLength='3 chars'/>")),
                 std::runtime_error);
}

TEST_F(FdtControlFactory, LocationZeroLeavesTheControlWhereItWasCreated) {
    struct Case {
        const wchar_t* location;
        POINT expected;
    };
    const Case cases[] = {
        {L"", {0, 0}},
        {L"<Location x='0' y='0'/>", {0, 0}},
        {L"<Location x='0' y='10'/>", {0, 10}},
        {L"<Location x='22' y='48'/>", {22, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        auto control = Build(Element(L"<X>" + std::wstring(c.location) + L"</X>"));
        EXPECT_EQ(c.expected.x, control->GetPosition().x);
        EXPECT_EQ(c.expected.y, control->GetPosition().y);
    }
}

TEST_F(FdtControlFactory, TheElementConfiguresTheControl) {
    auto control =
        Build(Element(L"<X tag='PV' label='Pressure' groupType='5'><Location newRow='0' column='1'/></X>"));
    EXPECT_EQ(L"PV", control->GetTag());
    EXPECT_EQ(L"Pressure", CFdtControlBase::ReadWindowText(control->label));
    EXPECT_EQ(5, control->GetGroupType());
    EXPECT_FALSE(control->IsNewRow());
    EXPECT_EQ(1, control->GetColumn());
}

TEST_F(FdtControlFactory, AControlWhoseBuildingFailsLeavesNoWindowBehind) {
    auto element = Element(L"<X tag='PV' groupType='x'/>");
    const size_t windows = win32::LiveWindowCount();
    EXPECT_THROW(factory.CreateControl(element, &view, &controller), std::runtime_error);
    EXPECT_EQ(windows, win32::LiveWindowCount());
}

TEST_F(FdtControlFactory, ChoicesInDocumentOrder) {
    auto choices = CFdtControlFactory::ReadChoices(Element(
        L"<X><Choice caption='Off' tag='0'/><Group><Choice caption='On' tag='1'/></Group><Choice/></X>"));
    ASSERT_EQ(3, choices.GetCount());
    EXPECT_EQ(L"Off", choices.GetAt(0).GetCaption());
    EXPECT_EQ(L"1", choices.GetAt(1).GetValue());
    EXPECT_EQ(L"", choices.GetAt(2).GetCaption());
    EXPECT_EQ(0, choices.GetAt(1).GetDatum());
}

} // namespace
