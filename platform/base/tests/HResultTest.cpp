#include "platform/base/HResult.h"

#include <gtest/gtest.h>

namespace {

TEST(HResultMessage, KnownCodesUseTheSystemTexts) {
    struct Case {
        HRESULT hr;
        const wchar_t* text;
    };
    const Case cases[] = {
        {E_FAIL, L"Unspecified error"},
        {E_POINTER, L"Invalid pointer"},
        {E_NOINTERFACE, L"No such interface supported"},
        {E_INVALIDARG, L"The parameter is incorrect."},
        {E_NOTIMPL, L"Not implemented"},
        {E_OUTOFMEMORY, L"Not enough memory resources are available to complete this operation."},
        {DISP_E_TYPEMISMATCH, L"Type mismatch."},
        {DISP_E_OVERFLOW, L"Out of present range."},
        {REGDB_E_CLASSNOTREG, L"Class not registered"},
        {CLASS_E_CLASSNOTAVAILABLE, L"ClassFactory cannot supply requested class"},
        {S_OK, L"The operation completed successfully."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HResultMessage(c.hr), c.text) << std::hex << c.hr;
}

TEST(HResultMessage, EveryDeclaredCodeHasText) {
    for (HRESULT hr : {E_ABORT,
                       E_UNEXPECTED,
                       E_ACCESSDENIED,
                       E_HANDLE,
                       E_PENDING,
                       DISP_E_UNKNOWNINTERFACE,
                       DISP_E_MEMBERNOTFOUND,
                       DISP_E_PARAMNOTFOUND,
                       DISP_E_UNKNOWNNAME,
                       DISP_E_BADVARTYPE,
                       DISP_E_EXCEPTION,
                       DISP_E_BADINDEX,
                       DISP_E_ARRAYISLOCKED,
                       DISP_E_BADPARAMCOUNT,
                       TYPE_E_ELEMENTNOTFOUND,
                       CLASS_E_NOAGGREGATION,
                       REGDB_E_WRITEREGDB,
                       REGDB_E_READREGDB,
                       REGDB_E_IIDNOTREG,
                       OLE_E_BLANK,
                       CO_E_NOTINITIALIZED,
                       CO_E_CLASSSTRING,
                       CO_E_OBJNOTCONNECTED,
                       CO_E_DLLNOTFOUND,
                       CO_E_ERRORINDLL,
                       RPC_E_CHANGED_MODE,
                       RPC_E_DISCONNECTED,
                       RPC_E_WRONG_THREAD,
                       RPC_E_CALL_REJECTED,
                       RPC_E_SERVERFAULT,
                       STG_E_INVALIDFUNCTION,
                       STG_E_FILENOTFOUND,
                       STG_E_ACCESSDENIED,
                       STG_E_INVALIDPOINTER,
                       STG_E_MEDIUMFULL,
                       STG_E_READFAULT,
                       STG_E_WRITEFAULT,
                       STG_E_INVALIDPARAMETER})
        EXPECT_EQ(HResultMessage(hr).rfind(L"Unknown error", 0), std::wstring::npos) << std::hex << hr;
}

TEST(HResultMessage, InterfaceCodesAndUnknownCodes) {
    EXPECT_EQ(HResultMessage(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x200)), L"IDispatch error #0");
    EXPECT_EQ(HResultMessage(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x201)), L"IDispatch error #1");
    EXPECT_EQ(HResultMessage(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0xFFFF)), L"IDispatch error #65023");
    // Below 0x200 the interface range belongs to COM itself.
    EXPECT_EQ(HResultMessage(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x1FF)), L"Unknown error 0x800401FF");
    EXPECT_EQ(HResultMessage(hr_(0x8123ABCD)), L"Unknown error 0x8123ABCD");
    EXPECT_EQ(HResultMessage(hr_(0x00040200)), L"Unknown error 0x00040200"); // success codes are no wCode
}

TEST(HResult, Macros) {
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_EQ(HRESULT_FROM_WIN32(5), E_ACCESSDENIED);
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
    EXPECT_EQ(HRESULT_CODE(E_INVALIDARG), 0x57);
    EXPECT_EQ(HRESULT_FACILITY(DISP_E_TYPEMISMATCH), static_cast<HRESULT>(FACILITY_DISPATCH));
}

} // namespace
