#include "platform/com/Dispatch.h"

namespace com {

HRESULT InvokeMethod(IDispatch* target, DISPID id, const std::vector<VARIANT>& args, VARIANT* result) {
    if (!target)
        return E_POINTER;
    std::vector<VARIANT> reversed(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        VariantInit(&reversed[i]);
        HRESULT hr = VariantCopy(&reversed[i], &args[args.size() - 1 - i]);
        if (FAILED(hr)) {
            for (size_t j = 0; j < i; ++j)
                VariantClear(&reversed[j]);
            return hr;
        }
    }
    DISPPARAMS params;
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    params.cArgs = static_cast<UINT>(reversed.size());
    HRESULT hr = target->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
    for (VARIANT& v : reversed)
        VariantClear(&v);
    return hr;
}

VARIANTARG* DispatchArgument(DISPPARAMS* params, UINT index) {
    if (!params || !params->rgvarg || index >= params->cArgs - params->cNamedArgs ||
        params->cNamedArgs > params->cArgs)
        return nullptr;
    return &params->rgvarg[params->cArgs - 1 - index];
}

} // namespace com
