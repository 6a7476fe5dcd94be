#include "dtmbase/communication/ChannelDictionary.h"

void CChannelDictionary::RemoveAll() {
    if (m_dictionary)
        m_dictionary->RemoveAll();
}

LONG CChannelDictionary::GetCount() {
    LONG count = 0;
    if (!m_dictionary || FAILED(m_dictionary->get_Count(&count)))
        return 0;
    return count;
}

CComPtr<IFdtChannel> CChannelDictionary::GetItem(LONG position) {
    CComPtr<IUnknown> item;
    CComPtr<IFdtChannel> channel;
    if (m_dictionary && SUCCEEDED(m_dictionary->get_Item(CComVariant(static_cast<int>(position)), &item)) &&
        item)
        item->QueryInterface(&channel);
    return channel;
}
