// CChannelDictionary: the DTM's channel dictionary object as the DTM's own code sees it.
#pragma once

#include "DeviceModel/ChannelAdministrationInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtDtm.h"

// Holds one reference to the dictionary object; used on the frame's apartment thread. A failing
// call of the object reads as nothing (count 0, no item) and changes nothing.
class CChannelDictionary : public IChannelDictionary {
public:
    explicit CChannelDictionary(IChannelCollection* dictionary) : m_dictionary(dictionary) {}

    void RemoveAll() override;
    LONG GetCount() override;
    CComPtr<IFdtChannel> GetItem(LONG position) override;

private:
    CComPtr<IChannelCollection> m_dictionary;
};
