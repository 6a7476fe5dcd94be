#include "dtmbase/Profibus/BusInformationFactory.h"

#include "common/StringUtilities.h"
#include "dtmbase/HART/SlaveAddressInfo.h"
#include "dtmbase/Profibus/MasterSlaveBusInfo.h"

std::unique_ptr<CBusInformation> CreateBusInformation(const std::wstring& busCategory) {
    if (CStringUtilities::Equals(busCategory, L"036D1499-387B-11D4-86E1-00E0987270B9", true))
        return std::make_unique<CMasterSlaveBusInfo>();
    if (CStringUtilities::Equals(busCategory, L"036D1498-387B-11D4-86E1-00E0987270B9", true))
        return std::make_unique<CSlaveAddressInfo>();
    // No further bus category registers a kind of its own.
    return nullptr;
}
