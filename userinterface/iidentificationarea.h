// The header band of a user control: a device picture, three text lines and a logo.
#pragma once

#include "platform/base/Types.h"

#include <string>

// Pictures higher than the area fits are shown scaled to fit, keeping their aspect. A picture that
// cannot be loaded leaves that picture empty.
class IIdentificationArea {
public:
    virtual ~IIdentificationArea() = default;
    virtual bool SetTitle(const std::wstring& text) = 0;
    virtual bool SetSubtitle(const std::wstring& text) = 0;
    virtual bool SetInfoLine(const std::wstring& text) = 0;
    // The area keeps its own copy; the caller keeps its bitmap. Null does nothing.
    virtual void SetDeviceImage(HBITMAP bitmap) = 0;
    // A bitmap resource of the user control's own module.
    virtual void SetDeviceImageResource(UINT resourceId) = 0;
    virtual void SetDeviceImageFile(const std::wstring& path) = 0;
    virtual void SetLogo(HBITMAP bitmap) = 0;
    virtual void SetLogoResource(UINT resourceId) = 0;
    virtual void SetLogoFile(const std::wstring& path) = 0;
};
