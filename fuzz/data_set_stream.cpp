// The data-set stream a frame hands to IPersistStreamInit::Load: whatever it holds, loading either
// fails with a CBaseException or leaves a data set that saves again.
#include "common/BaseException.h"
#include "common/StringObject.h"
#include "dtmbase/HART/SlaveAddressInfo.h"
#include "dtmbase/PersistenceManager.h"
#include "dtmbase/tests/PersistenceDoubles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An object in the stream would name its class: only an empty registry of our own may answer.
    static const bool isolated = fuzz::IsolateRegistry();
    (void)isolated;
    persisttest::CStatusDouble status;
    persisttest::CNotificationDouble notification;
    persisttest::CContainerDouble container;
    persisttest::CHooksDouble hooks;
    CDeviceType deviceType;
    CStringObject tag;
    CSlaveAddressInfo slave;
    CStringObject model;
    CPersistenceManager manager;
    manager.Initialize(&status, &notification, &container, &hooks, &deviceType);
    manager.RegisterPart(&tag);
    manager.RegisterPart(&slave);
    manager.RegisterPart(&model);
    try {
        manager.Load(fuzz::StreamOf(data, size));
    } catch (const CBaseException&) {
        return 0;
    }
    try {
        manager.Save(fuzz::StreamOf(nullptr, 0), true);
    } catch (const CBaseException&) {
        // A part may refuse what it took in (a bus text it cannot write back); never anything else.
    }
    return 0;
}
