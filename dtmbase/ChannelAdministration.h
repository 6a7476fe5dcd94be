// The DTM object's channel administration: channel objects made on the DTM object, kept in the
// base service object's channel dictionary, and the data set they keep their items in.
#pragma once

#include "DeviceModel/ChannelAdministrationInterfaces.h"
#include "dtmbase/ChannelInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtDtm.h"

class CDTMBase;

// Used on the frame's apartment thread between the DTM object's Initialize and Terminate.
class CChannelAdministration : public IChannelAdministration,
                               public IChannelDictionary,
                               public IChannelDataSet {
public:
    explicit CChannelAdministration(CDTMBase& owner) : m_owner(owner) {}

    // IChannelAdministration; channels the DTM object did not make are not kept.
    void AddChannel(const std::wstring& id, const std::shared_ptr<IChannel>& channel) override;
    // kind: the channel's flags; value3: its context. Null when the object cannot be made.
    std::shared_ptr<IChannel> CreateChannelObject(LONG kind, CDTMBase* dtmObject, LONG value1, LONG value2,
                                                  LONG value3) override;
    IChannelDictionary* GetChannelDictionary() override;
    void RemoveAllChannels() override;

    // IChannelDictionary
    void RemoveAll() override { RemoveAllChannels(); }
    LONG GetCount() override;
    CComPtr<IFdtChannel> GetItem(LONG position) override;

    // IChannelDataSet: the counted lock of the persistence manager.
    bool LockDataSet() override;
    void UnlockDataSet() override;
    IRepository& GetRepository() override;
    void SignalSaveRequest() override;

private:
    CComPtr<IChannelCollection> Dictionary();

    CDTMBase& m_owner;
};
