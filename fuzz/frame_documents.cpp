// Documents of the frame and of other DTMs, read as the DTM reads them: the user information, a
// channel's device list, a bus information of either kind and another DTM's parameter document.
#include "common/XMLLoader.h"
#include "dtmbase/HART/SlaveAddressInfo.h"
#include "dtmbase/Profibus/MasterSlaveBusInfo.h"
#include "dtmbase/documents/DTMParameterDocumentImpl.h"
#include "dtmbase/documents/DtmDeviceList.h"
#include "dtmbase/documents/UserInfo.h"
#include "frame/schemas/SchemaFolder.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool schemas = [] {
        GetXMLLoader().SetSchemaCache(frameschemas::LoadSchemaCache(frameschemas::Flavour::Fdt121));
        return true;
    }();
    (void)schemas;
    const std::wstring text = text::FromUtf8(fuzz::Bytes(data, size));

    CUserInfo user;
    try {
        user.LoadFromXML(text);
    } catch (...) {
    }
    try {
        user.GetUserLevel();
        user.IsAdministrator();
        user.IsOEMService();
    } catch (...) {
    }

    CDtmDeviceList list;
    try {
        list.LoadFromXML(text);
        for (const auto& device : list.GetDevices())
            fuzz::Require(device->GetElement() != nullptr);
        list.GetXML();
    } catch (...) {
    }

    CSlaveAddressInfo slave;
    CMasterSlaveBusInfo masterSlave;
    for (CBusInformation* bus :
         {static_cast<CBusInformation*>(&slave), static_cast<CBusInformation*>(&masterSlave)}) {
        try {
            bus->ReadFromXML(text);
            // What was read is written so that it reads back.
            std::unique_ptr<CBusInformation> copy = bus->Clone();
            copy->Parse(bus->GetXML());
            fuzz::Require(copy->GetXML() == bus->GetXML());
            bus->GetClonedNode();
        } catch (...) {
        }
    }
    try {
        slave.GetSlaveAddress();
    } catch (...) {
    }

    CDTMParameterDocumentImpl document;
    try {
        document.LoadTemplate(text);
        document.GetTag();
        document.GetDataSetState();
        document.HasExportedVariables();
        document.GetBusInformation(slave);
        document.SetBusInformation(slave);
        document.GetModifiedInDevice();
    } catch (...) {
    }
    return 0;
}
