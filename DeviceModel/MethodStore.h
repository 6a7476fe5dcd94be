// CMethodStore: the device's methods by id.
#pragma once

#include "platform/base/Types.h"

#include <map>
#include <memory>
#include <vector>

class ICommonServices;
class IMethod;

// Owns its methods. Filled once at start-up, read on the command worker thread afterwards.
class CMethodStore {
public:
    explicit CMethodStore(ICommonServices* commonServices) : m_pCommonServices(commonServices) {}
    CMethodStore(const CMethodStore&) = delete;
    CMethodStore& operator=(const CMethodStore&) = delete;
    virtual ~CMethodStore();

    // A taken id is logged and the new method takes its place; the displaced one stays alive until
    // the store ends, since abort lists may still refer to it. The name is registered under the id.
    void AddMethod(LONG id, std::unique_ptr<IMethod> method);
    // Null, after an error entry, for an unknown id. Never throws.
    IMethod* GetMethod(LONG id) const;

private:
    std::map<LONG, std::unique_ptr<IMethod>> m_methods;
    std::vector<std::unique_ptr<IMethod>> m_displaced;
    ICommonServices* m_pCommonServices;
};
