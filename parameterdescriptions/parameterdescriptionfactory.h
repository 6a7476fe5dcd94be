// Parameter descriptions by id, as a user control asks for them: made on the first request from the
// DTM's ControlData and parameter type, kept, and read again from the DTM on every later request.
#pragma once

#include "parameterdescriptions/parameterdescriptor.h"

#include <map>
#include <memory>

class IDirectParameterAccess {
public:
    virtual ~IDirectParameterAccess() = default;
    // Null when the parameter has no description. The descriptor stays the factory's; which typed
    // descriptor it is follows from its value type (dynamic_cast).
    virtual IParameterDescription* GetParameterDescription(LONG mode, LONG parameterId) = 0;
};

// A parameter without a description (type 4, 5 or one without a descriptor) is remembered as such
// and asked for no more; a descriptor keeps its class for the factory's life. A request that fails
// (a failing DTM call as _com_error, ControlData that is no document or a bit value that does not
// convert) caches nothing when it was the first for the id; a later one leaves the descriptor with
// what it had read. The control's user-interface thread only.
class CParameterDescriptionFactory final : public IDirectParameterAccess {
public:
    explicit CParameterDescriptionFactory(IParameterAccess* access) : m_access(access) {}

    IParameterDescription* GetParameterDescription(LONG mode, LONG parameterId) override;

private:
    std::unique_ptr<IParameterDescription> CreateDescription(LONG mode, LONG parameterId);

    CComPtr<IParameterAccess> m_access;
    std::map<LONG, std::unique_ptr<IParameterDescription>> m_descriptions;
};
