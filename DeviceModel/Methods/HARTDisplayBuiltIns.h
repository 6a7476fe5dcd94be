// The two HART pages: the text of a command's response code, and the texts of the bits set in a
// status value. Both wait for OK.
#pragma once

#include "DeviceModel/Methods/BuiltInUIBase.h"

class ICommandBasedCommunication;
class CVirtualMemory;

class CBuiltInDisplayResponseStatus : public CBuiltInUIBase {
public:
    // Without a command-based service the message is empty.
    CBuiltInDisplayResponseStatus(const std::wstring& title, ICommandBasedCommunication* communication,
                                  LONG commandNumber, LONG responseCode);

    // The description of the code as the command declares it, else the code in decimal.
    static std::wstring Message(ICommandBasedCommunication* communication, LONG commandNumber,
                                LONG responseCode);
};

class CBuiltInDisplayXmtrStatus : public CBuiltInUIBase {
public:
    // An id the store does not hold throws the store's error.
    CBuiltInDisplayXmtrStatus(const std::wstring& title, CVirtualMemory* store, LONG parameterId,
                              LONG statusValue);

    static std::wstring Message(CVirtualMemory* store, LONG parameterId, LONG statusValue);
};
