#include "DeviceModel/Descriptions/ViewBuilder.h"

#include "DeviceModel/Descriptions/ParameterDescriptionBuilder.h"
#include "DeviceModel/Descriptions/tests/DescriptionDoubles.h"
#include "DeviceModel/Descriptions/tests/DescriptionFixture.h"
#include "DeviceModel/NumericParameters.h"

class ViewBuilderTest : public DescriptionFixture {
protected:
    ViewBuilderTest() {
        for (LONG id : {12, 13, 14})
            Declare<CUInt8Parameter>(offline, id);
        offline.GetPrimitiveParameter(12)->SetLabel(L"p12_Label");
        texts.AddText(L"p12_Label", L"{UNIT_KEY}");
        texts.AddText(L"UNIT_KEY", L"Unit");
        texts.AddText(L"zero_trim_Label", L"Zero trim");
        CFakeMethod* zero = operations.Add(20000, L"zero_trim");
        zero->SetLabel(L"zero_trim_Label");
    }

    std::wstring List(std::initializer_list<const wchar_t*> tags) {
        std::wstring text = L"<ListOfControls id='1'>";
        for (const wchar_t* tag : tags)
            text += L"<Control tag='" + std::wstring(tag) + L"'/>";
        return text + L"</ListOfControls>";
    }
    size_t ErrorsLogged() {
        size_t count = 0;
        for (const LogEntry& e : log.Entries())
            count += e.message == L"Error in GetViewData()" ? 1 : 0;
        return count;
    }

    CMethodOperations operations;
    CParameterDescriptionBuilder descriptions{nullptr};
    CViewBuilder builder{&descriptions, &operations, &offline};
};

TEST_F(ViewBuilderTest, ListFormDescribesParametersAndMethodsInRequestOrder) {
    const std::wstring xml = builder.GetViewData(List({L"12", L"zero_trim", L"nosuch", L"13"}));
    EXPECT_EQ(L"12", Attribute(xml, L"/ViewData/ControlData[0]/@tag")) << xml;
    EXPECT_EQ(L"Unit", Attribute(xml, L"/ViewData/ControlData[0]/@label"));
    EXPECT_EQ(L"zero_trim", Attribute(xml, L"/ViewData/ControlData[1]/@tag"));
    EXPECT_EQ(L"1", Attribute(xml, L"/ViewData/ControlData[1]/@onlineMethod"));
    EXPECT_EQ(L"Zero trim", Attribute(xml, L"/ViewData/ControlData[1]/@label"));
    EXPECT_EQ(L"", Attribute(xml, L"/ViewData/ControlData[1]/@tooltip"));
    EXPECT_EQ(L"13", Attribute(xml, L"/ViewData/ControlData[2]/@tag"));
    EXPECT_EQ(L"<none>", Attribute(xml, L"/ViewData/ControlData[3]"));
    EXPECT_EQ(0u, ErrorsLogged());
}

TEST_F(ViewBuilderTest, PreEditFlagLooksAtEveryListedParameter) {
    EXPECT_EQ(L"0", Attribute(builder.GetViewData(List({L"12", L"13"})), L"/ViewData/@preEditActionFlag"));
    offline.GetPrimitiveParameter(13)->SetPreEditAction(20000, &operations);
    EXPECT_EQ(L"1", Attribute(builder.GetViewData(List({L"12", L"zero_trim", L"13"})),
                              L"/ViewData/@preEditActionFlag"));
    EXPECT_EQ(L"0", Attribute(builder.GetViewData(List({})), L"/ViewData/@preEditActionFlag"));
}

TEST_F(ViewBuilderTest, ViewFormTakesEachControlsOwnEnabledFlag) {
    const std::wstring layout =
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='7'>"
        L"<FdtNumericControl tag='12' enabled='0'/><FdtNumericControl tag='13'/>"
        L"<FdtButtonControl tag='zero_trim'/><FdtImageControl tag=''/><FdtNumericControl tag='14' "
        L"enabled='1'/>"
        L"</GenericView><GenericView viewId='8'><FdtNumericControl tag='12'/></GenericView>"
        L"</ApplicationArea></UILayoutDescription>";
    const std::wstring xml = builder.GetViewData(layout, 7);
    EXPECT_EQ(L"0", Attribute(xml, L"/ViewData/ControlData[@tag='12']/@enabled")) << xml;
    EXPECT_EQ(L"1", Attribute(xml, L"/ViewData/ControlData[@tag='13']/@enabled"));
    EXPECT_EQ(L"1", Attribute(xml, L"/ViewData/ControlData[@tag='14']/@enabled"));
    EXPECT_EQ(L"1", Attribute(xml, L"/ViewData/ControlData[@tag='zero_trim']/@onlineMethod"));
    EXPECT_EQ(L"<none>", Attribute(xml, L"/ViewData/ControlData[4]"));
    EXPECT_EQ(L"<none>", Attribute(xml, L"/ViewData/@preEditActionFlag"));

    const size_t entries = log.Entries().size();
    const std::wstring unknown = builder.GetViewData(layout, 9);
    EXPECT_EQ(L"<none>", Attribute(unknown, L"/ViewData/*")) << unknown;
    EXPECT_NE(L"<none>", Attribute(unknown, L"/ViewData"));
    EXPECT_EQ(entries, log.Entries().size());
}

TEST_F(ViewBuilderTest, FailedRequestsAnswerTheEmptyDocumentOfTheirForm) {
    ASSERT_NE(L"<none>", Attribute(builder.GetViewData(List({L"12"})), L"/ViewData/ControlData"));
    EXPECT_EQ(L"<ViewData preEditActionFlag='0' />", builder.GetViewData(L"<ListOfControls>"));
    EXPECT_EQ(1u, ErrorsLogged());
    ASSERT_NE(L"<none>",
              Attribute(builder.GetViewData(L"<UILayoutDescription><ApplicationArea><GenericView "
                                            L"viewId='1'><FdtNumericControl tag='12'/></GenericView>"
                                            L"</ApplicationArea></UILayoutDescription>",
                                            1),
                        L"/ViewData/ControlData"));
    EXPECT_EQ(L"<ViewData />", builder.GetViewData(L"not xml", 1));
    EXPECT_EQ(2u, ErrorsLogged());
}

TEST_F(ViewBuilderTest, WithoutDescriptionBuilderParameterTagsAddNothing) {
    builder.SetParameterDescriptionBuilder(nullptr);
    const std::wstring xml = builder.GetViewData(List({L"12", L"zero_trim"}));
    EXPECT_EQ(L"zero_trim", Attribute(xml, L"/ViewData/ControlData[0]/@tag")) << xml;
    EXPECT_EQ(L"<none>", Attribute(xml, L"/ViewData/ControlData[1]"));
}
