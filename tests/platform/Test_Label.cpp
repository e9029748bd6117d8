// Label layout: the bold markup, line breaks, and where each alignment puts the lines.
#include <gtest/gtest.h>

#include <string>

#include "platform/Engine.h"
#include "platform/text/Font.h"
#include "platform/text/Label.h"

using host::Text_Align;

namespace {

// Lays out short strings with the engine's fonts and checks which glyphs come out and where the
// lines lie. Each test gets a fresh engine; Lay fixes the size at 30 so that tests differ only in
// text, alignment and pivot, and Glyphs turns a layout back into a string. The alignment suite
// inherits these helpers and runs one two-line text through a table of cases. The last test
// measures through a Label instead, where the engine's text scale also counts.
class Label_Layout : public ::testing::Test {
protected:
    host::Engine engine;
    // Bound to the engine's own library, so engine has to stay declared above it: members are
    // initialised in the order of their declaration.
    host::Font_Library& fonts = engine.Fonts();
    host::Text_Layout Lay(const std::string& text, Text_Align align, Text_Align pivot = Text_Align::Center) {
        return host::Layout_Text(fonts, text, 30, false, align, pivot);
    }
    // Narrows each codepoint to a char, so it reads back ASCII texts only.
    static std::string Glyphs(const host::Text_Layout& l) {
        std::string s;
        for (const auto& g : l.glyphs)
            s += static_cast<char>(g.codepoint);
        return s;
    }
};

TEST_F(Label_Layout, MarkupIsRemovedAndMarksExactlyTheBoldGlyphs) {
    // Tags take no index in the glyph list: a is glyph 0, b and c are 1 and 2, d is 3.
    auto l = Lay("a[b]bc[/b]d", Text_Align::Left);
    ASSERT_EQ(Glyphs(l), "abcd");
    EXPECT_FALSE(l.glyphs[0].bold);
    EXPECT_TRUE(l.glyphs[1].bold);
    EXPECT_TRUE(l.glyphs[2].bold);
    EXPECT_FALSE(l.glyphs[3].bold);
    // Bold glyphs are wider: the same text in bold takes more room.
    EXPECT_GT(Lay("[b]mmmm[/b]", Text_Align::Left).width, Lay("mmmm", Text_Align::Left).width);
    // An unclosed tag runs to the end; a stray closing tag is simply dropped.
    auto open = Lay("[b]xy", Text_Align::Left);
    EXPECT_TRUE(open.glyphs[1].bold);
    EXPECT_EQ(Glyphs(Lay("x[/b]y", Text_Align::Left)), "xy");
}

TEST_F(Label_Layout, BothKindsOfLineBreakStartANewLineBelow) {
    // The first text holds a real newline, the second a backslash followed by the letter n; both
    // have to lay out alike.
    for (const char* text : {"ab\ncd", "ab\\ncd"}) {
        auto l = Lay(text, Text_Align::Left);
        ASSERT_EQ(Glyphs(l), "abcd") << text;
        ASSERT_EQ(l.line_width.size(), 2u) << text;
        EXPECT_EQ(l.glyphs[2].line, 1);
        EXPECT_FLOAT_EQ(l.glyphs[2].x, l.glyphs[0].x) << "each line starts at the left";
        EXPECT_LT(l.glyphs[2].baseline, l.glyphs[0].baseline) << "the second line is lower (y up)";
        EXPECT_NEAR(l.glyphs[0].baseline - l.glyphs[2].baseline, fonts.Line_Height(false, 30), 1e-3f);
    }
    auto empty_lines = Lay("a\n\nb", Text_Align::Left);
    EXPECT_EQ(empty_lines.line_width.size(), 3u);
    EXPECT_EQ(empty_lines.glyphs[1].line, 2);
}

struct Align_Case {
    Text_Align align, pivot;
    // Where the short line's left edge sits, as a fraction of (block width - short width), and where
    // the block's left edge sits, as a multiple of the block width.
    float short_offset, block_left;
};

class Label_Alignment : public Label_Layout, public ::testing::WithParamInterface<Align_Case> {};

TEST_P(Label_Alignment, LinesSitInTheBlockAndTheBlockOnThePivot) {
    const Align_Case& c = GetParam();
    auto l = Lay("wide line here\nab", c.align, c.pivot);
    ASSERT_EQ(l.line_left.size(), 2u);
    // The first line is the wider one, so its left edge is that of the block and only the second
    // line has room to shift.
    const float w = l.width, s = l.line_width[1];
    EXPECT_NEAR(l.line_left[0], c.block_left * w, 1e-3f);
    EXPECT_NEAR(l.line_left[1] - l.line_left[0], c.short_offset * (w - s), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, Label_Alignment,
                         ::testing::Values(Align_Case{Text_Align::Left, Text_Align::Center, 0, -0.5f},
                                           Align_Case{Text_Align::Center, Text_Align::Center, 0.5f, -0.5f},
                                           Align_Case{Text_Align::Right, Text_Align::Center, 1, -0.5f},
                                           Align_Case{Text_Align::Right, Text_Align::Left, 1, 0},
                                           Align_Case{Text_Align::Left, Text_Align::Right, 0, -1},
                                           // Automatic follows the pivot.
                                           Align_Case{Text_Align::Automatic, Text_Align::Left, 0, 0},
                                           Align_Case{Text_Align::Automatic, Text_Align::Right, 1, -1},
                                           Align_Case{Text_Align::Automatic, Text_Align::Center, 0.5f,
                                                      -0.5f}));

TEST_F(Label_Layout, TheBlockIsCentredVerticallyOnTheOrigin) {
    auto one = Lay("x", Text_Align::Left);
    auto three = Lay("x\nx\nx", Text_Align::Left);
    EXPECT_NEAR(three.height, 3 * one.height, 1e-3f);
    // The middle line of three sits where a single line does.
    EXPECT_NEAR(three.glyphs[1].baseline, one.glyphs[0].baseline, 1e-3f);
}

TEST_F(Label_Layout, ATextWiderThanItsLimitIsDrawnSmallerToFitAtAnyTextScale) {
    for (float scale : {1.0f, 1.2f, 2.0f}) {
        SCOPED_TRACE(scale);
        engine.Set_Text_Scale(scale);
        host::Label label("Continue", 30);
        label.bold = true;
        // Measured before max_width is set below, so this is the width the limits are derived
        // from. It is taken anew for each scale, because the text grows with it.
        const float natural = label.Layout(engine.Text()).width;
        // One unit of slack, so that rounding cannot make a text that just fits shrink.
        label.max_width = natural + 1;
        EXPECT_EQ(label.Fitted_Size(engine.Text()), 30 * scale) << "fits: its own size";
        label.max_width = 0.6f * natural;
        EXPECT_LE(label.Layout(engine.Text()).width, label.max_width);
        // With the check above this holds the width between 95 % and 100 % of the limit, so
        // shrinking too far fails as well.
        EXPECT_GT(label.Layout(engine.Text()).width, 0.95f * label.max_width) << "no smaller than it must be";
        EXPECT_LT(label.Fitted_Size(engine.Text()), 30 * scale);
    }
    engine.Set_Text_Scale(1);
}

// A line wider than the wrap width breaks at spaces, at its full size, and the breaks it had stay; a
// word wider than the width stays whole; the markup goes on across a break, measured as it is drawn.
TEST_F(Label_Layout, ALineWiderThanItsWrapWidthBreaksAtSpacesAtItsFullSize) {
    const float a_word = Lay("obstacles", Text_Align::Left).width;
    const struct {
        std::string text;
        float width;
        std::string wrapped;
    } cases[] = {
        {"Turns the top cells", 1e6f, "Turns the top cells"},
        {"one two three four", 0, "one\ntwo\nthree\nfour"},
        {"obstacles obstacles", 1.5f * a_word, "obstacles\nobstacles"},
        {"obstacles obstacles", 2.5f * a_word, "obstacles obstacles"},
        {"a\nb", 1e6f, "a\nb"},
        {"[b]obstacles obstacles[/b] x", 1.5f * a_word, "[b]obstacles\nobstacles[/b] x"},
        {"in 2 turns", 0, "in\n2\nturns"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::Wrap_Text(fonts, c.text, 30, false, c.width), c.wrapped)
            << c.text << " at " << c.width;
    // A bold line is wider than its plain one: it breaks sooner.
    const float plain = Lay("obstacles obstacles", Text_Align::Left).width;
    EXPECT_EQ(host::Wrap_Text(fonts, "obstacles obstacles", 30, true, plain + 1), "obstacles\nobstacles");

    host::Label label("Turns the top cells of 7 columns to obstacles", 30);
    label.wrap_width = 300;
    label.max_width = 310;
    const host::Text_Layout& laid = label.Layout(engine.Text());
    EXPECT_GT(laid.line_width.size(), 1u);
    EXPECT_LE(laid.width, 300);
    EXPECT_EQ(label.Fitted_Size(engine.Text()), 30) << "wrapped, not shrunk";
}

} // namespace
