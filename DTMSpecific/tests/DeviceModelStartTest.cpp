#include "DTMSpecific/GeneratedLayer.h"
#include "DTMSpecific/tests/FullLayer.h"
#include "DeviceModel/Command.h"
#include "DeviceModel/CommandAssembler.h"
#include "DeviceModel/CommandSelector.h"
#include "DeviceModel/CommunicationService.h"
#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/Descriptions/DescriptionServices.h"
#include "DeviceModel/Descriptions/MenuBuilder.h"
#include "DeviceModel/DownloadService.h"
#include "DeviceModel/HARTDeviceModel.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/UploadService.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "DeviceModel/tests/HartTestDoubles.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

namespace {

// The whole road: the device model is handed the generated layer and runs it at start-up.
TEST(DeviceModelStart, RunsTheGeneratedLayer) {
    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CDescriptionServices factory;
    CGeneratedLayer layer;
    CFullLayerDTMBase dtm;
    CScriptedHartAccess access;
    CHARTDeviceModel model(&factory, &layer);
    try {
        model.InitializeFromBaseLibrary(&dtm, &access, 1, nullptr, L"Calderis.KorvanePyrel1Ctrl",
                                        L"Sorrelin.KorvanePyrel1Ctrl");
    } catch (const CBaseException& e) {
        FAIL() << std::string(e.GetLocation().begin(), e.GetLocation().end()) << " / "
               << std::string(e.GetDescription().begin(), e.GetDescription().end()) << " / "
               << std::string(e.GetMessage().begin(), e.GetMessage().end());
    }

    for (LONG storeId : {CParameters::OFFLINE_STORE, CParameters::ONLINE_STORE}) {
        SCOPED_TRACE(storeId);
        IVirtualMemory* store = model.GetParameters()->GetStore(storeId);
        ASSERT_NE(store, nullptr);
        size_t held = 0;
        for (LONG id = 0; id <= 70000; ++id)
            held += store->Contains(id);
        EXPECT_EQ(held, 135u);
        // The first updater run: both write protections are on.
        EXPECT_EQ(store->GetPrimitiveParameter(118)->GetHandling(), 0);
        EXPECT_EQ(store->GetPrimitiveParameter(5)->GetValueWrapper()->GetULong(), 6u);
    }
    EXPECT_EQ(model.GetUploadService()->GetParameterIds().size(), 29u);
    EXPECT_EQ(model.GetDownloadService()->GetParameterIds().size(), 24u);
    EXPECT_EQ(model.GetCommunicationService()
                  ->GetCommandSelector()
                  ->GetCommandIdentifierForParameter(4, 0)
                  .GetCommandNumber(),
              1);
    auto* builder = dynamic_cast<CMenuBuilder*>(model.GetUIService());
    ASSERT_NE(builder, nullptr);
    ASSERT_NE(builder->FindMenu(1005015), nullptr);
    EXPECT_FALSE(builder->FindMenu(1005015)->IsVisible());
    for (LONG id : {1005000, 1005003, 1005018, 1010001, 1010019})
        EXPECT_NE(builder->FindMenu(id), nullptr) << id;
    EXPECT_EQ(model.GetCommunicationService()->GetCommandAssembler()->GetCommand(217)->GetName(), L"217");

    size_t methods = 0;
    for (LONG id = 20000; id <= 20023; ++id)
        methods += model.GetOperations()->GetMethodStore()->GetMethod(id) != nullptr;
    EXPECT_EQ(methods, 24u);

    access.AnswerCode(0, L"FE360D0505012B00000001");
    EXPECT_TRUE(model.GetIdentificationService()->IsExpectedDeviceTypeConnected());

    for (const auto& e : log.Entries())
        EXPECT_NE(e.level, 1) << std::string(e.location.begin(), e.location.end()) << " "
                              << std::string(e.message.begin(), e.message.end());
}

} // namespace
