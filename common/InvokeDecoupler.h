// CInvokeDecoupler: runs one function object on a new thread with its own apartment.
#pragma once

#include "platform/base/Types.h"

#include <memory>

// Work handed to CInvokeDecoupler; it runs alone on its thread, in a single-threaded apartment,
// and reaches interfaces of other apartments only through the global interface table.
class IDecoupledFunctionObject {
public:
    virtual ~IDecoupledFunctionObject() = default;
    virtual void Invoke() = 0;
};

// Stateless; may be a local object, since the thread owns only the function object. A failure of
// the function object is logged there (level 1).
class CInvokeDecoupler {
public:
    virtual ~CInvokeDecoupler() = default;

    // True once a thread runs that owns the object and deletes it after its Invoke. False for a
    // null object, or when no thread can be started: the object is then deleted without being run.
    // With a thread pointer the caller gets the thread's handle to wait on and close (code of a
    // library must not run on once the library may go); without one nobody waits.
    bool Invoke(std::unique_ptr<IDecoupledFunctionObject> functionObject, HANDLE* thread = nullptr);
};
