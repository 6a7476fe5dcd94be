// The pages the browser shows, in a small subset of HTML: title, headings, paragraphs, line breaks,
// lists, bold and italic, links and images. A refresh meta element is a redirect; scripts, styles
// and forms are dropped; any other markup is left out and its text shown. Pages are outside input:
// whatever the bytes, parsing ends with what was read and never fails. Pure: no files, no windows.
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Rect.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct HtmlRun {
    std::wstring text; // whitespace collapsed; "\n" alone is a line break
    bool bold = false;
    bool italic = false;
    int link = -1; // index into CHtmlPage::links
};

struct HtmlBlock {
    enum class Kind { Paragraph, Heading, ListItem, Image };
    Kind kind = Kind::Paragraph;
    int level = 0;  // heading 1 to 6; list depth from 1
    int number = 0; // of an ordered list's item, 0 for a bullet
    std::vector<HtmlRun> runs;
    std::wstring source;       // an image's file, as the page names it
    int width = 0, height = 0; // an image's size as the page gives it, 0 when not
};

struct HtmlRefresh {
    int seconds = 0;
    std::wstring url;
};

class CHtmlPage {
public:
    // UTF-8, with bytes that are not read as Latin-1.
    static CHtmlPage Parse(std::string_view bytes);

    std::wstring title;
    std::vector<HtmlBlock> blocks;
    std::vector<std::wstring> links; // the targets as the page names them
    std::optional<HtmlRefresh> refresh;

    // All the text, blocks on lines of their own: what a reader sees, for tests and dumps.
    std::wstring Text() const;
};

struct HtmlFont {
    int pixels = 13;
    bool bold = false;
    bool italic = false;
};

// A piece of text laid out on the page, or an image.
struct HtmlBox {
    RECT rect{};
    std::wstring text;
    HtmlFont font;
    int link = -1;
    int image = -1; // the block of an image
};

class CHtmlLayout {
public:
    std::vector<HtmlBox> boxes;
    int height = 0;
    // The link under a point, -1 when none.
    int LinkAt(POINT point) const;
    // Where a link's first piece lies (the centre), for following it.
    std::optional<POINT> LinkPoint(int link) const;
};

using HtmlMeasure = std::function<SIZE(std::wstring_view text, const HtmlFont& font)>;
// The size an image block takes, {0, 0} when it is not shown (its text then shows instead).
using HtmlImageSize = std::function<SIZE(int block)>;

// Words wrapped within `width` pixels from the top left, blocks one under the other.
CHtmlLayout LayoutHtml(const CHtmlPage& page, int width, const HtmlMeasure& measure,
                       const HtmlImageSize& imageSize);

HtmlFont FontOf(const HtmlBlock& block, const HtmlRun& run);

} // namespace ui
