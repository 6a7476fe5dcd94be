// A control of a view in its two roles: towards views and factories (windows, data, state) and
// towards the layout managers (size, position and placement hints).
#pragma once

#include "platform/base/Types.h"
#include "platform/xml/XmlDom.h"

#include <string>

class IFdtControl {
public:
    // Deleting through the interface frees the whole control.
    virtual ~IFdtControl() = default;
    // The windows, as children of the parent view's window.
    virtual void CreateControl() = 0;
    // Only the windows the control created; windows it attached to stay.
    virtual void DestroyControl() = 0;
    // The label; for a button, an image or a caption the window text.
    virtual void SetLabel(const std::wstring& text) = 0;
    // The element name of the control's class ("FdtTextControl", ...).
    virtual std::wstring GetControlType() = 0;
    virtual int GetControlId() = 0;
    virtual std::wstring GetTag() = 0;
    // The id of the view that owns the control.
    virtual void SetContextValue(int value) = 0;
    // A control element or a ControlData element.
    virtual void SetControlData(IXMLDOMNode* node) = 0;
    // A ControlState (common/UserInterfaceIds.h).
    virtual int GetControlState() = 0;
    // After a change of the user level.
    virtual void UpdateEnabledState() = 0;
};

// Placement hints with their state; size, position and moving come from each control.
class ILayoutItem {
public:
    virtual ~ILayoutItem() = default;
    // All windows of the item together.
    virtual SIZE GetSize() = 0;
    // The top-left corner of the item in the client coordinates of the parent view's window.
    virtual POINT GetPosition() = 0;
    // Moves every window by one offset, so that the item's top-left corner lands on (x, y).
    virtual void MoveTo(int x, int y) = 0;
    virtual int GetGroupType() { return m_groupType; }
    virtual bool IsNewRow() { return m_newRow; }
    virtual void SetNewRow(bool newRow) { m_newRow = newRow; }
    virtual int GetColumn() { return m_column; }
    virtual void SetColumn(int column) { m_column = column; }
    void SetGroupType(int groupType) { m_groupType = groupType; }

private:
    int m_groupType = 0;
    bool m_newRow = true;
    int m_column = 0;
};
