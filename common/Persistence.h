// A persistable part of the data set: its state travels as one text.
#pragma once

#include <string>

// Used on the thread that owns the data set (the frame's apartment thread).
class IPersistence {
public:
    virtual ~IPersistence() = default;
    // Takes the object's state from a text; never throws.
    virtual void ReadFromXML(const std::wstring& text) = 0;
    virtual std::wstring WriteToXML() = 0;
    virtual bool IsDirty() = 0;
    virtual void ClearDirty() = 0;
};
