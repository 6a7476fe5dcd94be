// What the entry points of CDTMBase's source files share: the entry frame for a member of
// CDTMBase, and the validation of outgoing documents.
#pragma once

#include "common/BaseException.h"
#include "common/XMLLoader.h"
#include "dtmbase/EntryPoint.h"
#include "dtmbase/documents/FdtVersionExtender.h"
#include "dtmbase/documents/XMLTagFilter.h"
#include "platform/com/Bstr.h"

#include <string>

// Inside a member of CDTMBase: the entry frame named name, with the DTM's tag and status.
#define DTM_ENTRY(name) CEntryPoint(GetTag(), BaseStatus(), name, DTM_SOURCE_FILE, __LINE__)
// The unchecked frame under the DTM's tag, for the entry points that make their own checks.
#define DTM_UNCHECKED_ENTRY(name)                                                                            \
    CEntryPoint(CEntryPoint::kUnchecked, GetTag(), name, DTM_SOURCE_FILE, __LINE__)

// A document the frame's schemas reject goes out cut down to what the frame's FDT version knows;
// a second rejection is thrown with the location.
template <class Filter>
void ValidateOrFilter(std::wstring& text, CFdtVersionExtenderBase* extender, const std::wstring& location,
                      Filter filter) {
    try {
        GetXMLLoader().Validate(L"", text, true);
    } catch (const CBaseException&) {
        if (extender)
            (extender->GetTagFilter()->*filter)(text);
        GetXMLLoader().Validate(location, text, true);
    }
}
