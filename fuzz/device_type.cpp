// A device type description as the frame hands it in (InitNew, identification requests, a stored
// data set): loaded, read, extended, and its protocol lists built.
#include "common/BaseException.h"
#include "dtmbase/documents/DeviceType.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"
#include "platform/com/ComUtil.h"

#include <exception>

namespace {

template <class F> void Quietly(F action) {
    try {
        action();
    } catch (const CBaseException&) {
    } catch (const _com_error&) {
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDeviceType type;
    bool loaded = false;
    Quietly([&] {
        type.LoadFromXML(text::FromUtf8(fuzz::Bytes(data, size)));
        loaded = true;
    });
    if (!loaded)
        return 0;
    Quietly([&] { type.GetVerInfo_Name(); });
    Quietly([&] { type.GetVerInfo_Date(true); });
    Quietly([&] { type.GetManufacturerId(); });
    Quietly([&] { type.GetDeviceIcon(3); });
    Quietly([&] {
        int kind = 0;
        std::wstring label, location, parameters;
        type.GetDtmDocument(0, 1033, kind, label, location, parameters);
    });
    Quietly([&] { type.HasProtocol(L"036D1498-387B-11D4-86E1-00E0987270B9"); });
    Quietly([&] { type.ExtractSupportedProtocols(); });
    Quietly([&] { type.ExtractRequiredProtocols(); });
    Quietly([&] { type.AddDeviceIcon(3, L"icon.ico"); });
    // What was loaded must read back as an equal description.
    CDeviceType reread;
    reread.LoadFromXML(type.WriteToXML());
    fuzz::Require(reread.IsEqual(type));
    return 0;
}
