// The general helpers: colour texts, table cells, list copies, click-handler wiring, the sideways vector
// and the screen capture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "util/GeneralClass.h"

using host::Color;
using host::Value_Type;

namespace {

// One row of the table below. The text is also streamed into every check, so a failure names the
// row it came from.
struct Hex_Case {
    const char* text;
    Color expected;
};

class Hex_To_Color : public ::testing::TestWithParam<Hex_Case> {};

// The four channels are checked with EXPECT, not ASSERT, so one run shows every channel that is
// off. Six digits leave alpha at 1, and eight take it from the last pair.
TEST_P(Hex_To_Color, ReadsPairsAndAlphaOnlyFromEightDigits) {
    const Hex_Case& c = GetParam();
    Color got = GeneralClass::HexToColor(c.text);
    EXPECT_FLOAT_EQ(got.r, c.expected.r) << c.text;
    EXPECT_FLOAT_EQ(got.g, c.expected.g) << c.text;
    EXPECT_FLOAT_EQ(got.b, c.expected.b) << c.text;
    EXPECT_FLOAT_EQ(got.a, c.expected.a) << c.text;
}

// A channel's byte as the float the parser should give: 0x80 is 128, and 128 / 255 is about 0.502.
constexpr float B(int v) {
    return static_cast<float>(v) / 255.0f;
}

// The marks are dropped before the digits are paired: "F#F#F8#00#" becomes FFF800, so red 1, green
// 0xF8 / 255, blue 0. "##00000000" keeps eight digits, so its alpha is 0 and not the default 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Hex_To_Color,
    ::testing::Values(
        Hex_Case{"FF0000", {1, 0, 0, 1}}, Hex_Case{"#FF0000", {1, 0, 0, 1}},
        Hex_Case{"FF000080", {1, 0, 0, B(128)}}, Hex_Case{"#1EB7F1", {B(0x1E), B(0xB7), B(0xF1), 1}},
        Hex_Case{"1EB7F1FF", {B(0x1E), B(0xB7), B(0xF1), 1}}, Hex_Case{"8700ffFF", {B(0x87), 0, 1, 1}},
        // 7 and 9 digits: alpha stays 255, the rest is ignored (even when it is no hex).
        Hex_Case{"42CB52F", {B(0x42), B(0xCB), B(0x52), 1}}, Hex_Case{"FF636300Z", {1, B(0x63), B(0x63), 1}},
        // "#" wherever it stands.
        Hex_Case{"F#F#F8#00#", {1, B(0xF8), 0, 1}}, Hex_Case{"##00000000", {0, 0, 0, 0}}));

TEST(Hex_To_Color_Errors, ShortTextAndNonHexPairsThrow) {
    // Too short once the marks are gone: "F#F#F#F#F" has nine characters but leaves only five
    // digits.
    for (const char* bad : {"", "#", "FFF", "#FFFFF", "F#F#F#F#F"})
        EXPECT_THROW(GeneralClass::HexToColor(bad), std::invalid_argument) << bad;
    // These are long enough, so the throw comes from a pair: " 0" in "00 000", "x0" in "0000x0".
    // In "FF00FF-1" the alpha pair is "-1", which a parser that takes signs would accept as a
    // number.
    for (const char* bad : {"GG0000", "00 000", "0000x0", "FF00FF-1"})
        EXPECT_THROW(GeneralClass::HexToColor(bad), std::invalid_argument) << bad;
}

TEST(Parse_String_To_Bool, OnlyTheExactTextOneIsTrue) {
    EXPECT_TRUE(GeneralClass::ParseStringToBool("1"));
    // The comparison is of text, not of value: nothing is trimmed, and "01" is false although it
    // equals one as a number.
    for (const char* f : {"0", "", "true", "True", " 1", "1 ", "01", "2"})
        EXPECT_FALSE(GeneralClass::ParseStringToBool(f)) << "'" << f << "'";
}

TEST(Check_Line, ConvertsTheCellOrZeroPastTheEnd) {
    const std::vector<std::string> line{"12", "2.5", "True", "abc"};
    EXPECT_EQ(GeneralClass::CheckLine<int>(line, 0), 12);
    EXPECT_FLOAT_EQ(GeneralClass::CheckLine<float>(line, 1), 2.5f);
    EXPECT_TRUE(GeneralClass::CheckLine<bool>(line, 2));
    EXPECT_EQ(GeneralClass::CheckLine<std::string>(line, 3), "abc");
    // A 3-cell line read at cell 3: the integer 0 as the type asked for.
    const std::vector<std::string> three{"a", "b", "c"};
    // A missing cell read as text gives "0", not an empty string; callers that test for empty
    // would miss it.
    EXPECT_EQ(GeneralClass::CheckLine<std::string>(three, 3), "0");
    EXPECT_EQ(GeneralClass::CheckLine<int>(three, 3), 0);
    EXPECT_FLOAT_EQ(GeneralClass::CheckLine<float>(three, 7), 0.0f);
    EXPECT_FALSE(GeneralClass::CheckLine<bool>(three, 3));
    // The last cell of a line read from a file with Windows line ends.
    EXPECT_EQ(GeneralClass::CheckLine<int>({"7\r"}, 0), 7);
}

