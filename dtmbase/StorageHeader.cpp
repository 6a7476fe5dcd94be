#include "dtmbase/StorageHeader.h"

#include "dtmbase/StreamWrapper.h"

void CStorageHeader::Write(CStreamWrapper& stream) {
    m_version = 4;
    stream.WriteString(m_formatId);
    stream.WriteDWORD(m_version);
    stream.WriteDWORD(m_partCount);
}

void CStorageHeader::Read(CStreamWrapper& stream) {
    stream.StoreSeekPointer();
    std::wstring text;
    try {
        text = stream.ReadString();
    } catch (...) {
        // Whatever stands first in an older stream is no header.
    }
    if (text == m_formatId) {
        m_version = stream.ReadDWORD();
        m_partCount = stream.ReadDWORD();
    } else {
        m_version = 0;
        stream.RestoreSeekPointer();
    }
}
