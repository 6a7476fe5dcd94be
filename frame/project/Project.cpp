#include "frame/project/Project.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frameproject {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Text as printable ASCII: every byte of its UTF-8 outside '!'..'~', and '%', as %XX.
std::string Escape(std::wstring_view text) {
    std::string out;
    for (unsigned char c : text::ToUtf8(text)) {
        if (c > 0x20 && c < 0x7F && c != '%') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::optional<std::wstring> Unescape(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            bytes += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c > 0x20 && c < 0x7F) {
            bytes += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    // Only text that survives the round trip: a stray byte would come back as another string.
    std::wstring wide = text::FromUtf8(bytes);
    if (text::ToUtf8(wide) != bytes)
        return std::nullopt;
    return wide;
}

std::optional<std::vector<std::uint8_t>> DecodeHex(std::string_view text) {
    if (text.size() % 2)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}
    bool AtEnd() const { return m_pos == m_text.size(); }
    int Number() const { return m_line; }
    // The next line without its '\n'; none when the text ends without one (a cut file).
    std::optional<std::string_view> Next() {
        const std::size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        ++m_line;
        return line;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 0;
};

// "key value" -> value, when the line has that key.
std::optional<std::string_view> Field(std::string_view line, std::string_view key) {
    if (line.size() < key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != ' ')
        return std::nullopt;
    return line.substr(key.size() + 1);
}

std::string Name(int number, const std::wstring& tag) {
    std::string name = "entry " + std::to_string(number);
    if (!tag.empty())
        name += " \"" + text::ToUtf8(tag) + "\"";
    return name;
}

} // namespace

ProjectEntry* CProject::Find(std::wstring_view systemTag) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const ProjectEntry& e) { return e.systemTag == systemTag; });
    return it == m_entries.end() ? nullptr : &*it;
}

bool CProject::Add(ProjectEntry entry) {
    if (entry.systemTag.empty() || Find(entry.systemTag))
        return false;
    m_entries.push_back(std::move(entry));
    return true;
}

bool CProject::Remove(std::wstring_view systemTag) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const ProjectEntry& e) { return e.systemTag == systemTag; });
    if (it == m_entries.end())
        return false;
    m_entries.erase(it);
    return true;
}

