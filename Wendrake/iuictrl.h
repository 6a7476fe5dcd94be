// The observe control's own interface and class: a dual interface without methods of its own, and
// the class the frame creates by "Wendrake.UICtrl".
#pragma once

#include "platform/com/Unknown.h"

struct IUICtrl : IDispatch {
protected:
    ~IUICtrl() = default;
};
DTM_INTERFACE_IID(IUICtrl, "{961079E6-910C-4A89-B38D-C5579046F538}");

inline constexpr CLSID CLSID_WendrakeUICtrl = DTM_GUID("{8F3CD540-4B14-43F3-8295-497FC674BC84}");
inline constexpr GUID LIBID_WendrakeLib = DTM_GUID("{527FF6D4-E04D-4E87-A537-246110BA37E0}");
inline constexpr GUID APPID_Wendrake = DTM_GUID("{7BFBD9F6-AD7B-4FA2-A800-4122DDC1D527}");
