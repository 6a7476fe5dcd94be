// The data-set round trip the corpus test and the fuzz target share: whatever a new data set loads
// it saves into bytes that load again and save the same.
#pragma once

#include "common/BaseException.h"
#include "common/StringObject.h"
#include "dtmbase/HART/SlaveAddressInfo.h"
#include "dtmbase/PersistenceManager.h"
#include "dtmbase/tests/PersistenceDoubles.h"

#include <optional>
#include <vector>

namespace persisttest {

// A new DTM's data set with its parts as the DTM registers them: tag, slave address, device model.
struct CNewDataSet {
    CNewDataSet() {
        manager.Initialize(&status, &notification, &container, &hooks, &deviceType);
        manager.RegisterPart(&tag);
        manager.RegisterPart(&slave);
        manager.RegisterPart(&model);
    }

    CStatusDouble status;
    CNotificationDouble notification;
    CContainerDouble container;
    CHooksDouble hooks;
    CDeviceType deviceType;
    CStringObject tag;
    CSlaveAddressInfo slave;
    CStringObject model;
    CPersistenceManager manager;
};

// What a new data set saves after loading the bytes; nothing when it refuses them. A failed save
// leaves as its CBaseException.
inline std::optional<std::vector<unsigned char>> LoadAndSave(const std::vector<unsigned char>& bytes) {
    CNewDataSet dataSet;
    try {
        dataSet.manager.Load(MemoryStream(bytes));
    } catch (const CBaseException&) {
        return std::nullopt;
    }
    CComPtr<IStream> saved = MemoryStream();
    dataSet.manager.Save(saved, true);
    return BytesOf(saved);
}

// False when the bytes load but what they save does not load, or saves other bytes.
inline bool SavesBackWhenLoaded(const std::vector<unsigned char>& bytes) {
    const std::optional<std::vector<unsigned char>> saved = LoadAndSave(bytes);
    if (!saved)
        return true;
    const std::optional<std::vector<unsigned char>> again = LoadAndSave(*saved);
    return again && *again == *saved;
}

} // namespace persisttest
