// A number too large for a double ("1e999") in any JSON file the game reads is an error that names the
// file and the key, like every other fault of the file, instead of the library's raw exception.
#include <gtest/gtest.h>

#include <functional>

#include "base/Json_Text.h"
#include "platform/anim/Skeleton.h"
#include "platform/audio/Synth.h"
#include "platform/fx/Particle_System.h"
#include "services/Service_Config.h"

namespace {

TEST(Parse_Json, SaysWhereANumberOutOfRangeStands) {
    struct Case {
        std::string text;
        std::string pointer, dotted;
    } cases[] = {
        {"1e999", "", "(file)"},
        {R"({"a": 1e999})", "/a", "a"},
        {R"({"a": {"b": [0, {"c": 1}, -1E+400]}})", "/a/b/2", "a.b.2"},
        {R"({"a": [[1, 2], [3, 1e309]], "z": 0})", "/a/1/1", "a.1.1"},
        {R"({"x": {"y": 1}, "k": 1e999})", "/k", "k"},
        // A control character in a key is shown as its escape: a NUL would end the message there.
        {R"({"a\u0000b": {"\n": 1e999}})", "/a\\u0000b/\\u000a", "a\\u0000b.\\u000a"},
    };
    for (const Case& c : cases) {
        host::Json_Failure f;
        EXPECT_FALSE(host::Parse_Json(c.text, f)) << c.text;
        EXPECT_EQ(f.problem, "number out of range") << c.text;
        EXPECT_EQ(f.Pointer(), c.pointer) << c.text;
        EXPECT_EQ(f.Dotted(), c.dotted) << c.text;
    }
    host::Json_Failure f;
    EXPECT_FALSE(host::Parse_Json("{\"a\": ", f));
    EXPECT_EQ(f.problem.rfind("not valid JSON (", 0), 0u) << f.problem;
    ASSERT_TRUE(host::Parse_Json(R"({"a": 1.5e308})", f));
}

TEST(Parse_Json, EveryReaderNamesTheFileAndTheKey) {
    struct Case {
        std::string reader;
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {"score", [] { host::Render_Score(R"({"clips": {"A": {"tempo": 1e999}}})", "audio/M.json"); },
         "audio/M.json: /clips/A/tempo: number out of range"},
        {"skeleton",
         [] { host::Parse_Skeleton(R"({"bones": [{"name": "root", "x": 1e999}]})", "anim/B.json"); },
         "anim/B.json: /bones/0/x: number out of range"},
        {"effects", [] { host::Parse_Effects(R"({"presets": {"p": {"rate": 2e999}}})", "effects/E.json"); },
         "effects/E.json: /presets/p/rate: number out of range"},
        {"services",
         [] { Service_Config::Parse(R"({"games_service": {"x": 1e999}})", "config/services.json", "/"); },
         "config/services.json: games_service.x: number out of range"},
    };
    for (const Case& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.reader << " read a number out of range";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.reader;
        }
    }
}

} // namespace
