// Feeds arbitrary text to the device description reader: it either accepts the description or
// refuses it with a description::Error, and never crashes or hangs.
#include "DTMSpecific/generator/Description.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const description::Tables tables =
        description::ReadTables("code\tdictionary_key\tunit_name_in_words\thelp_"
                                "key\tsource\n32\tdegC\tDegrees Celsius\tdegrees_celsius_help\tx\n",
                                "units.tsv", "code\tcompany_key\tsource\n54\tOrbelle\tx\n", "companies.tsv");
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        description::Device device;
        description::Parse(text, "fuzz.desc", tables, device);
        description::Check(device);
        description::WriteTables(device);
        description::CollectTexts(device, tables);
    } catch (const description::Error&) {
    }
    try {
        description::ReadTables(text, "fuzz.tsv", text, "fuzz.tsv");
    } catch (const description::Error&) {
    }
    return 0;
}
