#include "dtmbase/ChannelAdapter.h"

#include "platform/com/Bstr.h"

void CChannelAdapter::SetChannelId(const std::wstring& id) {
    if (m_configuration)
        m_configuration->SetChannelId(CComBSTR(id));
}

void CChannelAdapter::AddSupportedProtocol(const std::wstring& busCategory,
                                           const std::wstring& busCategoryName) {
    if (m_configuration)
        m_configuration->AddSupportedProtocol(CComBSTR(busCategory), CComBSTR(busCategoryName));
}

HRESULT CChannelAdapter::SetParameterXML(const std::wstring& xml) {
    return m_configuration ? m_configuration->SetParameterXML(CComBSTR(xml)) : E_POINTER;
}
