// A shown generic view whose controls the factory builds from single elements, with the robot that
// works them and helpers that read their geometry.
#pragma once

#include "userinterface/fdtcontrolfactory.h"
#include "userinterface/genericapplicationview.h"
#include "userinterface/globalutilities.h"
#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/ViewTestControl.h"
#include "userinterface/uievents.h"

#include "common/XMLComHelpers.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/ui/Input.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace uitest {

// Geometry as text, so that a failure shows the whole of it.
// A text data event as the edit model saw it.
struct FiredText {
    int viewId;
    int controlId;
    std::wstring tag;
    std::wstring value;
    bool valid;
};

// Keeps also what each action and text event carried to the edit model, and can answer a text
// event with a reply.
class CActionRecordingController : public CRecordingController {
public:
    bool FireEvent(CUIEventBase* event) override {
        if (auto* action = dynamic_cast<CActionEvent*>(event))
            resultData.push_back(action->GetResultData());
        if (auto* text = dynamic_cast<CTextDataSetEvent*>(event)) {
            texts.push_back(
                {text->GetViewId(), text->GetControlId(), text->GetTag(), text->GetValue(), text->IsValid()});
            if (!reply.empty())
                event->SetReplyText(reply);
        }
        return CRecordingController::FireEvent(event);
    }
    std::vector<std::wstring> resultData;
    std::vector<FiredText> texts;
    std::wstring reply; // empty: none
};

// Keeps the last tooltip text of each child besides showing it.
class CToolTipRecordingView : public CGenericApplicationView {
public:
    void SetToolTip(HWND child, const std::wstring& text) override {
        toolTips[child] = text;
        CGenericApplicationView::SetToolTip(child, text);
    }
    std::map<HWND, std::wstring> toolTips;
};

inline std::string Text(SIZE size) {
    return std::to_string(size.cx) + "x" + std::to_string(size.cy);
}
inline std::string Text(POINT point) {
    return std::to_string(point.x) + "," + std::to_string(point.y);
}
inline std::string Text(RECT rect) {
    return Text(POINT{rect.left, rect.top}) + "-" + Text(POINT{rect.right, rect.bottom});
}

class CFactoryViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(view.Create(host));
        view.SetController(&controller);
        view.ShowWindow(SW_SHOW);
    }
    template <class Control> Control* Build(const std::wstring& element) {
        document = CGlobalUtilities::LoadXmlDocument(L"<GenericView>" + element + L"</GenericView>");
        auto built = CFdtControlFactory::GetInstance().CreateControl(
            xmlcom::SelectSingleNode(document, L"/GenericView/*"), &view, &controller);
        auto* control = dynamic_cast<Control*>(built.get());
        EXPECT_TRUE(control);
        EXPECT_TRUE(view.AddControl(built.release()));
        robot.PumpUntilIdle();
        return control;
    }
    void Apply(IFdtControl* control, const std::wstring& data) {
        auto node = CGlobalUtilities::LoadXmlDocument(data);
        control->SetControlData(xmlcom::SelectSingleNode(node, L"/*"));
    }
    static RECT ChildRect(HWND window) {
        RECT rect{};
        ::GetWindowRect(window, &rect);
        ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    static int TextWidthIn(HWND window, const std::wstring& text) {
        CClientDC dc(window);
        HGDIOBJ previous =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)));
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        ::SelectObject(dc, previous);
        return extent.cx;
    }

    uitest::CViewHost host;
    CActionRecordingController controller;
    CToolTipRecordingView view;
    ui::CRobot robot;
    CComPtr<IXMLDOMDocument2> document;
};

} // namespace uitest
