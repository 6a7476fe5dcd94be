// The documentation service as the factory builds it, over the real device type and function
// manager of the FDT documents.
#include "DeviceModel/Descriptions/DescriptionServices.h"
#include "DeviceModel/Descriptions/MenuBuilder.h"
#include "DeviceModel/Descriptions/tests/ServiceFixture.h"
#include "DeviceModel/NumericParameters.h"
#include "common/XMLLoader.h"
#include "dtmbase/documents/DeviceType.h"
#include "dtmbase/documents/Documentation.h"
#include "dtmbase/documents/FunctionManagerImpl.h"
#include "frame/schemas/SchemaFolder.h"

namespace {

const wchar_t kOnlineControl[] = L"Sorrelin.KorvanePyrel1Ctrl";

class DocumentationSourcesTest : public ServiceFixture {
protected:
    DocumentationSourcesTest() {
        previousCache = GetXMLLoader().GetSchemaCache();
        GetXMLLoader().SetSchemaCache(frameschemas::LoadSchemaCache(frameschemas::Flavour::Fdt121));
        for (LONG id : {5, 7})
            Declare<CFloatParameter>(online, id)->SetLabel(L"label" + std::to_wstring(id));
        texts.AddText(L"label5", L"Pressure");
        functions.Initialize(&status, nullptr, nullptr, nullptr);
        functions.AddStandardFunction(3, 12, kOnlineControl, 0, true);
        functions.AddActiveXFunction(10, L"ABOUT", L"Lumivex.DTMInformationView", 2, false);
        menus.AddMenuTree(kOnlineControl, false);
        menus.BeginMenu(100, L"main", L"Main", true, -1);
        menus.AddParameter(5, true, false, false, -1);
        menus.AddParameter(7, true, false, false, -1);
        menus.EndMenu();
        service = CDescriptionServices().CreateDocumentationService(&services, &registry, &deviceType,
                                                                    &functions, &builders, nullptr, &dtm);
        service->SetUIService(&menus);
    }
    ~DocumentationSourcesTest() override { GetXMLLoader().SetSchemaCache(previousCache); }

    CComPtr<IXMLDOMSchemaCollection> previousCache;
    CNullDTMStatus status;
    CDeviceType deviceType{L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                           L"<fdt:VersionInformation name='KorvanePyrel1' vendor='Orbelle' version='1' "
                           L"date='2026-12-26'/></fdt:DtmDeviceType>",
                           nullptr};
    CFunctionManagerImpl functions;
    CDocumentationBuilderFactory builders;
    CMenuBuilder menus{&registry, nullptr, &services, nullptr, &dtm, &audit, &operations};
    std::unique_ptr<IDocumentationService> service;
};

TEST_F(DocumentationSourcesTest, LayoutWalkCarriesTheDeviceTypesVersionInformation) {
    ASSERT_TRUE(service);
    service->AddDocumentationForDataSet(3, 2, L"Online UI", L"online section");
    const std::wstring xml = service->GetDocumentation(3, false);
    EXPECT_TRUE(dtm.errors.empty());
    EXPECT_EQ(L"KorvanePyrel1", Attribute(xml, L"/FDT/fdt:VersionInformation/@name")) << xml;
    EXPECT_EQ(L"Orbelle", Attribute(xml, L"/FDT/fdt:VersionInformation/@vendor"));
    EXPECT_EQ(L"1", Attribute(xml, L"/FDT/fdt:VersionInformation/@version"));
    EXPECT_EQ(L"2026-12-26", Attribute(xml, L"/FDT/fdt:VersionInformation/@date"));
    EXPECT_EQ(L"Pressure",
              Attribute(xml, L"/FDT/DocumentVariables/DocumentVariables/DocumentVariable[0]/@fdt:name"));
}

TEST_F(DocumentationSourcesTest, PrintRequestsOnlyForPrintableFunctions) {
    ASSERT_TRUE(service);
    service->RequestPrint(3);
    service->RequestPrint(10);
    EXPECT_EQ(std::vector<LONG>({3}), dtm.prints);
}

} // namespace
