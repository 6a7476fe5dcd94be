// What the HART channel export needs of the DTM object's channel administration.
#pragma once

#include "platform/base/HResult.h"
#include "platform/base/Types.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtDtm.h"

#include <memory>
#include <string>

class CDTMBase;

// One process channel of the DTM as the export fills it. Shared: the DTM's channel dictionary keeps
// a reference once the channel is added; a channel dropped half-built is released with the last one.
class IChannel {
public:
    virtual ~IChannel() = default;
    // Only the first id counts.
    virtual void SetChannelId(const std::wstring& id) = 0;
    virtual void AddSupportedProtocol(const std::wstring& busCategory,
                                      const std::wstring& busCategoryName) = 0;
    // Refused with an error result while the channel has no id.
    virtual HRESULT SetParameterXML(const std::wstring& xml) = 0;
};

// The DTM's channel objects in the order they were added.
class IChannelDictionary {
public:
    virtual ~IChannelDictionary() = default;
    virtual void RemoveAll() = 0;
    virtual LONG GetCount() = 0;
    // The channel at the 1-based position; null when the position holds nothing or an object that
    // is no FDT channel.
    virtual CComPtr<IFdtChannel> GetItem(LONG position) = 0;
};

// Implemented by the DTM object; used on the frame's apartment thread at start-up.
class IChannelAdministration {
public:
    virtual ~IChannelAdministration() = default;
    // Sets the channel's id and keeps it in the dictionary under that id; nothing without one.
    virtual void AddChannel(const std::wstring& id, const std::shared_ptr<IChannel>& channel) = 0;
    virtual std::shared_ptr<IChannel> CreateChannelObject(LONG kind, CDTMBase* dtmObject, LONG value1,
                                                          LONG value2, LONG value3) = 0;
    // Null when the dictionary could not be created.
    virtual IChannelDictionary* GetChannelDictionary() = 0;
    virtual void RemoveAllChannels() = 0;
};
