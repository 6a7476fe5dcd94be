// Checks that every source of a library includes headers only of itself and of the libraries it
// depends on, directly or through them, and that no library depends on one defined after it. The
// manifest, written by the build in build order, has one line per library: name, folder (relative
// to the source root), dependencies, test dependencies and, for a test executable, its files; the
// fields separated by tabs and the names in a field by spaces. A library's tests/ folder may also
// include what its test dependencies may. A test executable is checked over its files only, and
// depending on one reaches its own headers, not what it links.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Library {
    std::string folder;
    std::vector<std::string> deps;
    std::vector<std::string> testDeps;
    std::vector<std::string> files;
    size_t order = 0;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

bool ReadManifest(const std::string& path, std::map<std::string, Library>& libraries) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream parts(line);
        while (std::getline(parts, field, '\t'))
            fields.push_back(field);
        if (fields.size() < 2 || fields[0].empty())
            continue;
        fields.resize(5);
        const size_t order = libraries.size();
        libraries[fields[0]] =
            Library{fields[1], Split(fields[2], ' '), Split(fields[3], ' '), Split(fields[4], ' '), order};
    }
    return true;
}

void Close(const std::map<std::string, Library>& libraries, const std::string& name,
           std::set<std::string>& reached) {
    if (!reached.insert(name).second)
        return;
    const auto found = libraries.find(name);
    if (found == libraries.end() || !found->second.files.empty())
        return;
    for (const std::string& dep : found->second.deps)
        Close(libraries, dep, reached);
}

// The library whose folder holds the path most closely; empty when none does.
std::string Owner(const std::map<std::string, Library>& libraries, const std::string& path) {
    std::string owner;
    size_t longest = 0;
    for (const auto& [name, library] : libraries) {
        const std::string& folder = library.folder;
        if (folder.size() > longest && path.size() > folder.size() &&
            path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/') {
            owner = name;
            longest = folder.size();
        }
    }
    return owner;
}

// The quoted name of an #include line, or empty.
std::string IncludedPath(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return {};
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"')
        return {};
    const size_t end = line.find('"', i + 1);
    return end == std::string::npos ? std::string() : line.substr(i + 1, end - i - 1);
}

bool IsSource(const std::filesystem::path& path) {
    static const std::set<std::string> extensions{".h", ".hpp", ".inl", ".cpp", ".cc"};
    return extensions.count(path.extension().string()) != 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: CheckLayering <manifest> <source root>\n";
        return 2;
    }
    std::map<std::string, Library> libraries;
    if (!ReadManifest(argv[1], libraries)) {
        std::cerr << "cannot read the manifest " << argv[1] << "\n";
        return 2;
    }
    const std::filesystem::path root(argv[2]);
    size_t files = 0;
    size_t violations = 0;
    size_t laterDependencies = 0;
    for (const auto& [name, library] : libraries) {
        for (const std::string& dep : library.deps) {
            const auto found = libraries.find(dep);
            if (found == libraries.end() || found->second.order < library.order)
                continue;
            std::cout << library.folder << ": library '" << name << "' depends on '" << dep << "' of "
                      << found->second.folder << ", which comes later in the build order\n";
            ++laterDependencies;
        }
        std::set<std::string> allowed{name};
        for (const std::string& dep : library.deps)
            Close(libraries, dep, allowed);
        std::set<std::string> allowedInTests = allowed;
        for (const std::string& dep : library.testDeps)
            Close(libraries, dep, allowedInTests);
        std::vector<std::filesystem::path> sources;
        const bool testExecutable = !library.files.empty();
        for (const std::string& file : library.files)
            sources.push_back(root / file);
        const std::filesystem::path folder = root / library.folder;
        if (!testExecutable && std::filesystem::is_directory(folder))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
                if (entry.is_regular_file() && IsSource(entry.path()))
                    sources.push_back(entry.path());
        std::sort(sources.begin(), sources.end());
        for (const std::filesystem::path& source : sources) {
            const std::string relative = std::filesystem::relative(source, root).generic_string();
            if (!testExecutable && Owner(libraries, relative) != name)
                continue;
            ++files;
            const bool inTests = testExecutable || relative.compare(0, library.folder.size() + 7,
                                                                    library.folder + "/tests/") == 0;
            const std::set<std::string>& permitted = inTests ? allowedInTests : allowed;
            std::ifstream in(source);
            std::string line;
            for (size_t number = 1; std::getline(in, line); ++number) {
                const std::string included = IncludedPath(line);
                if (included.empty())
                    continue;
                const std::string target = Owner(libraries, included);
                // Two test executables may share a folder and its helpers.
                if (target.empty() || permitted.count(target) ||
                    libraries.at(target).folder == library.folder)
                    continue;
                std::cout << relative << ":" << number << ": library '" << name << "' includes \"" << included
                          << "\" of library '" << target << "', which it does not depend on\n";
                ++violations;
            }
        }
    }
    std::cout << files << " files of " << libraries.size() << " libraries checked, " << violations
              << " forbidden includes, " << laterDependencies << " dependencies on later libraries\n";
    return violations == 0 && laterDependencies == 0 ? 0 : 1;
}
