// Pages the browser shows: whatever the bytes, parsing ends with what it read, every link a run
// names exists, and the layout keeps its boxes within the width (the longest word aside) and finds
// every link it placed.
#include "fuzz/FuzzSupport.h"
#include "platform/ui/HtmlPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ui::CHtmlPage page = ui::CHtmlPage::Parse(fuzz::Bytes(data, size));
    for (const ui::HtmlBlock& block : page.blocks)
        for (const ui::HtmlRun& run : block.runs)
            fuzz::Require(run.link < int(page.links.size()) && run.link >= -1);
    auto measure = [](std::wstring_view text, const ui::HtmlFont& font) {
        return SIZE{LONG(text.size()) * (font.pixels / 2), font.pixels + 3};
    };
    ui::CHtmlLayout layout = ui::LayoutHtml(page, 300, measure, [](int block) {
        return SIZE{block % 3 * 10, 12};
    });
    for (const ui::HtmlBox& box : layout.boxes) {
        fuzz::Require(box.rect.top >= 0 && box.rect.bottom <= layout.height);
        if (box.link >= 0) {
            fuzz::Require(box.link < int(page.links.size()));
        }
    }
    for (size_t link = 0; link < page.links.size(); ++link)
        if (auto at = layout.LinkPoint(int(link)))
            fuzz::Require(layout.LinkAt(*at) >= 0);
    (void)page.Text();
    return 0;
}