TEST(Check_Line, CellsThatAreNoNumberThrow) {
    const std::vector<std::string> line{"abc", "", "1.5", "99999999999", "yes"};
    EXPECT_THROW(GeneralClass::CheckLine<int>(line, 0), std::invalid_argument);
    // An empty cell is not a missing one: it throws, where an index past the end gives 0.
    EXPECT_THROW(GeneralClass::CheckLine<int>(line, 1), std::invalid_argument);
    // The whole cell must be an integer; "1.5" is not cut down to 1.
    EXPECT_THROW(GeneralClass::CheckLine<int>(line, 2), std::invalid_argument);
    // Too large for a 32-bit int. This is reported as invalid_argument like the other bad cells,
    // although std::stoi throws out_of_range for it.
    EXPECT_THROW(GeneralClass::CheckLine<int>(line, 3), std::invalid_argument);
    EXPECT_THROW(GeneralClass::CheckLine<bool>(line, 4), std::invalid_argument);
    // Only indexes past the end fall back to 0; a negative one is an error.
    EXPECT_THROW(GeneralClass::CheckLine<int>(line, -1), std::out_of_range);
}

TEST(Copy_List, TheCopyChangesWithoutTheSource) {
    std::vector<int> source{3, 1, 4};
    std::vector<int> copy = GeneralClass::CopyList(&source);
    copy[0] = 9;
    copy.push_back(5);
    EXPECT_EQ(source, (std::vector<int>{3, 1, 4}));
    EXPECT_EQ(copy, (std::vector<int>{9, 1, 4, 5}));
    EXPECT_THROW(GeneralClass::CopyList<int>(nullptr), std::invalid_argument);
    int a = 1, b = 2;
    // The result is one of the two pointers passed in: the second when it is set, otherwise the
    // first.
    EXPECT_EQ(GeneralClass::CopyData_Class(&a, &b), &b);
    EXPECT_EQ(GeneralClass::CopyData_Class<int>(&a, nullptr), &a);
}

// Records each call with its arguments, so a test sees which handler ran, in what order and with
// which values.
struct Pivot_Target : host::Component {
    std::vector<std::string> calls;
    void Change_Tile_Pivot(int slot) { calls.push_back("pivot " + std::to_string(slot)); }
    void Pair(int a, const std::string& b) { calls.push_back("pair " + std::to_string(a) + " " + b); }
    bool Call(std::string_view m, const host::Args& args) override {
        // Built on the first call and shared by all instances; the object to act on is passed with
        // each call.
        static const auto table = host::Method_Table<Pivot_Target>()
                                      .Add("Change_Tile_Pivot", &Pivot_Target::Change_Tile_Pivot)
                                      .Add("Pair", &Pivot_Target::Pair);
        return table.Call(*this, m, args);
    }
};

class Click_Wiring : public ::testing::Test {
protected:
    host::Engine engine;
    // The references below reach into the engine's scene, so the engine must stay declared first:
    // members are initialised in declaration order.
    host::Node& node = engine.Scene().Create_Child("slot");
    Pivot_Target& target = node.Add<Pivot_Target>();
    // A second target of the same type on the same node, so handlers can be told apart only by the
    // object itself.
    Pivot_Target& other = node.Add<Pivot_Target>();
    host::Button& button = node.Add<host::Button>(10.0f, 10.0f);
};

TEST_F(Click_Wiring, AddOnClickEventLeavesExactlyOneHandler) {
    GeneralClass::AddParamsOnClickEvent(&other, button, "Pair",
                                        {{1, Value_Type::Int}, {std::string("x"), Value_Type::String}});
    // AddParamsOnClickEvent appends, which gives the two handlers that the next call has to
    // replace.
    GeneralClass::AddParamsOnClickEvent(&target, button, "Pair", {{2, Value_Type::Int}});
    ASSERT_EQ(button.on_click.size(), 2u);
    // Clears the handlers of other targets and methods too, not just those matching its own.
    GeneralClass::AddOnClickEvent(&target, button, "Change_Tile_Pivot", 2, Value_Type::Int, 0);
    ASSERT_EQ(button.on_click.size(), 1u);
    button.Click();
    EXPECT_EQ(target.calls, (std::vector<std::string>{"pivot 2"}));
    EXPECT_TRUE(other.calls.empty());
}

