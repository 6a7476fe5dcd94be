#include "platform/ui/HtmlPage.h"

#include <algorithm>
#include <cwctype>

namespace ui {
namespace {

constexpr int kMaxDepth = 64; // nesting counted for lists, bold, italic
constexpr int kMaxImageSide = 2048;

// UTF-8 as far as it is valid; any other byte stands for itself (Latin-1).
std::wstring Decode(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        if (c >= 0xF5)
            extra = 0;
        char32_t code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
        bool valid = extra > 0 && i + size_t(extra) < bytes.size();
        for (int k = 1; valid && k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(bytes[i + size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (valid && (code < 0x110000) && !(code >= 0xD800 && code < 0xE000) &&
            !(extra == 2 && code < 0x800) && !(extra == 3 && code < 0x10000)) {
            out += static_cast<wchar_t>(code);
            i += size_t(extra) + 1;
        } else {
            out += static_cast<wchar_t>(c);
            ++i;
        }
    }
    return out;
}

bool StartsWithNoCase(std::wstring_view text, size_t at, std::wstring_view prefix) {
    if (at > text.size() || text.size() - at < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (wchar_t(std::towlower(text[at + i])) != prefix[i])
            return false;
    return true;
}

std::wstring Lower(std::wstring s) {
    for (auto& c : s)
        c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// Character references: the named ones of plain text, and numbers.
std::wstring DecodeEntities(std::wstring_view text) {
    static constexpr struct {
        const wchar_t* name;
        wchar_t c;
    } kNames[] = {{L"amp", L'&'},   {L"lt", L'<'},      {L"gt", L'>'},      {L"quot", L'"'},
                  {L"apos", L'\''}, {L"nbsp", 0xA0},    {L"copy", 0xA9},    {L"reg", 0xAE},
                  {L"deg", 0xB0},   {L"micro", 0xB5},   {L"auml", 0xE4},    {L"ouml", 0xF6},
                  {L"uuml", 0xFC},  {L"Auml", 0xC4},    {L"Ouml", 0xD6},    {L"Uuml", 0xDC},
                  {L"szlig", 0xDF}, {L"ndash", 0x2013}, {L"mdash", 0x2014}, {L"trade", 0x2122}};
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'&') {
            out += text[i];
            continue;
        }
        size_t end = text.find(L';', i);
        if (end == std::wstring_view::npos || end - i > 10) {
            out += text[i];
            continue;
        }
        std::wstring_view name = text.substr(i + 1, end - i - 1);
        char32_t code = 0;
        bool known = false;
        if (name.size() > 1 && name[0] == L'#') {
            bool hex = name[1] == L'x' || name[1] == L'X';
            std::wstring_view digits = name.substr(hex ? 2 : 1);
            known = !digits.empty();
            for (wchar_t d : digits) {
                int v = d >= L'0' && d <= L'9'          ? d - L'0'
                        : hex && d >= L'a' && d <= L'f' ? d - L'a' + 10
                        : hex && d >= L'A' && d <= L'F' ? d - L'A' + 10
                                                        : -1;
                if (v < 0 || code > 0x10FFFF) {
                    known = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + char32_t(v);
            }
            if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
                code = 0xFFFD;
        } else {
            for (const auto& n : kNames)
                if (name == n.name) {
                    code = n.c;
                    known = true;
                }
        }
        if (!known) {
            out += text[i];
            continue;
        }
        out += static_cast<wchar_t>(code);
        i = end;
    }
    return out;
}

struct Tag {
    std::wstring name; // lower case
    bool end = false;
    std::vector<std::pair<std::wstring, std::wstring>> attributes; // names in lower case
    std::wstring Attribute(std::wstring_view wanted) const {
        for (const auto& [n, v] : attributes)
            if (n == wanted)
                return v;
        return {};
    }
};

// Reads the tag starting at `at` ('<'); false when it is no tag (its '<' is text then).
bool ReadTag(std::wstring_view text, size_t& at, Tag& tag) {
    size_t i = at + 1;
    tag = Tag{};
    if (i < text.size() && text[i] == L'/') {
        tag.end = true;
        ++i;
    }
    if (i >= text.size() || !std::iswalpha(text[i]))
        return false;
    while (i < text.size() && (std::iswalnum(text[i]) || text[i] == L'-' || text[i] == L':'))
        tag.name += static_cast<wchar_t>(std::towlower(text[i++]));
    while (i < text.size() && text[i] != L'>') {
        if (std::iswspace(text[i]) || text[i] == L'/') {
            ++i;
            continue;
        }
        std::wstring name;
        while (i < text.size() && !std::iswspace(text[i]) && text[i] != L'=' && text[i] != L'>' &&
               text[i] != L'/')
            name += static_cast<wchar_t>(std::towlower(text[i++]));
        while (i < text.size() && std::iswspace(text[i]))
            ++i;
        std::wstring value;
        if (i < text.size() && text[i] == L'=') {
            ++i;
            while (i < text.size() && std::iswspace(text[i]))
                ++i;
            if (i < text.size() && (text[i] == L'"' || text[i] == L'\'')) {
                wchar_t quote = text[i++];
                size_t end = text.find(quote, i);
                if (end == std::wstring_view::npos)
                    end = text.size();
                value = text.substr(i, end - i);
                i = end < text.size() ? end + 1 : end;
            } else {
                while (i < text.size() && !std::iswspace(text[i]) && text[i] != L'>')
                    value += text[i++];
            }
        }
        if (name.empty())
            ++i;
        else
            tag.attributes.emplace_back(std::move(name), DecodeEntities(value));
    }
    at = i < text.size() ? i + 1 : text.size();
    return true;
}

// Past the end tag of `name` (or the end of the text), from `at`.
size_t SkipPast(std::wstring_view text, size_t at, std::wstring_view name) {
    std::wstring closing = L"</" + std::wstring(name);
    for (size_t i = at; i < text.size(); ++i)
        if (text[i] == L'<' && StartsWithNoCase(text, i, closing)) {
            size_t end = text.find(L'>', i);
            return end == std::wstring_view::npos ? text.size() : end + 1;
        }
    return text.size();
}

int Number(const std::wstring& text) {
    int v = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        v = std::min(v * 10 + (c - L'0'), 1000000);
    }
    return v;
}

// content="5; url=page.htm"
std::optional<HtmlRefresh> ReadRefresh(const std::wstring& content) {
    HtmlRefresh refresh;
    refresh.seconds = std::min(Number(content), 86400);
    size_t url = Lower(content).find(L"url=");
    if (url == std::wstring::npos)
        return std::nullopt;
    std::wstring target = content.substr(url + 4);
    while (!target.empty() &&
           (std::iswspace(target.back()) || target.back() == L'\'' || target.back() == L'"'))
        target.pop_back();
    size_t first = target.find_first_not_of(L" \t'\"");
    if (first == std::wstring::npos)
        return std::nullopt;
    refresh.url = target.substr(first);
    return refresh;
}

// Builds the blocks as the tokens come.
class CBuilder {
public:
    explicit CBuilder(CHtmlPage& page) : m_page(page) {}

    void Text(std::wstring_view raw) {
        if (m_inTitle) {
            m_page.title += DecodeEntities(raw);
            return;
        }
        if (m_inHead)
            return;
        std::wstring text = DecodeEntities(raw);
        std::wstring collapsed;
        for (wchar_t c : text) {
            bool space = c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f';
            if (space) {
                if (!m_lastSpace)
                    collapsed += L' ';
                m_lastSpace = true;
            } else {
                collapsed += c;
                m_lastSpace = false;
            }
        }
        if (collapsed.empty() || (collapsed == L" " && !m_open))
            return;
        HtmlBlock& block = Open();
        if (block.runs.empty() || block.runs.back().text == L"\n") {
            size_t start = collapsed.find_first_not_of(L' ');
            if (start == std::wstring::npos)
                return;
            collapsed.erase(0, start);
        }
        HtmlRun run{std::move(collapsed), m_bold > 0, m_italic > 0, m_link};
        if (!block.runs.empty()) {
            HtmlRun& last = block.runs.back();
            if (last.text != L"\n" && last.bold == run.bold && last.italic == run.italic &&
                last.link == run.link) {
                last.text += run.text;
                return;
            }
        }
        block.runs.push_back(std::move(run));
    }

    void Start(const Tag& tag) {
        const std::wstring& n = tag.name;
        if (n == L"head")
            m_inHead = true;
        else if (n == L"body")
            m_inHead = false;
        else if (n == L"title")
            m_inTitle = true;
        else if (n == L"meta") {
            if (Lower(tag.Attribute(L"http-equiv")) == L"refresh" && !m_page.refresh)
                m_page.refresh = ReadRefresh(tag.Attribute(L"content"));
        } else if (n == L"p") {
            NewBlock(HtmlBlock::Kind::Paragraph, 0);
        } else if (n.size() == 2 && n[0] == L'h' && n[1] >= L'1' && n[1] <= L'6') {
            NewBlock(HtmlBlock::Kind::Heading, n[1] - L'0');
        } else if (n == L"ul" || n == L"ol") {
            if (m_lists.size() < kMaxDepth)
                m_lists.push_back(n == L"ol" ? 1 : 0);
            Close();
        } else if (n == L"li") {
            int number = 0;
            if (!m_lists.empty() && m_lists.back() > 0)
                number = m_lists.back()++;
            NewBlock(HtmlBlock::Kind::ListItem, std::max<int>(1, int(m_lists.size())));
            m_page.blocks.back().number = number;
        } else if (n == L"br") {
            HtmlBlock& block = Open();
            block.runs.push_back(HtmlRun{L"\n"});
            m_lastSpace = true;
        } else if (n == L"b" || n == L"strong") {
            m_bold = std::min(m_bold + 1, kMaxDepth);
        } else if (n == L"i" || n == L"em") {
            m_italic = std::min(m_italic + 1, kMaxDepth);
        } else if (n == L"a") {
            std::wstring href = tag.Attribute(L"href");
            m_link = -1;
            if (!href.empty()) {
                m_link = int(m_page.links.size());
                m_page.links.push_back(std::move(href));
            }
        } else if (n == L"img") {
            std::wstring alt = tag.Attribute(L"alt");
            NewBlock(HtmlBlock::Kind::Image, 0);
            HtmlBlock& block = m_page.blocks.back();
            block.source = tag.Attribute(L"src");
            block.width = std::min(Number(tag.Attribute(L"width")), kMaxImageSide);
            block.height = std::min(Number(tag.Attribute(L"height")), kMaxImageSide);
            if (!alt.empty())
                block.runs.push_back(HtmlRun{alt, false, false, m_link});
            Close();
        }
    }

    void End(const Tag& tag) {
        const std::wstring& n = tag.name;
        if (n == L"head")
            m_inHead = false;
        else if (n == L"title")
            m_inTitle = false;
        else if (n == L"p" || n == L"li" || (n.size() == 2 && n[0] == L'h' && n[1] >= L'1' && n[1] <= L'6'))
            Close();
        else if (n == L"ul" || n == L"ol") {
            if (!m_lists.empty())
                m_lists.pop_back();
            Close();
        } else if (n == L"b" || n == L"strong")
            m_bold = std::max(m_bold - 1, 0);
        else if (n == L"i" || n == L"em")
            m_italic = std::max(m_italic - 1, 0);
        else if (n == L"a")
            m_link = -1;
    }

private:
    HtmlBlock& Open() {
        if (!m_open) {
            m_page.blocks.push_back(HtmlBlock{});
            m_open = true;
        }
        return m_page.blocks.back();
    }
    void NewBlock(HtmlBlock::Kind kind, int level) {
        HtmlBlock block;
        block.kind = kind;
        block.level = level;
        m_page.blocks.push_back(std::move(block));
        m_open = true;
        m_lastSpace = true;
    }
    void Close() {
        m_open = false;
        m_lastSpace = true;
    }

    CHtmlPage& m_page;
    bool m_inHead = false, m_inTitle = false, m_open = false, m_lastSpace = true;
    int m_bold = 0, m_italic = 0, m_link = -1;
    std::vector<int> m_lists; // the next number of an ordered list, 0 for a bulleted one
};

bool IsDropped(const std::wstring& name) {
    return name == L"script" || name == L"style" || name == L"form" || name == L"select" ||
           name == L"textarea" || name == L"button" || name == L"object" || name == L"iframe" ||
           name == L"noscript";
}

} // namespace

CHtmlPage CHtmlPage::Parse(std::string_view bytes) {
    CHtmlPage page;
    std::wstring text = Decode(bytes);
    std::wstring_view view(text);
    CBuilder builder(page);
    size_t textStart = 0;
    for (size_t i = 0; i < view.size();) {
        if (view[i] != L'<') {
            ++i;
            continue;
        }
        size_t at = i;
        Tag tag;
        bool comment = view.substr(i, 4) == L"<!--";
        bool declaration = !comment && i + 1 < view.size() && (view[i + 1] == L'!' || view[i + 1] == L'?');
        if (!comment && !declaration && !ReadTag(view, at, tag)) {
            ++i;
            continue;
        }
        builder.Text(view.substr(textStart, i - textStart));
        if (comment) {
            size_t end = view.find(L"-->", i + 4);
            i = end == std::wstring_view::npos ? view.size() : end + 3;
        } else if (declaration) {
            size_t end = view.find(L'>', i);
            i = end == std::wstring_view::npos ? view.size() : end + 1;
        } else if (!tag.end && IsDropped(tag.name)) {
            i = SkipPast(view, at, tag.name);
        } else if (tag.name == L"input" || tag.name == L"embed") {
            i = at; // dropped, it has no content
        } else {
            if (tag.end)
                builder.End(tag);
            else
                builder.Start(tag);
            i = at;
        }
        textStart = i;
    }
    builder.Text(view.substr(std::min(textStart, view.size())));
    // Blocks without anything to show go.
    std::erase_if(page.blocks, [](const HtmlBlock& b) {
        return b.kind != HtmlBlock::Kind::Image && b.runs.empty() && b.kind != HtmlBlock::Kind::ListItem;
    });
    return page;
}

std::wstring CHtmlPage::Text() const {
    std::wstring out;
    for (const HtmlBlock& block : blocks) {
        if (!out.empty())
            out += L'\n';
        if (block.kind == HtmlBlock::Kind::ListItem)
            out += block.number ? std::to_wstring(block.number) + L". " : std::wstring(L"- ");
        for (const HtmlRun& run : block.runs)
            out += run.text;
    }
    return out;
}

HtmlFont FontOf(const HtmlBlock& block, const HtmlRun& run) {
    static constexpr int kHeadingPixels[] = {24, 20, 17, 15, 13, 12};
    HtmlFont font;
    if (block.kind == HtmlBlock::Kind::Heading) {
        font.pixels = kHeadingPixels[std::clamp(block.level, 1, 6) - 1];
        font.bold = true;
    }
    font.bold = font.bold || run.bold;
    font.italic = run.italic;
    return font;
}

CHtmlLayout LayoutHtml(const CHtmlPage& page, int width, const HtmlMeasure& measure,
                       const HtmlImageSize& imageSize) {
    constexpr int kMargin = 10, kIndent = 20, kBlockGap = 8;
    CHtmlLayout layout;
    int y = kMargin;
    width = std::max(width, 2 * kMargin + 1);
    for (size_t b = 0; b < page.blocks.size(); ++b) {
        const HtmlBlock& block = page.blocks[b];
        int left = kMargin + (block.kind == HtmlBlock::Kind::ListItem ? kIndent * block.level : 0);
        int right = std::max(left + 1, width - kMargin);
        if (block.kind == HtmlBlock::Kind::Image) {
            SIZE size = imageSize(int(b));
            if (size.cx > 0 && size.cy > 0) {
                HtmlBox box;
                box.rect = {left, y, left + size.cx, y + size.cy};
                box.image = int(b);
                box.link = block.runs.empty() ? -1 : block.runs.front().link;
                layout.boxes.push_back(std::move(box));
                y += size.cy + kBlockGap;
                continue;
            }
        }
        int x = left;
        int lineHeight = 0;
        size_t lineStart = layout.boxes.size();
        auto newLine = [&] {
            int height = std::max(lineHeight, measure(L"X", HtmlFont{}).cy);
            for (size_t k = lineStart; k < layout.boxes.size(); ++k) // on a shared baseline, roughly
                OffsetRect(&layout.boxes[k].rect, 0,
                           height - (layout.boxes[k].rect.bottom - layout.boxes[k].rect.top));
            y += height;
            x = left;
            lineHeight = 0;
            lineStart = layout.boxes.size();
        };
        if (block.kind == HtmlBlock::Kind::ListItem) {
            std::wstring marker =
                block.number ? std::to_wstring(block.number) + L"." : std::wstring(1, wchar_t(0x2022));
            SIZE size = measure(marker, HtmlFont{});
            HtmlBox box;
            box.rect = {left - size.cx - 6, y, left - 6, y + size.cy};
            box.text = marker;
            layout.boxes.push_back(std::move(box));
            lineHeight = size.cy;
        }
        for (const HtmlRun& run : block.runs) {
            if (run.text == L"\n") {
                newLine();
                continue;
            }
            HtmlFont font = FontOf(block, run);
            // Words with the space before them, so that a line break eats the space.
            size_t i = 0;
            while (i < run.text.size()) {
                size_t end = run.text.find(L' ', i + 1);
                if (end == std::wstring::npos)
                    end = run.text.size();
                std::wstring word = run.text.substr(i, end - i);
                SIZE size = measure(word, font);
                if (x > left && x + size.cx > right) {
                    newLine();
                    if (!word.empty() && word[0] == L' ')
                        word.erase(0, 1);
                    size = measure(word, font);
                }
                HtmlBox box;
                box.rect = {x, y, x + size.cx, y + size.cy};
                box.text = std::move(word);
                box.font = font;
                box.link = run.link;
                layout.boxes.push_back(std::move(box));
                x += size.cx;
                lineHeight = std::max(lineHeight, int(size.cy));
                i = end;
            }
        }
        newLine();
        y += kBlockGap;
    }
    layout.height = y + kMargin;
    return layout;
}

int CHtmlLayout::LinkAt(POINT point) const {
    for (const HtmlBox& box : boxes)
        if (box.link >= 0 && PtInRect(&box.rect, point))
            return box.link;
    return -1;
}

std::optional<POINT> CHtmlLayout::LinkPoint(int link) const {
    for (const HtmlBox& box : boxes)
        if (box.link == link && box.rect.right > box.rect.left)
            return POINT{(box.rect.left + box.rect.right) / 2, (box.rect.top + box.rect.bottom) / 2};
    return std::nullopt;
}

} // namespace ui
