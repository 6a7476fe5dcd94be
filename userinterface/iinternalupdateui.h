// What the controller tells the frame areas and the edit model of every DTM notification.
#pragma once

#include <string>

class IInternalUpdateUI {
public:
    virtual ~IInternalUpdateUI() = default;
    // data: the notification's data as text (for id 1 the DTM information document).
    virtual void OnUpdateUI(int id, const std::wstring& data) = 0;
};
