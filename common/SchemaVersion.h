// The four-part version of an FDT XML schema as its documents state it.
#pragma once

#include "platform/base/Types.h"

#include <string>

// A value; no thread affinity.
class SchemaVersion {
public:
    void Set(LONG major, LONG minor, LONG release, LONG build);
    // 0 when equal; else this part minus the given one at the first part that differs (positive:
    // this version is newer).
    LONG Compare(LONG major, LONG minor, LONG release, LONG build) const;
    LONG Compare(const SchemaVersion& other) const;
    // "<major>.<digits>": the digits after the last "." give minor, release and build one character
    // each ("1.21" is 1.2.1). Never throws: a text it cannot read is logged and changes only the
    // parts read before the failure.
    void Parse(const std::wstring& text);

    LONG GetMajor() const { return m_major; }
    LONG GetMinor() const { return m_minor; }
    LONG GetRelease() const { return m_release; }
    LONG GetBuild() const { return m_build; }

private:
    LONG m_major = 0;
    LONG m_minor = 0;
    LONG m_release = 0;
    LONG m_build = 0;
};
