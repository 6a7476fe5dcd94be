#include "customcontrols/customcontrolfactory.h"
#include "customcontrols/tests/CustomControlView.h"

#include "userinterface/globalutilities.h"

#include "common/XMLComHelpers.h"

#include <gtest/gtest.h>

namespace {

using customtest::CustomControlView;

class CustomControlFactory : public CustomControlView {
protected:
    std::unique_ptr<IFdtControl> Create(const std::wstring& element) {
        document = CGlobalUtilities::LoadXmlDocument(L"<GenericView>" + element + L"</GenericView>");
        auto* view = Controller().GetView(customtest::kViewId);
        return factory.CreateControl(xmlcom::SelectSingleNode(document, L"/GenericView/node()"), view,
                                     &Controller());
    }

    CCustomControlFactory factory;
    CComPtr<IXMLDOMDocument2> document;
};

TEST_F(CustomControlFactory, NamesItDoesNotBuildAndNodesThatAreNoElementsGiveNull) {
    ShowView(L"");
    EXPECT_EQ(nullptr, factory.CreateControl(nullptr, nullptr, nullptr));
    EXPECT_EQ(nullptr, Create(L"<!-- FdtNumericControl -->"));
    EXPECT_EQ(nullptr, Create(L"text"));
    for (const wchar_t* name : {L"FdtBarControl", L"FdtLabelButtonControl", L"fdtnumericcontrol", L"X"})
        EXPECT_EQ(nullptr, Create(std::wstring(L"<") + name + L" tag='1'/>")) << name;
}

} // namespace
