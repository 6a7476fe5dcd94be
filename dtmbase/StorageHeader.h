// CStorageHeader: the leading format id, version and part count of the data-set stream.
#pragma once

#include "platform/base/Types.h"

#include <string>

class CStreamWrapper;

// Used on the thread that owns the data set.
class CStorageHeader {
public:
    virtual ~CStorageHeader() = default;

    // Writes the format id, version 4 and the part count.
    void Write(CStreamWrapper& stream);
    // A stream that does not begin with the format id is version 0: the stream goes back to where it
    // stood and the part count keeps its value.
    void Read(CStreamWrapper& stream);
    DWORD GetVersion() const { return m_version; }
    DWORD GetPartCount() const { return m_partCount; }
    void SetPartCount(DWORD partCount) { m_partCount = partCount; }

private:
    std::wstring m_formatId = L"786733B6-1A38-4008-8279-35199C31106C";
    DWORD m_version = 4;
    DWORD m_partCount = 0;
};
