#include "DeviceModel/Descriptions/MenuBuilder.h"
#include "DeviceModel/Descriptions/ParameterDescriptionBuilder.h"
#include "DeviceModel/Descriptions/UIService.h"
#include "DeviceModel/Descriptions/tests/ServiceFixture.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/StandardCollectionParameter.h"

#include <functional>
#include <stdexcept>

namespace {

// A parameter whose text write answers as scripted.
class CScriptedWrite : public CUInt8Parameter {
public:
    CScriptedWrite(CVirtualMemory* store, LONG id, const std::wstring& name,
                   std::function<bool(std::wstring&)> write)
        : CUInt8Parameter(store, id, name), m_write(std::move(write)) {}
    bool SetFromEngineeringValue(const std::wstring&, std::wstring& message) override {
        return m_write(message);
    }

private:
    std::function<bool(std::wstring&)> m_write;
};

} // namespace

class UIServiceTest : public ServiceFixture {
protected:
    UIServiceTest() {
        Declare<CUInt8Parameter>(offline, 12);
        Declare<CUInt8Parameter>(offline, 13);
        Declare<CScriptedWrite>(offline, 20, [](std::wstring& m) {
            m = L"too big";
            return false;
        });
        Declare<CScriptedWrite>(offline, 21, [](std::wstring&) { return false; });
        Declare<CScriptedWrite>(offline, 22,
                                [](std::wstring&) -> bool { throw std::invalid_argument("Input is empty"); });
        Declare<CStandardCollectionParameter>(offline, 41000);
        Declare<CUInt8Parameter>(online, 12)->SetDynamic(true);
        operations.Add(20000, L"zero_trim");
    }

    CMenuBuilder service{&registry, nullptr, &services, nullptr, &dtm, &audit, &operations};
};

TEST_F(UIServiceTest, SetEngineeringValueAnswersAMessageAndNeverThrows) {
    struct Case {
        const char* name;
        LONG store;
        LONG id;
        const wchar_t* value;
        std::wstring answer;
    } cases[] = {
        {"refused with a message", 1, 20, L"7", L"too big"},
        {"refused without a message", 1, 21, L"7", L"text of UISERVICE_UNKNOWN_FAIL"},
        {"unknown parameter", 1, 99, L"7", L"text of UISERVICE_NONEXISTENT_PARAM"},
        {"invalid argument", 1, 22, L"7", L"text of UISERVICE_NONEXISTENT_VIEW"},
        {"unknown store", 3, 12, L"7", L"text of UISERVICE_UNKNOWN_ERROR"},
        {"record", 1, 41000, L"7", L"text of UISERVICE_UNKNOWN_ERROR"},
        {"not a number", 1, 12, L"", L"<not empty>"},
    };
    for (const Case& c : cases) {
        std::wstring answer;
        EXPECT_NO_THROW(answer = service.SetEngineeringValue(c.store, c.id, c.value)) << c.name;
        if (c.answer == L"<not empty>")
            EXPECT_FALSE(answer.empty()) << c.name;
        else
            EXPECT_EQ(c.answer, answer) << c.name;
    }
    EXPECT_TRUE(audit.events.empty());
    EXPECT_EQ(1u, Logged(L"ParameterID: 99"));
    EXPECT_TRUE(FreeForOtherThread(registry.GetLock()));
}

TEST_F(UIServiceTest, AcceptedWriteCachesOneAuditEventUnderTheRegistryLock) {
    EXPECT_EQ(L"", service.SetEngineeringValue(1, 12, L"42"));
    EXPECT_EQ(L"42", offline.GetParameter(12)->GetEngineeringValue());
    ASSERT_EQ(std::vector<std::wstring>({L"p12:0->42 (cached)"}), audit.events);
    EXPECT_EQ(std::vector<bool>({true}), audit.lockHeld);
}

TEST_F(UIServiceTest, DescriptionsSelectTheStoreOfTheRequest) {
    EXPECT_EQ(L"1", Attribute(service.GetParameterDescription(2, 12), L"//@refreshing"));
    EXPECT_EQ(L"<none>", Attribute(service.GetParameterDescription(1, 12), L"//@refreshing"));
    LONG type = -1;
    EXPECT_EQ(L"12", Attribute(service.GetParameterDescription(1, 12, &type), L"//@tag"));
    EXPECT_EQ(0, type);
    EXPECT_EQ(L"<ControlData />", service.GetParameterDescription(1, 12, nullptr));
    EXPECT_EQ(1u, Logged(L"the pointer for ParameterType is NULL"));
    EXPECT_THROW(service.GetParameterDescription(3, 12), std::exception);
    EXPECT_THROW(service.GetViewData(3, L"<ListOfControls/>"), std::exception);
}

