#include "DeviceModel/Descriptions/DescriptionServices.h"

#include "DeviceModel/Descriptions/DocumentationService.h"
#include "DeviceModel/Descriptions/MenuBuilder.h"
#include "DeviceModel/Descriptions/ObserveService.h"
#include "DeviceModel/Descriptions/tests/ServiceFixture.h"
#include "DeviceModel/HARTDeviceModel.h"
#include "DeviceModel/tests/GeneratedLayerDouble.h"
#include "DeviceModel/tests/HartTestDoubles.h"

TEST(DescriptionServices, MenuDrivenModelGetsTheServicesOfThisLibrary) {
    generated_double::BodyScope bodies;
    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CDescriptionServices factory;
    CFakeServiceDTMBase dtm;
    CScriptedHartAccess access;
    IMenuBuilder* declaredWith = nullptr;
    generated_double::menuBody = [&](IMenuBuilder* builder) {
        declaredWith = builder;
        builder->AddMenuTree(L"Calderis.KorvanePyrel1Ctrl", false);
        builder->BeginMenu(100, L"main", L"Main", true, -1);
        builder->EndMenu();
    };
    CHARTDeviceModel model(&factory, generated_double::Factory());
    model.InitializeFromBaseLibrary(&dtm, &access, 1, nullptr, L"Calderis.KorvanePyrel1Ctrl",
                                    L"Sorrelin.KorvanePyrel1Ctrl");
    auto* builder = dynamic_cast<CMenuBuilder*>(model.GetUIService());
    ASSERT_NE(nullptr, builder);
    EXPECT_EQ(static_cast<IMenuBuilder*>(builder), declaredWith);
    EXPECT_NE(nullptr, builder->FindMenu(100));
    EXPECT_NE(nullptr, dynamic_cast<CDocumentationService*>(model.GetDocumentationService()));
    EXPECT_NE(nullptr, dynamic_cast<CObserveService*>(model.GetObserveService()));
}
