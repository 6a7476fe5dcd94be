#include "DeviceModel/CustomInitializers.h"

#include "common/BaseException.h"
#include "platform/com/ComUtil.h"

#include <exception>
#include <functional>

namespace {

// The converting guard with a plain location and a placeholder in place of the throw. The generated
// bodies have logged what they caught themselves, so the placeholder is only evaluated, not reported.
CBaseException RunGuarded(const std::wstring& location, const std::function<void()>& body) {
    CBaseException placeholder;
    try {
        body();
    } catch (const CBaseException& e) {
        placeholder = CBaseException(location, e);
    } catch (const _com_error& e) {
        placeholder = CBaseException(location, e);
    } catch (const wchar_t* text) {
        placeholder = CBaseException(location, std::wstring(text ? text : L""), std::wstring());
    } catch (const std::exception& e) {
        placeholder = CBaseException(location, e);
    } catch (const IBaseExceptionAdapter& e) {
        placeholder = CBaseException(location, e);
    } catch (...) {
        placeholder = CBaseException(location, ERR_UNKNOWN_ERROR, std::wstring());
    }
    return placeholder;
}

} // namespace

void CParameterInitializerCustom::Initialize() {
    if (m_generated)
        RunGuarded(L"CParameterInitializerCustom::Initialize()", [this] { m_generated->Initialize(); });
}

void CCommandInitializerCustom::Initialize() {
    if (m_generated)
        RunGuarded(L"CCommandInitializerCustom::Initialize()", [this] { m_generated->Initialize(); });
}
