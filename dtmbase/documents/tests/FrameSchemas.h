// Gives the process-wide loader the stand-in frame's FDT schemas, as the DTM sees them in a frame.
#pragma once

#include "common/XMLLoader.h"
#include "frame/schemas/SchemaFolder.h"

#include <gtest/gtest.h>

namespace doctest {

inline void UseFrameSchemas(frameschemas::Flavour flavour = frameschemas::Flavour::Fdt121) {
    std::wstring reason;
    CComPtr<IXMLDOMSchemaCollection> cache = frameschemas::LoadSchemaCache(flavour, &reason);
    ASSERT_TRUE(cache) << std::string(reason.begin(), reason.end());
    GetXMLLoader().SetSchemaCache(cache);
}

// The code of the CBaseException the action throws; 0 when it throws none.
template <class Action> USHORT CodeOf(Action&& action) {
    try {
        action();
    } catch (const CBaseException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

} // namespace doctest
