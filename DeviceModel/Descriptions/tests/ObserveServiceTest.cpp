#include "DeviceModel/Descriptions/ObserveService.h"

#include "DeviceModel/Descriptions/tests/ServiceFixture.h"
#include "DeviceModel/NumericParameters.h"

class ObserveServiceTest : public ServiceFixture {
protected:
    ObserveServiceTest() {
        for (LONG id : {4, 5, 6}) {
            auto* p = Declare<CFloatParameter>(online, id);
            p->SetLabel(L"label" + std::to_wstring(id));
            p->SetUnit(L"unit_key");
        }
        Declare<CFloatParameter>(offline, 9);
        texts.AddText(L"label4", L"Pressure");
        texts.AddText(L"unit_key", L"bar");
        ui.notifications.clear();
    }
    std::vector<std::wstring> ListedIds() {
        std::vector<std::wstring> ids;
        CComPtr<IXMLDOMDocument2> d = xmltest::Parse(observe.GetParameterDocument());
        CComPtr<IXMLDOMNodeList> list;
        d->selectNodes(CComBSTR(L"/WendrakeParams/Parameter/@parameterID"), &list);
        long count = 0;
        list->get_length(&count);
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> node;
            list->get_item(i, &node);
            CComBSTR text;
            node->get_text(&text);
            ids.push_back(text.str());
        }
        return ids;
    }

    CObserveService observe{&registry, &ui};
};

TEST_F(ObserveServiceTest, ChangesNotifyOnceAndKeepTheOrderOfAdding) {
    EXPECT_EQ(L"<none>", Attribute(observe.GetParameterDocument(), L"/WendrakeParams/*"));
    EXPECT_NE(L"<none>", Attribute(observe.GetParameterDocument(), L"/WendrakeParams"));
    observe.AddParameter(6);
    observe.AddParameter(4);
    observe.AddParameter(6);
    observe.AddParameter(9); // offline only: listed, not written
    observe.AddParameter(5);
    EXPECT_EQ(4u, ui.notifications.size());
    for (const auto& n : ui.notifications)
        EXPECT_EQ(Notification({L"*", 1700, L""}), n);
    EXPECT_EQ(std::vector<std::wstring>({L"6", L"4", L"5"}), ListedIds());

    ui.notifications.clear();
    observe.RemoveParameter(7);
    EXPECT_TRUE(ui.notifications.empty());
    observe.RemoveParameter(4);
    EXPECT_EQ(1u, ui.notifications.size());
    EXPECT_EQ(std::vector<std::wstring>({L"6", L"5"}), ListedIds());
    observe.RemoveParameter(9);
    EXPECT_EQ(2u, ui.notifications.size());
}

TEST_F(ObserveServiceTest, ParameterCarriesNameLabelAndUnit) {
    observe.AddParameter(4);
    const std::wstring xml = observe.GetParameterDocument();
    EXPECT_EQ(L"p4", Attribute(xml, L"/WendrakeParams/Parameter/@name"));
    EXPECT_EQ(L"Pressure", Attribute(xml, L"/WendrakeParams/Parameter/@label"));
    EXPECT_EQ(L"bar", Attribute(xml, L"/WendrakeParams/Parameter/@unit"));
}

TEST_F(ObserveServiceTest, WithoutTheOnlineDataSetTheDocumentIsEmpty) {
    CParameters empty;
    CObserveService lonely(&empty, nullptr);
    lonely.AddParameter(4);
    EXPECT_EQ(L"", lonely.GetParameterDocument());
}
