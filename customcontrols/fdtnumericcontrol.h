// A parameter's number as a text field whose edit refuses, key by key, every character that would
// make the text an invalid number for the value type, edit format and range of its ControlData.
#pragma once

#include "customcontrols/numericinputfilter.h"
#include "userinterface/fdttextcontrol.h"

#include <string>

// Pasted text and the DTM's values are not filtered: the validator and the DTM judge them at the
// commit.
class CFdtNumericControl : public CFdtTextControl {
public:
    BEGIN_MSG_MAP(CFdtNumericControl)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    CHAIN_MSG_MAP(CFdtTextControl)
    END_MSG_MAP()

    using CFdtTextControl::CFdtTextControl;

    std::wstring GetControlType() override { return L"FdtNumericControl"; }
    // The value is shown, and left in the node, without the white space around it. A value type,
    // edit format or bound the data lacks keeps the earlier one; a bound that does not convert
    // ends the update there.
    void SetControlData(IXMLDOMNode* node) override;
    void SetValueType(const std::wstring& name) { m_filter.SetValueType(name); }
    void ParseEditFormat(const std::wstring& format) { m_filter.ParseEditFormat(format); }
    const CNumericInputFilter& GetInputFilter() const { return m_filter; }

protected:
    std::wstring CommittedText(const std::wstring& text) const override {
        return m_filter.CommittedText(text);
    }

private:
    LRESULT OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled);

    CNumericInputFilter m_filter;
};
