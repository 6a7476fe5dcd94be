// Cross-apartment proxy of another DTM's parameter interface.
#include "platform/com/Proxy.h"
#include "platform/fdt/FdtDtm.h"

namespace {

class CDtmParameterProxy : public com::CProxyBase<CDtmParameterProxy, IDtmParameter> {
    HRESULT GetParameters(BSTR parameterPath, BSTR* xmlDocument) override {
        return Forward(&IDtmParameter::GetParameters, parameterPath, xmlDocument);
    }
    HRESULT SetParameters(BSTR parameterPath, BSTR xmlDocument, VARIANT_BOOL* result) override {
        return Forward(&IDtmParameter::SetParameters, parameterPath, xmlDocument, result);
    }
};

} // namespace

DTM_REGISTER_PROXY(IDtmParameter, CDtmParameterProxy);
