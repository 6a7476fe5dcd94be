// CChannelAdapter: a channel object as the device model's channel export fills it.
#pragma once

#include "DeviceModel/ChannelAdministrationInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtDtm.h"

#include <string>

// Holds a reference to the channel's configuration for as long as the export or the channel
// dictionary keeps the adapter. Used on the channel's apartment thread.
class CChannelAdapter : public IChannel {
public:
    explicit CChannelAdapter(IChannelConfiguration* configuration) : m_configuration(configuration) {}

    void SetChannelId(const std::wstring& id) override;
    void AddSupportedProtocol(const std::wstring& busCategory, const std::wstring& busCategoryName) override;
    HRESULT SetParameterXML(const std::wstring& xml) override;

    IChannelConfiguration* GetConfiguration() const { return m_configuration; }

private:
    CComPtr<IChannelConfiguration> m_configuration;
};
