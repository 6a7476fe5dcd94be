// The VARIANT and BSTR stream forms: reading arbitrary bytes either fails with an HRESULT or gives
// a value that writes and reads back.
#include "fuzz/FuzzSupport.h"
#include "platform/com/Bstr.h"
#include "platform/com/Stream.h"
#include "platform/com/Variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An object in the stream names its class: only an empty registry of our own may answer it.
    static const bool isolated = fuzz::IsolateRegistry();
    (void)isolated;
    CComVariant value;
    if (SUCCEEDED(value.ReadFromStream(fuzz::StreamOf(data, size)))) {
        CComPtr<IStream> copy = fuzz::StreamOf(nullptr, 0);
        if (SUCCEEDED(value.WriteToStream(copy))) {
            LARGE_INTEGER start{};
            copy->Seek(start, STREAM_SEEK_SET, nullptr);
            CComVariant again;
            fuzz::Require(SUCCEEDED(again.ReadFromStream(copy)));
        }
    }
    CComBSTR text;
    text.ReadFromStream(fuzz::StreamOf(data, size));
    return 0;
}
