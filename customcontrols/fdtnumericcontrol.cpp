#include "customcontrols/fdtnumericcontrol.h"

#include "userinterface/globalutilities.h"

#include "common/StringUtilities.h"

#include <exception>

void CFdtNumericControl::SetControlData(IXMLDOMNode* node) {
    if (const auto value = ReadAttribute(node, L"./@value"))
        CGlobalUtilities::SetAttribute(node, L".", L"value", CStringUtilities::Trim(*value));
    CFdtTextControl::SetControlData(node);
    try {
        if (const auto type = ReadAttribute(node, L"./@valueType"); type && !type->empty())
            m_filter.SetValueType(*type);
        if (const auto format = ReadAttribute(node, L"./@editFormat"); format && !format->empty())
            m_filter.ParseEditFormat(*format);
        if (const auto minimum = ReadAttribute(node, L"./@min"); minimum && !minimum->empty())
            m_filter.SetMinimum(*minimum);
        if (const auto maximum = ReadAttribute(node, L"./@max"); maximum && !maximum->empty())
            m_filter.SetMaximum(*maximum);
    } catch (const std::exception&) {
        // A bound that is no number: the settings before it stay.
    }
}

LRESULT CFdtNumericControl::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    DWORD start = 0, end = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // A refused character is swallowed; an accepted one goes on to the edit.
    handled = !m_filter.Accepts(ReadWindowText(m_hWnd), start, end, static_cast<wchar_t>(wParam));
    return 0;
}
