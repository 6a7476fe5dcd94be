// CAutoFlag: marks its owner busy for the length of a scope.
#pragma once

// Sets its flag to true and, when the scope ends (also by an exception), to false: not back to what
// it was, so an inner guard on the same flag clears it while an outer one still lives. A null flag
// is left alone. Owns nothing; used on the owner's thread.
class CAutoFlag {
public:
    explicit CAutoFlag(bool* flag) : m_pFlag(flag) {
        if (m_pFlag)
            *m_pFlag = true;
    }
    CAutoFlag(const CAutoFlag&) = delete;
    CAutoFlag& operator=(const CAutoFlag&) = delete;
    virtual ~CAutoFlag() {
        if (m_pFlag)
            *m_pFlag = false;
    }

    // The flag as it is now; false for a null flag.
    bool IsSet() const { return m_pFlag && *m_pFlag; }

private:
    bool* m_pFlag;
};
