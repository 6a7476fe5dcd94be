// The data-set stream a frame hands to IPersistStreamInit::Load: whatever it holds, loading either
// fails with a CBaseException or leaves a data set that saves into one that loads and saves the same.
#include "dtmbase/tests/DataSetRoundTrip.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An object in the stream would name its class: only an empty registry of our own may answer.
    static const bool isolated = fuzz::IsolateRegistry();
    (void)isolated;
    fuzz::Require(persisttest::SavesBackWhenLoaded(std::vector<unsigned char>(data, data + size)));
    return 0;
}
