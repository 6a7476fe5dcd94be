#include "dtmbase/ChannelAdministration.h"

#include "dtmbase/Channel.h"
#include "dtmbase/ChannelAdapter.h"
#include "dtmbase/DTMBase.h"
#include "platform/com/Bstr.h"

void CChannelAdministration::AddChannel(const std::wstring& id, const std::shared_ptr<IChannel>& channel) {
    auto* adapter = dynamic_cast<CChannelAdapter*>(channel.get());
    if (!adapter || !adapter->GetConfiguration() || !m_owner.HasBaseServices())
        return;
    adapter->SetChannelId(id);
    m_owner.Base().AddChannel(id, adapter->GetConfiguration());
}

std::shared_ptr<IChannel> CChannelAdministration::CreateChannelObject(LONG kind, CDTMBase* dtmObject, LONG,
                                                                      LONG, LONG value3) {
    CDTMBase* owner = dtmObject ? dtmObject : &m_owner;
    CComPtr<CChannel> channel = MakeComObject<CChannel>();
    if (!channel)
        return nullptr;
    channel->Initialize(static_cast<ULONG>(kind), owner->GetDTMBase(), this, nullptr, nullptr, value3);
    return std::make_shared<CChannelAdapter>(static_cast<IChannelConfiguration*>(channel));
}

CComPtr<IChannelCollection> CChannelAdministration::Dictionary() {
    return m_owner.HasBaseServices() ? m_owner.Base().GetChannelDictionary() : CComPtr<IChannelCollection>();
}

IChannelDictionary* CChannelAdministration::GetChannelDictionary() {
    return Dictionary() ? this : nullptr;
}

void CChannelAdministration::RemoveAllChannels() {
    if (m_owner.HasBaseServices())
        m_owner.Base().RemoveAllChannels();
}

LONG CChannelAdministration::GetCount() {
    LONG count = 0;
    if (CComPtr<IChannelCollection> dictionary = Dictionary())
        if (FAILED(dictionary->get_Count(&count)))
            count = 0;
    return count;
}

CComPtr<IFdtChannel> CChannelAdministration::GetItem(LONG position) {
    CComPtr<IFdtChannel> channel;
    CComPtr<IChannelCollection> dictionary = Dictionary();
    if (!dictionary)
        return channel;
    VARIANT key;
    VariantInit(&key);
    key.vt = VT_I4;
    key.lVal = position;
    CComPtr<IUnknown> item;
    if (SUCCEEDED(dictionary->get_Item(key, &item)) && item)
        item->QueryInterface(IID_IFdtChannel, reinterpret_cast<void**>(&channel));
    return channel;
}

bool CChannelAdministration::LockDataSet() {
    return m_owner.GetPersistenceManager().LockDataSet();
}

void CChannelAdministration::UnlockDataSet() {
    m_owner.GetPersistenceManager().UnlockDataSet();
}

IRepository& CChannelAdministration::GetRepository() {
    return m_owner.GetPersistenceManager().GetRepository();
}

void CChannelAdministration::SignalSaveRequest() {
    m_owner.SignalSaveRequest();
}