TEST_F(UIServiceTest, PreEditActionsRunForParameterTagsOnly) {
    offline.GetPrimitiveParameter(12)->SetPreEditAction(20012, &operations);
    offline.GetPrimitiveParameter(13)->SetPreEditAction(20013, &operations);
    service.ExecutePreEditActions(1, L"<ListOfControls><Control tag='12'/><Control tag='zero_trim'/>"
                                     L"<Control tag='13'/></ListOfControls>");
    EXPECT_EQ(std::vector<LONG>({20012, 20013}), operations.executed);
    operations.executed.clear();
    service.ExecutePreEditActions(
        1,
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='5'>"
        L"<FdtNumericControl tag='12'/><FdtButtonControl tag='zero_trim'/>"
        L"<FdtNumericControl tag='13'/></GenericView></ApplicationArea></UILayoutDescription>",
        5);
    EXPECT_EQ(std::vector<LONG>({20012, 20013}), operations.executed);
    service.ExecutePreEditActions(1, L"not xml");
    EXPECT_EQ(1u, Logged(L"Error in ExecutePreEditActions()"));
}

TEST_F(UIServiceTest, ValidityPeriodAndDescriptionBuilderReachTheBuilders) {
    g_fakeNow += 20;
    EXPECT_EQ(L"0", Attribute(service.GetParameterDescription(2, 12), L"//@available"));
    service.SetValidityPeriod(30);
    EXPECT_EQ(L"1", Attribute(service.GetParameterDescription(2, 12), L"//@available"));

    service.SetParameterDescriptionBuilder(nullptr);
    EXPECT_EQ(L"<ControlData />", service.GetParameterDescription(1, 12));
    const std::wstring view = service.GetViewData(1, L"<ListOfControls><Control tag='12'/>"
                                                     L"<Control tag='zero_trim'/></ListOfControls>");
    EXPECT_EQ(L"zero_trim", Attribute(view, L"/ViewData/ControlData[0]/@tag")) << view;
    EXPECT_EQ(L"<none>", Attribute(view, L"/ViewData/ControlData[1]"));

    service.SetParameterDescriptionBuilder(new CParameterDescriptionBuilder(nullptr));
    EXPECT_EQ(L"12", Attribute(service.GetParameterDescription(1, 12), L"//@tag"));
}

TEST_F(UIServiceTest, MissingLayoutFileIsReportedOnceAndLeavesEmptyAnswers) {
    xmltest::CTempFolder folder;
    CUIService layouts(&registry, nullptr, &services, nullptr, &dtm, &audit, &operations,
                       folder.Path() + L"/missing.xml");
    EXPECT_EQ(std::vector<std::wstring>({L"Error Loading UI Description! DTM's User Interfaces won't work!"}),
              dtm.errors);
    CFakeUserInfo user(0);
    EXPECT_EQ(L"<UILayoutDescription />", layouts.GetLayoutDescription(&user, L"A", 1));
    EXPECT_EQ(L"<ViewData />",
              layouts.GetViewData(1, L"<ListOfControls><Control tag='12'/></ListOfControls>"));
    EXPECT_EQ(L"<ViewData />", layouts.GetViewData(&user, L"A", 1, 5));
    EXPECT_EQ(L"<ControlData />", layouts.GetParameterDescription(1, 12));
    EXPECT_EQ(L"", layouts.SetEngineeringValue(1, 12, L"9"));
    EXPECT_EQ(1u, dtm.errors.size());
}

TEST_F(UIServiceTest, LayoutFileServiceAnswersByProgIdTranslated) {
    xmltest::CTempFolder folder;
    const std::wstring path =
        folder.Write("ui.xml", "<Layouts><UILayoutDescription progId='A' title='{TITLE}'><ApplicationArea>"
                               "<GenericView viewId='5'><FdtNumericControl tag='12'/></GenericView>"
                               "</ApplicationArea></UILayoutDescription></Layouts>");
    texts.AddText(L"TITLE", L"Transmitter");
    CUIService layouts(&registry, nullptr, &services, nullptr, &dtm, &audit, &operations, path);
    EXPECT_TRUE(dtm.errors.empty());
    CFakeUserInfo user(0);
    EXPECT_EQ(L"Transmitter",
              Attribute(layouts.GetLayoutDescription(&user, L"A", 1), L"/UILayoutDescription/@title"));
    EXPECT_EQ(L"<UILayoutDescription />", layouts.GetMenuLayoutDescription(&user, L"A", 1, 5));
    EXPECT_EQ(L"<none>", Attribute(layouts.GetViewData(&user, L"A", 1, 5), L"/ViewData/*"));
}
