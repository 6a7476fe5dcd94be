// Shared fixtures of the FDT document tests: failure capture, a status double, the frame's schemas.
#pragma once

#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "common/BaseException.h"
#include "common/XMLLoader.h"
#include "frame/schemas/SchemaFolder.h"
#include "platform/com/ComUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace doctest {

// What an action threw, in one comparable form.
struct Failure {
    enum Kind { None, Base, Com, Standard, Other } kind = None;
    USHORT code = 0;
    std::wstring message;
    std::wstring location;
    HRESULT hr = S_OK;
};

inline Failure FailureOf(const std::function<void()>& action) {
    Failure failure;
    try {
        action();
    } catch (const CBaseException& e) {
        failure.kind = Failure::Base;
        failure.code = e.GetErrorCode();
        failure.message = e.GetMessage();
        failure.location = e.GetLocation();
    } catch (const _com_error& e) {
        failure.kind = Failure::Com;
        failure.hr = e.Error();
    } catch (const std::exception& e) {
        failure.kind = Failure::Standard;
        const std::string what = e.what();
        failure.message.assign(what.begin(), what.end());
    } catch (...) {
        failure.kind = Failure::Other;
    }
    return failure;
}

inline USHORT CodeOf(const std::function<void()>& action) {
    const Failure failure = FailureOf(action);
    return failure.kind == Failure::Base ? failure.code : 0;
}

// A status that answers a settable DTM state, FDT version and tag.
class CStatusDouble : public CNullDTMStatus {
public:
    LONG GetState() override { return state; }
    LONG GetFdtVersion() override { return fdtVersion; }
    std::wstring GetTag() override { return tag; }

    LONG state = 5;
    LONG fdtVersion = 0;
    std::wstring tag = L"PT-101";
};

// Puts the frame's schemas of one flavour into the process-wide loader's cache for one scope.
class CFrameSchemas {
public:
    explicit CFrameSchemas(frameschemas::Flavour flavour = frameschemas::Flavour::Fdt121) {
        m_previous = GetXMLLoader().GetSchemaCache();
        std::wstring reason;
        CComPtr<IXMLDOMSchemaCollection> cache = frameschemas::LoadSchemaCache(flavour, &reason);
        EXPECT_TRUE(cache) << std::string(reason.begin(), reason.end());
        GetXMLLoader().SetSchemaCache(cache);
    }
    ~CFrameSchemas() { GetXMLLoader().SetSchemaCache(m_previous); }
    CFrameSchemas(const CFrameSchemas&) = delete;
    CFrameSchemas& operator=(const CFrameSchemas&) = delete;

    static bool Validates(frameschemas::Flavour flavour, const std::wstring& text,
                          std::wstring* reason = nullptr) {
        CComPtr<IXMLDOMSchemaCollection> cache = frameschemas::LoadSchemaCache(flavour);
        return cache && frameschemas::LoadValidated(cache, text, reason);
    }

private:
    CComPtr<IXMLDOMSchemaCollection> m_previous;
};

inline std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

} // namespace doctest
