// dtm_respack: packs the resources a manifest names into our resource container, as a file or as a
// C++ source that compiles the container into a library and registers it with the module.
//
//   dtm_respack container <manifest> <output>
//   dtm_respack source <manifest> <output.cpp>
//
// Manifest lines ("#" starts a comment; paths are relative to the manifest):
//   icon <id> <picture.txt | file.ico>
//   bitmap <id> <file.bmp>
//   string <id> <text to the end of the line>
// A picture is text: "palette <char> <AARRGGBB>" lines, then 16 rows of 16 characters; it becomes a
// 16 x 16 icon of 32 bits with alpha.
#include "platform/ui/ResourceContainer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kBitmap = 2;
constexpr uint16_t kString = 6;
constexpr uint16_t kGroupIcon = 14;
constexpr int kSide = 16;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "dtm_respack: %s\n", what.c_str());
    std::exit(1);
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail("cannot read " + path.string());
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A picture in text to an icon file with one 16 x 16 image of 32 bits.
std::vector<uint8_t> IconOfPicture(const fs::path& path) {
    std::ifstream in(path);
    if (!in)
        Fail("cannot read " + path.string());
    std::map<char, uint32_t> palette;
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("palette ", 0) == 0 && line.size() >= 18) {
            palette[line[8]] = uint32_t(std::stoul(line.substr(10, 8), nullptr, 16));
            continue;
        }
        rows.push_back(line);
    }
    if (rows.size() != kSide)
        Fail(path.string() + ": a picture has 16 rows");
    std::vector<uint8_t> image;
    Put(image, 40, 4);
    Put(image, kSide, 4);
    Put(image, kSide * 2, 4);
    Put(image, 1, 2);
    Put(image, 32, 2);
    for (int i = 0; i < 6; ++i)
        Put(image, 0, 4);
    for (int y = kSide - 1; y >= 0; --y) {
        if (rows[size_t(y)].size() != kSide)
            Fail(path.string() + ": a row has 16 characters");
        for (char c : rows[size_t(y)]) {
            auto it = palette.find(c);
            if (it == palette.end())
                Fail(path.string() + ": no colour for '" + std::string(1, c) + "'");
            Put(image, it->second, 4);
        }
    }
    image.insert(image.end(), size_t(4 * kSide), 0); // the AND mask: alpha decides
    std::vector<uint8_t> file;
    Put(file, 0, 2);
    Put(file, 1, 2);
    Put(file, 1, 2);
    file.push_back(kSide);
    file.push_back(kSide);
    Put(file, 0, 2);
    Put(file, 1, 2);
    Put(file, 32, 2);
    Put(file, uint32_t(image.size()), 4);
    Put(file, 6 + 16, 4);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

std::vector<uint8_t> Utf16(const std::string& utf8) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = c;
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (n > 1) {
            cp = c & (0x7F >> n);
            for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            Put(out, 0xD800 + (cp >> 10), 2);
            Put(out, 0xDC00 + (cp & 0x3FF), 2);
        } else {
            Put(out, cp, 2);
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "container" && std::string(argv[1]) != "source"))
        Fail("usage: dtm_respack container|source <manifest> <output>");
    fs::path manifest = argv[2];
    std::ifstream in(manifest);
    if (!in)
        Fail("cannot read " + manifest.string());
    std::vector<std::vector<uint8_t>> blobs;
    std::vector<std::pair<uint16_t, uint32_t>> keys;
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string kind;
        uint32_t id = 0;
        words >> kind >> id;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (!words && rest.empty())
            Fail(manifest.string() + ":" + std::to_string(lineNo) + ": kind, id and value expected");
        fs::path file = manifest.parent_path() / rest;
        if (kind == "icon") {
            blobs.push_back(file.extension() == ".txt" ? IconOfPicture(file) : ReadBytes(file));
            keys.emplace_back(kGroupIcon, id);
        } else if (kind == "bitmap") {
            blobs.push_back(ReadBytes(file));
            keys.emplace_back(kBitmap, id);
        } else if (kind == "string") {
            blobs.push_back(Utf16(rest));
            keys.emplace_back(kString, id);
        } else {
            Fail(manifest.string() + ":" + std::to_string(lineNo) + ": unknown kind " + kind);
        }
    }
    std::vector<ui::detail::CResourceEntry> entries;
    for (size_t i = 0; i < blobs.size(); ++i)
        entries.push_back(
            ui::detail::CResourceEntry{keys[i].first, keys[i].second, blobs[i].data(), blobs[i].size()});
    std::vector<uint8_t> container = ui::detail::PackResourceContainer(entries);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    if (std::string(argv[1]) == "container") {
        out.write(reinterpret_cast<const char*>(container.data()), std::streamsize(container.size()));
    } else {
        out << "// Generated by dtm_respack from " << manifest.filename().string() << ".\n"
            << "#include \"platform/ui/Resources.h\"\n#include \"platform/win32/Module.h\"\n\nnamespace {\n"
            << "alignas(4) const unsigned char kResources[] = {";
        for (size_t i = 0; i < container.size(); ++i)
            out << (i % 16 ? "" : "\n    ") << unsigned(container[i]) << ",";
        out << "\n};\nstruct CRegistration {\n"
            << "    CRegistration() { ui::RegisterModuleResources(win32::ThisModule(), kResources, sizeof "
               "kResources); }\n"
            << "    ~CRegistration() { ui::UnregisterModuleResources(win32::ThisModule()); }\n"
            << "} g_registration;\n} // namespace\n";
    }
    if (!out)
        Fail(std::string("cannot write ") + argv[3]);
    return 0;
}
