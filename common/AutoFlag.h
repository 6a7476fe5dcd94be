// CAutoFlag: marks its owner busy for the length of a scope.
#pragma once

// The creator sets its flag to true and hands the guard the flag; the destructor sets it back to
// false, also when the scope is left by an exception. Owns nothing; used on the owner's thread.
class CAutoFlag {
public:
    explicit CAutoFlag(bool* flag) : m_pFlag(flag) {}
    CAutoFlag(const CAutoFlag&) = delete;
    CAutoFlag& operator=(const CAutoFlag&) = delete;
    virtual ~CAutoFlag() {
        if (m_pFlag)
            *m_pFlag = false;
    }

private:
    bool* m_pFlag;
};
