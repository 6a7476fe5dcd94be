#include "common/SchemaVersion.h"

#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"

#include <cstdint>

void SchemaVersion::Set(LONG major, LONG minor, LONG release, LONG build) {
    m_major = major;
    m_minor = minor;
    m_release = release;
    m_build = build;
}

namespace {
// Parts come from documents; a difference that does not fit keeps at least its sign.
LONG Difference(LONG a, LONG b) {
    const long long d = static_cast<long long>(a) - b;
    return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : static_cast<LONG>(d);
}
} // namespace

LONG SchemaVersion::Compare(LONG major, LONG minor, LONG release, LONG build) const {
    if (m_major != major)
        return Difference(m_major, major);
    if (m_minor != minor)
        return Difference(m_minor, minor);
    if (m_release != release)
        return Difference(m_release, release);
    return Difference(m_build, build);
}

LONG SchemaVersion::Compare(const SchemaVersion& other) const {
    return Compare(other.m_major, other.m_minor, other.m_release, other.m_build);
}

void SchemaVersion::Parse(const std::wstring& text) {
    try {
        const size_t firstDot = text.find(L'.');
        if (firstDot == std::wstring::npos)
            throw CBaseException(DTM_LOCATION(L"SchemaVersion::Parse"), ERR_SCHEMA_VERSION, L"");
        m_major = CConversions::to_long(text.substr(0, firstDot), 10);
        const std::wstring digits = text.substr(text.rfind(L'.') + 1);
        LONG* const parts[] = {&m_minor, &m_release, &m_build};
        for (size_t i = 0; i < 3 && i < digits.size(); ++i)
            *parts[i] = (digits[i] >= L'0' && digits[i] <= L'9') ? digits[i] - L'0' : 0;
    }
    DTM_CATCH_AND_LOG(L"")
}
