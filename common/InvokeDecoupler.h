// CInvokeDecoupler: runs one function object on a new thread with its own apartment.
#pragma once

#include <memory>

// Work handed to CInvokeDecoupler; it runs alone on its thread, in a single-threaded apartment,
// and reaches interfaces of other apartments only through the global interface table.
class IDecoupledFunctionObject {
public:
    virtual ~IDecoupledFunctionObject() = default;
    virtual void Invoke() = 0;
};

// Stateless; may be a local object, since the thread owns only the function object. Nobody waits
// for the thread, and a failure of the function object is logged there (level 1).
class CInvokeDecoupler {
public:
    virtual ~CInvokeDecoupler() = default;

    // True once a thread runs that owns the object and deletes it after its Invoke. False for a
    // null object, or when no thread can be started: the object is then deleted without being run.
    bool Invoke(std::unique_ptr<IDecoupledFunctionObject> functionObject);
};
