// What every control of a view shares: its identity, the flags of its ControlData, its layout
// metrics, its state code with the state icon, and the window and text-measuring utilities.
#pragma once

#include "userinterface/ifdtcontrol.h"

#include "platform/base/Types.h"
#include "platform/xml/XmlDom.h"

#include <optional>
#include <string>
#include <vector>

class IApplicationView;
class IUIController;

constexpr int kDefaultLabelWidth = 160;

// The label width every control takes when it is constructed: the default, except while a view
// with auto-sized labels is built. User-interface thread.
extern int g_labelWidth;

// User-interface thread. The parent view and the controller are not owned; the controller may be
// null. Missing windows make the window utilities do nothing.
class CFdtControlBase : public IFdtControl, public ILayoutItem {
public:
    // iconToolTips: the state icon carries a tooltip for the states modified, refreshing and not
    // available; controls without a state icon pass false.
    CFdtControlBase(int controlId, IApplicationView* parentView, IUIController* controller,
                    bool iconToolTips);

    int GetControlId() override { return m_controlId; }
    std::wstring GetTag() override { return m_tag; }
    void SetContextValue(int value) override { m_contextValue = value; }
    void SetControlData(IXMLDOMNode*) override {}
    int GetControlState() override { return m_controlState; }

    // The enabled flag, while the controller allows editing; false without a controller.
    bool IsEnabled() override;
    // Sends the icon to an existing window; the previous icon, or null without the window.
    HICON SetStateIcon(HWND window, HICON icon) override;

    int GetContextValue() const { return m_contextValue; }
    void SetTag(const std::wstring& tag) { m_tag = tag; }
    void SetModified(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }
    void SetAvailable(bool available) { m_available = available; }
    bool IsAvailable() const { return m_available; }
    bool IsRefreshing() const { return m_refreshing; }
    // The control element was disabled: the control never becomes editable.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }
    // Attached to windows it neither created nor owns.
    void SetSubclassed(bool subclassed) { m_subclassed = subclassed; }
    bool IsSubclassed() const { return m_subclassed; }

    // The text may be empty: the error stands all the same.
    void SetSemanticError(const std::wstring& text);
    void ClearSemanticError();
    bool HasSemanticError() const { return m_semanticError; }
    std::wstring GetSemanticErrorText() const { return m_semanticErrorText; }

    void SetOverwriteWidth(int width) { m_controlWidth = width; }
    void SetOverwriteHeight(int height) { m_controlHeight = height; }
    void SetLabelLines(unsigned lines);
    // Two lines or more: that many text heights; fewer keep the height the control set.
    void UpdateLabelHeight();

    // The extent of the whole text in a device context of the parent view's window, with the font
    // selected when one is given.
    int GetTextWidth(const std::wstring& text, HFONT font = nullptr) const;
    int GetTextHeight(const std::wstring& text, HFONT font = nullptr) const;

    static std::wstring ReadWindowText(HWND window);
    static void SetWindowTextOf(HWND window, const std::wstring& text);
    // Grows the screen rectangle by the window's; an all-zero rectangle becomes the window's.
    static void UnionWindowRect(RECT& rect, HWND window);
    // Keeps the size and repaints.
    static void OffsetWindow(HWND window, int dx, int dy);
    // A visible child with no text and id 0, in the stock GUI font.
    static HWND CreateChildWindow(HWND parent, const wchar_t* className, RECT rect, DWORD style,
                                  DWORD exStyle = 0);
    static void SetDefaultFont(HWND window);
    // Destroys the window when it exists and forgets it.
    static void DestroyWindowOf(HWND& window);
    static void AddStyle(HWND window, DWORD style);

    // The controller's text for the states modified, refreshing and not available; empty for
    // the others and without a controller or text resource.
    std::wstring GetIconToolTipText(int state) const;

    // The readers of a control element or ControlData; a missing attribute never fails and every
    // comparison is exact. Only "1" sets modified or refreshing, only "0" clears available.
    void ReadModified(IXMLDOMNode* node);
    void ReadAvailable(IXMLDOMNode* node);
    void ReadRefreshing(IXMLDOMNode* node);
    void ReadSemanticError(IXMLDOMNode* node);
    // Present attributes become the window's text; absent ones leave it.
    void ReadUnit(IXMLDOMNode* node, HWND unitWindow);
    void ReadLabel(IXMLDOMNode* node, HWND labelWindow);
    // Present and not empty: the window's tooltip; present and empty: no tooltip; absent: as it was.
    void ReadToolTip(IXMLDOMNode* node, HWND window);
    // Disabled only by a present "enabled" that converts to false; one that does not convert
    // raises the conversion error with the flag unchanged.
    void ReadEnabled(IXMLDOMNode* node);
    // The attribute's text; none when the node lacks it.
    static std::optional<std::wstring> ReadAttribute(IXMLDOMNode* node, const wchar_t* xpath);

protected:
    // Shows the state's icon and tooltip on the icon window and tells the view when the state
    // changed. invalidText is the tooltip of the invalid state, shown with or without icon tooltips.
    void ShowControlState(int state, HWND iconWindow, const std::wstring& invalidText);
    // The label at (0, 0) and the state icon after it, showing the normal state, as children of
    // the parent view's window; the icon's right edge.
    int CreateLabelAndIcon(HWND& label, HWND& icon);
    // In place of creating them: marks the control subclassed and keeps the label and the state
    // icon that are windows, made to notify; they stay the dialog's.
    void AttachLabelAndIcon(HWND label, HWND icon, HWND& keptLabel, HWND& keptIcon);
    HWND ParentWindow() const;
    // The first of not available, refreshing, semantic error and modified that holds, shown with
    // the semantic-error text.
    void ShowFlagState(HWND iconWindow) { ShowFlagState(iconWindow, IsModified()); }
    // The same with the control's own modified condition.
    void ShowFlagState(HWND iconWindow, bool modified);

    // The item made of these windows, for the layout operations of the concrete controls.
    SIZE GetItemSize(const std::vector<HWND>& windows) const;
    POINT GetItemPosition(const std::vector<HWND>& windows) const;
    void MoveItemTo(const std::vector<HWND>& windows, int x, int y) const {
        MoveItemTo(windows, windows, x, y);
    }
    // Places the bounding windows' corner at (x, y), moving every window of the item by as much.
    void MoveItemTo(const std::vector<HWND>& bounding, const std::vector<HWND>& moved, int x, int y) const;

    IApplicationView* m_parentView;
    IUIController* m_controller;
    int m_controlId;
    int m_contextValue = 0;
    std::wstring m_tag;
    bool m_semanticError = false;
    std::wstring m_semanticErrorText;
    bool m_modified = false;
    bool m_available = true;
    bool m_subclassed = false;
    bool m_refreshing = false;
    bool m_enabled = true;
    bool m_readOnly = false;
    int m_labelWidth = g_labelWidth;
    int m_labelHeight = 0;
    int m_labelGap = 0;
    int m_iconGap = 0;
    int m_controlWidth = 0;
    int m_controlHeight = 0;
    int m_unitGap = 0;
    int m_unitWidth = 0;
    int m_unitHeight = 0;
    unsigned m_labelLines = 1;
    int m_controlState = 0;
    bool m_iconToolTips;

private:
    SIZE GetTextExtent(const std::wstring& text, HFONT font) const;
    static RECT GetItemScreenRect(const std::vector<HWND>& windows);
};
