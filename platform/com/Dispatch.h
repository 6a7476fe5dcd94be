// Late-bound calls as a dispatch interface's caller and callee see them: the argument block of
// IDispatch::Invoke and its flags. Arguments lie in rgvarg in reverse order (the last argument
// first), named arguments before the positional ones.
#pragma once

#include "platform/com/Variant.h"

#include <vector>

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;

struct DISPPARAMS {
    VARIANTARG* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

struct EXCEPINFO {
    WORD wCode = 0;
    WORD wReserved = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    BSTR bstrHelpFile = nullptr;
    DWORD dwHelpContext = 0;
    void* pvReserved = nullptr;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*) = nullptr;
    HRESULT scode = S_OK;
};

namespace com {

// Calls a method by DISPID with the arguments in their natural order (first argument first); the
// arguments are copied into the block in the reverse order Invoke expects and freed afterwards.
HRESULT InvokeMethod(IDispatch* target, DISPID id, const std::vector<VARIANT>& args,
                     VARIANT* result = nullptr);

// The positional argument `index` (0 = first argument) of a block, or nullptr when it has fewer.
VARIANTARG* DispatchArgument(DISPPARAMS* params, UINT index);

} // namespace com
