// A persistable part of the data set: its state travels as one text.
#pragma once

#include <string>

// Used on the thread that owns the data set (the frame's apartment thread).
class IPersistence {
public:
    virtual ~IPersistence() = default;
    // Takes the object's state from a text. Whether a text the object cannot read fails is the
    // implementation's to say: the device type's throws CBaseException, the string object's never throws.
    virtual void ReadFromXML(const std::wstring& text) = 0;
    virtual std::wstring WriteToXML() = 0;
    virtual bool IsDirty() = 0;
    virtual void ClearDirty() = 0;
};
