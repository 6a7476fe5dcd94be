#include "DeviceModel/Methods/CaughtError.h"

#include "DeviceModel/BuiltInAbortException.h"
#include "common/BaseException.h"
#include "platform/base/Text.h"
#include "platform/com/ComUtil.h"

#include <exception>

std::wstring CaughtErrorText() {
    try {
        throw;
    } catch (const CBaseException& e) {
        return e.GetDescription();
    } catch (const _com_error& e) {
        return FormatComError(e);
    } catch (const std::exception& e) {
        return text::FromUtf8(e.what());
    } catch (const CBuiltInAbortException& e) {
        return e.m_text;
    } catch (const IBaseExceptionAdapter& e) {
        return e.GetDescription();
    } catch (...) {
        return L"Unknown error";
    }
}
