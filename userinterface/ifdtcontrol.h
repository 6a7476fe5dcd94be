// A control of a view in its two roles: towards views and the factory (its windows, its data, its
// state) and towards the layout managers (its size, its place, its row and column hints).
#pragma once

#include "platform/base/Types.h"
#include "platform/xml/XmlDom.h"

#include <string>

class IFdtControl {
public:
    // Deleting a control through this interface frees the whole control object.
    virtual ~IFdtControl() = default;
    // Creates the windows as children of the parent view's window.
    virtual void CreateControl() = 0;
    // Destroys the windows the control created; windows it only attached to stay.
    virtual void DestroyControl() = 0;
    virtual void SetLabel(const std::wstring& text) = 0;
    // The element name of the control's class ("FdtTextControl", ...).
    virtual std::wstring GetControlType() = 0;
    virtual int GetControlId() = 0;
    virtual std::wstring GetTag() = 0;
    // The id of the view that owns the control.
    virtual void SetContextValue(int value) = 0;
    // A control element or a ControlData element.
    virtual void SetControlData(IXMLDOMNode* node) = 0;
    // A ControlState (0 normal ... 4 invalid).
    virtual int GetControlState() = 0;
    // Re-applies the enabled state to the windows, after the user level changed.
    virtual void UpdateEnabledState() = 0;
    // The enabled flag is set and the controller allows editing.
    virtual bool IsEnabled() = 0;
    // Sends the icon to the window when it exists; the previous icon, or none.
    virtual HICON SetStateIcon(HWND window, HICON icon) = 0;
};

class ILayoutItem {
public:
    virtual ~ILayoutItem() = default;
    // All windows of the control together.
    virtual SIZE GetSize() = 0;
    // Top-left corner of the bounding rectangle, in the parent view's client coordinates.
    virtual POINT GetPosition() = 0;
    // Moves every window by one offset, so the arrangement inside the item stays.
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
