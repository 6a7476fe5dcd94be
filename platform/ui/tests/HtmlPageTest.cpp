#include "platform/ui/HtmlPage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HtmlPage, ReadsTheSubsetAndShowsTheTextOfAnyOtherMarkup) {
    struct Case {
        const char* html;
        const wchar_t* text;
    } cases[] = {
        {"<p>a  b\n\t c</p><p> d </p>", L"a b c\nd "},
        {"<h2>T</h2>x<br>y", L"T\nx\ny"},
        {"<ol><li>a<li>b</ol><ul><li>c</ul>", L"1. a\n2. b\n- c"},
        {"<p>&lt;&amp;&gt; &#65;&#x42; &nbsp;&bogus; &</p>", L"<&> AB \u00a0&bogus; &"},
        {"<blink>x</blink><div>y</div><table><td>z</td></table>", L"xyz"},
        {"<script>s<p>no</p></script>a<style>p{}</style>b<form>f<input>g</form>c", L"abc"},
        {"<!-- hidden <p>no</p> -->a<!DOCTYPE html><?xml x?>b", L"ab"},
        {"a < b and 1<2", L"a < b and 1<2"},
        {"caf\xc3\xa9 \xe9t\xe9", L"caf\u00e9 \u00e9t\u00e9"}, // UTF-8, else Latin-1
        {"<p>unclosed <b>bold", L"unclosed bold"},
        {"<p>cut <a href='x", L"cut "},
        {"<script>never closed", L""},
        {"<!-- never closed", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, ui::CHtmlPage::Parse(c.html).Text()) << c.html;
}

TEST(HtmlPage, KeepsTitleStylesLinksImagesAndTheRefresh) {
    ui::CHtmlPage page = ui::CHtmlPage::Parse(
        "<head><title>About &amp; more</title><meta http-equiv='Refresh' content='3; URL=next.htm'></head>"
        "<p>x <b>b <i>bi</i></b> <a href=\"o.htm\">link</a></p><img src=a.png width=20 height=10 alt=A>");
    EXPECT_EQ(L"About & more", page.title);
    ASSERT_TRUE(page.refresh);
    EXPECT_EQ(3, page.refresh->seconds);
    EXPECT_EQ(L"next.htm", page.refresh->url);
    EXPECT_EQ(std::vector<std::wstring>{L"o.htm"}, page.links);
    ASSERT_EQ(2u, page.blocks.size());
    const auto& runs = page.blocks[0].runs;
    ASSERT_EQ(5u, runs.size());
    EXPECT_FALSE(runs[0].bold);
    EXPECT_TRUE(runs[1].bold && !runs[1].italic);
    EXPECT_TRUE(runs[2].bold && runs[2].italic);
    EXPECT_EQ(0, runs[4].link);
    EXPECT_EQ(L"link", runs[4].text);
    const ui::HtmlBlock& image = page.blocks[1];
    EXPECT_EQ(ui::HtmlBlock::Kind::Image, image.kind);
    EXPECT_EQ(L"a.png", image.source);
    EXPECT_EQ(20, image.width);
    EXPECT_EQ(10, image.height);
    EXPECT_FALSE(ui::CHtmlPage::Parse("<meta http-equiv=refresh content=5>").refresh); // no reload of itself
}

TEST(HtmlPage, WrapsWordsWithinTheWidthAndFindsLinks) {
    ui::CHtmlPage page = ui::CHtmlPage::Parse("<p>one two three <a href=x>four</a> five</p>");
    // Every character 10 pixels wide, lines 16 high.
    auto measure = [](std::wstring_view text, const ui::HtmlFont&) {
        return SIZE{LONG(text.size() * 10), 16};
    };
    ui::CHtmlLayout layout = ui::LayoutHtml(page, 120, measure, [](int) { return SIZE{0, 0}; });
    std::vector<std::wstring> lines;
    LONG top = -1;
    for (const ui::HtmlBox& box : layout.boxes) {
        EXPECT_LE(box.rect.right, 110) << box.text;
        if (box.rect.top != top)
            lines.emplace_back();
        top = box.rect.top;
        lines.back() += box.text;
    }
    EXPECT_EQ((std::vector<std::wstring>{L"one two", L"three four", L"five"}), lines);
    auto at = layout.LinkPoint(0);
    ASSERT_TRUE(at);
    EXPECT_EQ(0, layout.LinkAt(*at));
    EXPECT_EQ(-1, layout.LinkAt(POINT{15, 18}));
}

} // namespace
