// The device description generator: reads the description files and the common tables, writes the
// declaration tables and the language file with the texts of the generated keys.
//
//   dtm_generator --units <tsv> --companies <tsv> --language <xml> --tables <cpp out>
//                 --texts <xml out> <description>...
#include "DTMSpecific/generator/Description.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw description::Error(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw description::Error(path + ": cannot be written");
}

} // namespace

int main(int argc, char** argv) {
    std::string units, companies, language, tables, texts;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&](std::string& target) {
            if (i + 1 >= argc) {
                std::cerr << "dtm_generator: " << arg << " needs a value\n";
                std::exit(2);
            }
            target = argv[++i];
        };
        if (arg == "--units")
            next(units);
        else if (arg == "--companies")
            next(companies);
        else if (arg == "--language")
            next(language);
        else if (arg == "--tables")
            next(tables);
        else if (arg == "--texts")
            next(texts);
        else
            files.push_back(arg);
    }
    if (units.empty() || companies.empty() || language.empty() || tables.empty() || texts.empty() ||
        files.empty()) {
        std::cerr << "usage: dtm_generator --units <tsv> --companies <tsv> --language <xml> --tables <cpp> "
                     "--texts <xml> <description>...\n";
        return 2;
    }
    try {
        const auto commonTables = description::ReadTables(Read(units), units, Read(companies), companies);
        description::Device device;
        for (const auto& file : files)
            description::Parse(Read(file), file, commonTables, device);
        description::Check(device);
        Write(tables, description::WriteTables(device));
        Write(texts,
              description::MergeTexts(Read(language), description::CollectTexts(device, commonTables)));
    } catch (const description::Error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
