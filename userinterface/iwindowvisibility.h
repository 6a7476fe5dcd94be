// Whether a frame area is meant to be shown. The flag only: the controller shows or hides the
// window and the host lays the frame out again.
#pragma once

class IWindowVisibility {
public:
    virtual ~IWindowVisibility() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;
};