TEST_F(Click_Wiring, SlotsBeforeTheNumberComeFromTheFirstMatchingHandler) {
    // Two handlers for (target, Pair): the first one's slot 0 is taken, not the second one's.
    GeneralClass::AddParamsOnClickEvent(&target, button, "Pair",
                                        {{7, Value_Type::Int}, {std::string("old"), Value_Type::String}});
    GeneralClass::AddParamsOnClickEvent(&target, button, "Pair", {{8, Value_Type::Int}});
    // Number 1 sets slot 1, so slot 0 is copied from the earlier handler before the list is
    // replaced: 7 from the first match and "new" in place of "old". Taking the second match would
    // give "pair 8 new".
    GeneralClass::AddOnClickEvent(&target, button, "Pair", std::string("new"), Value_Type::String, 1);
    ASSERT_EQ(button.on_click.size(), 1u);
    button.Click();
    EXPECT_EQ(target.calls, (std::vector<std::string>{"pair 7 new"}));
}

TEST_F(Click_Wiring, ANumberPastTheSlotsLeavesTheGapEmptyAndAnotherTargetCopiesNothing) {
    GeneralClass::AddParamsOnClickEvent(&other, button, "Pair", {{5, Value_Type::Int}});
    // The existing handler has the same method but another target, so its 5 is not copied. Slot 0
    // stays empty and arrives as the integer 0.
    GeneralClass::AddOnClickEvent(&target, button, "Pair", std::string("b"), Value_Type::String, 1);
    button.Click();
    EXPECT_EQ(target.calls, (std::vector<std::string>{"pair 0 b"}));
    // A value given as text reaches an integer parameter as a number.
    GeneralClass::AddOnClickEvent(&target, button, "Change_Tile_Pivot", std::string("3"), Value_Type::Int, 0);
    button.Click();
    EXPECT_EQ(target.calls.back(), "pivot 3");
    EXPECT_THROW(GeneralClass::AddOnClickEvent(&target, button, "Pair", 1, Value_Type::Int, -1),
                 std::out_of_range);
}

TEST(Vertical_Vector3, PerpendicularUnitOrZero) {
    using host::Vec3;
    // Equal points have no direction between them, so the result is the zero vector and not a
    // division by zero length.
    EXPECT_EQ(GeneralClass::Vertical_Vector3({3, 4, 0}, {3, 4, 0}), Vec3{});
    EXPECT_EQ(GeneralClass::Vertical_Vector3({1, 0, 0}, {2, 0, 0}), Vec3{}); // parallel
    // From (1, 0) to (0, 1) in the plane: cross = (0, 0, 1); cross with (-1, 1, 0) = (-1, -1, 0) / sqrt 2.
    Vec3 v = GeneralClass::Vertical_Vector3({1, 0, 0}, {0, 1, 0});
    EXPECT_NEAR(v.x, -0.70710678f, 1e-6f);
    EXPECT_NEAR(v.y, -0.70710678f, 1e-6f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
    // Perpendicular to the line between the points: (-0.707)(-1) + (-0.707)(1) = 0.
    EXPECT_NEAR(host::Dot(v, Vec3{-1, 1, 0}), 0.0f, 1e-6f);
}

class Screen_Capture : public ::testing::Test {
protected:
    // One directory per test: ctest runs the tests of this fixture at the same time.
    std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) /
        ("shapefall_capture_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that ended before TearDown may have left behind.
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(Screen_Capture, WritesThePngAfterTheFrameIsDrawnThenOpensItAndEndsAFrameLater) {
    host::Engine engine;
    std::vector<std::string> opened;
    bool drawn = false;
    engine.Set_Draw_Hook([&] { drawn = true; });
    engine.Services().capture_screen = [&] {
        EXPECT_TRUE(drawn) << "read before the frame was drawn";
        host::Image img;
        img.width = 3;
        img.height = 2;
        // Three bytes a pixel: 3 x 2 x 3 = 18 values.
        img.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        return img;
    };
    engine.Services().open_address = [&](const std::string& a) {
        opened.push_back(a);
        return true;
    };
    // The file starts with other text, so the PNG signature read back below proves it was
    // overwritten.
    const std::string file = (dir / "shot.png").string();
    { std::ofstream(file) << "old"; }
    // Creating the routine does not finish it; the engine's frames carry it on.
    host::Routine r = GeneralClass::ScreenCapture(engine.Services(), file);
    EXPECT_FALSE(r.Done());
    engine.Frame(1.0f / 60);
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(opened, std::vector<std::string>{file});
    // The file is written and opened within the first frame, yet the routine waits one more before
    // it ends.
    EXPECT_FALSE(r.Done());
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(r.Done());
}

TEST_F(Screen_Capture, AScreenThatCannotBeReadFailsTheFrameAndWritesNothing) {
    host::Engine engine; // no backend: the capture gives an empty image
    const auto file = dir / "none.png";
    // No handle is kept here, so the failure has to surface from Frame itself.
    host::Let_Run(GeneralClass::ScreenCapture(engine.Services(), file.string()));
    EXPECT_THROW(engine.Frame(1.0f / 60), std::runtime_error);
    // Not even an empty file may be left.
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