std::string CProject::Serialize() const {
    std::string out = std::string(kMagic) + " " + std::to_string(kFormatVersion) + "\n";
    for (const ProjectEntry& e : m_entries) {
        out += "entry\n";
        out += "tag " + Escape(e.systemTag) + "\n";
        out += "progid " + Escape(e.progId) + "\n";
        out += "clsid " + text::ToUtf8(GuidToString(e.classId)) + "\n";
        out += "stream ";
        for (std::uint8_t b : e.stream) {
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        out += "\n";
        for (const std::wstring& line : e.auditTrail)
            out += "audit " + Escape(line) + "\n";
        out += "end\n";
    }
    return out;
}

std::optional<ProjectError> CProject::Parse(std::string_view text) {
    LineReader reader(text);
    auto fail = [&](std::string message) {
        return ProjectError{"line " + std::to_string(reader.Number()) + ": " + std::move(message)};
    };
    const auto header = reader.Next();
    if (!header || !Field(*header, kMagic))
        return fail("not a project file");
    if (*Field(*header, kMagic) != std::to_string(kFormatVersion))
        return fail("unsupported project version \"" + std::string(*Field(*header, kMagic)) + "\"");

    std::vector<ProjectEntry> entries;
    while (!reader.AtEnd()) {
        ProjectEntry entry;
        const int number = static_cast<int>(entries.size()) + 1;
        auto next = [&]() { return reader.Next(); };
        auto line = next();
        if (!line || *line != "entry")
            return fail("expected \"entry\"");
        // Every field once, in this order; audit lines then "end".
        line = next();
        const auto tagText = line ? Field(*line, "tag") : std::nullopt;
        const auto tag = tagText ? Unescape(*tagText) : std::nullopt;
        if (!tag || tag->empty())
            return fail(Name(number, {}) + ": missing or malformed system tag");
        entry.systemTag = *tag;
        const std::string name = Name(number, entry.systemTag);
        if (std::any_of(entries.begin(), entries.end(),
                        [&](const ProjectEntry& e) { return e.systemTag == *tag; }))
            return fail(name + ": system tag used twice");

        line = next();
        const auto progText = line ? Field(*line, "progid") : std::nullopt;
        const auto progId = progText ? Unescape(*progText) : std::nullopt;
        if (!progId || progId->empty())
            return fail(name + ": missing or malformed ProgID");
        entry.progId = *progId;

        line = next();
        const auto clsidText = line ? Field(*line, "clsid") : std::nullopt;
        const auto clsid = clsidText ? GuidFromString(text::FromUtf8(*clsidText)) : std::nullopt;
        if (!clsid || clsidText->size() != 38)
            return fail(name + ": missing or malformed class id");
        entry.classId = *clsid;

        line = next();
        const auto streamText = line ? Field(*line, "stream") : std::nullopt;
        const auto stream = streamText ? DecodeHex(*streamText) : std::nullopt;
        if (!stream)
            return fail(name + ": data-set stream cannot be decoded");
        entry.stream = std::move(*stream);

        for (;;) {
            line = next();
            if (!line)
                return fail(name + ": cut short");
            if (*line == "end")
                break;
            const auto auditText = Field(*line, "audit");
            const auto audit = auditText ? Unescape(*auditText) : std::nullopt;
            if (!audit)
                return fail(name + ": unexpected line");
            entry.auditTrail.push_back(*audit);
        }
        entries.push_back(std::move(entry));
    }
    m_entries = std::move(entries);
    return std::nullopt;
}

FileOps FileOps::Posix() {
    FileOps ops;
    ops.write = [](int fd, const void* data, std::size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(fd, p, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    };
    ops.sync = [](int fd) { return ::fsync(fd) == 0; };
    ops.rename = [](const std::string& from, const std::string& to) {
        return ::rename(from.c_str(), to.c_str()) == 0;
    };
    ops.syncFolder = [](const std::string& folder) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            return false;
        // A file system that cannot sync a folder says EINVAL; there is nothing more to do then.
        const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
        const int error = errno;
        ::close(dir);
        errno = error;
        return synced;
    };
    return ops;
}

std::optional<ProjectError> LoadProject(const std::string& path, CProject& project, bool allowMissing) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT && allowMissing) {
            project = CProject();
            return std::nullopt;
        }
        return ProjectError{"cannot open project \"" + path + "\": " + std::strerror(errno)};
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return ProjectError{"cannot read project \"" + path + "\": " + std::strerror(error)};
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (auto error = project.Parse(text)) {
        error->message = "project \"" + path + "\" refused: " + error->message;
        return error;
    }
    return std::nullopt;
}

std::optional<ProjectError> SaveProject(const std::string& path, const CProject& project,
                                        const FileOps& ops) {
    // A name of its own per save: two savers of one project never write into one file.
    std::string temporary = path + ".new-XXXXXX";
    const std::string text = project.Serialize();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0)
        ::fchmod(fd, 0644);
    if (fd < 0)
        return ProjectError{"cannot save project \"" + path + "\": " + std::strerror(errno)};
    const char* failed = nullptr;
    int error = 0;
    auto step = [&](const char* name, bool ok) {
        if (!failed && !ok) {
            failed = name;
            error = errno;
        }
    };
    step("write", ops.write(fd, text.data(), text.size()));
    step("flush", failed || ops.sync(fd));
    step("write", ::close(fd) == 0 || failed);
    step("rename", failed || ops.rename(temporary, path));
    const auto why = [&] {
        return std::string(" (") + failed + "): " + (error ? std::strerror(error) : "failed");
    };
    if (failed) {
        ::unlink(temporary.c_str());
        return ProjectError{"cannot save project \"" + path + "\"" + why()};
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    step("flush folder", ops.syncFolder(folder));
    if (failed)
        return ProjectError{"project \"" + path + "\" saved but not yet safe on disk" + why()};
    return std::nullopt;
}

} // namespace frameproject
