// The DTM's user interfaces hosted by the frame in frame windows, worked through the robot.
#pragma once

#include "frame/services/UserInterfaceRobot.h"
#include "frame/tests/EndToEnd.h"

#include <string>
#include <utility>

namespace endtoend {

class EndToEndUserInterface : public EndToEnd {
protected:
    // The function's user interface in its frame window; skips when the DTM names no server for it.
    std::wstring Host(Dtm& dtm, const wchar_t* functionId) {
        std::wstring invokeId;
        const auto failure =
            Frame().OpenUserInterface(dtm.tag, FunctionCallOf(functionId), nullptr, &invokeId);
        EXPECT_EQ(failure, std::nullopt) << *failure;
        if (!failure && !Frame().UserInterfaceWindow(invokeId)) {
            CloseUserInterface(invokeId);
            return {};
        }
        return invokeId;
    }
    frameservices::CUserInterfaceRobot Robot(const std::wstring& invokeId) {
        frameservices::CUserInterfaceRobot::Settings settings;
        settings.timeout = kWait;
        // The parent channel is busy while its record grows.
        settings.busy = [this, seen = std::size_t(0)]() mutable {
            const std::size_t now = m_parent ? m_parent->Records().size() : 0;
            return std::exchange(seen, now) != now;
        };
        return frameservices::CUserInterfaceRobot(Frame().UserInterfaceWindow(invokeId), settings);
    }
};

} // namespace endtoend
