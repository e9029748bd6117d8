// Skeleton data: what a malformed file reports, how keys are sampled, how a pose is built, and that the
// shipped skeletons offer every skin and the animation the views ask for.
#include <gtest/gtest.h>

#include <string>

#include "platform/Resources.h"
#include "platform/anim/Skeleton.h"
#include "platform/render/Art.h"

using namespace host;

namespace {

// A small valid skeleton; the error cases below break one thing of it at a time.
std::string Skeleton_Text(const std::string& bones, const std::string& slots, const std::string& skins,
                          const std::string& animations) {
    // The four arguments are pasted in as raw JSON without quoting or escaping, so each must be a
    // complete JSON value; even an empty section has to be passed as "[]" or "{}".
    return "{\"bones\": " + bones + ", \"slots\": " + slots + ", \"skins\": " + skins +
           ", \"animations\": " + animations + "}";
}

// Order matters: "arm" names "root" as its parent, and a parent must come earlier in the array.
// This also fixes the indices the pose tests use, root 0 and arm 1.
const std::string Good_Bones = R"([{"name": "root"}, {"name": "arm", "parent": "root", "x": 10}])";
const std::string Good_Slots = R"([{"name": "hand", "bone": "arm"}])";
// A skin maps slot names to lists of parts, so "hand" here has to match the slot in Good_Slots,
// just as that slot's "arm" has to match a bone.
const std::string Good_Skins = R"({"A": {"hand": [{"art": "Round", "w": 4, "h": 4}]}})";
// The rotation climbs from 0 to 90 degrees over the one-second duration. Neither key names a
// curve, and the looping test relies on that meaning linear.
const std::string Good_Anims =
    R"({"wave": {"duration": 1, "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}}})";

struct Bad_Case {
    const char* what;
    std::string text;
    // It begins with the slash-separated path to the offending value, array indices included, as
    // in "/bones/0/x".
    std::string expected; // the start of the error after the file name
};

class Malformed_Skeleton : public ::testing::TestWithParam<Bad_Case> {};

TEST_P(Malformed_Skeleton, IsAnErrorNamingTheFileAndThePathInside) {
    const Bad_Case& c = GetParam();
    // Only Skeleton_Error is caught, so an exception of another type escapes the body and gtest
    // reports the test as failed.
    try {
        Parse_Skeleton(c.text, "anim/Test.json");
        FAIL() << c.what << ": no error";
    } catch (const Skeleton_Error& e) {
        std::string msg = e.what();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: the wording after the expected part may change freely.
        EXPECT_EQ(msg.rfind("anim/Test.json: " + c.expected, 0), 0u) << c.what << ": " << msg;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Malformed_Skeleton,
    ::testing::Values(
        Bad_Case{"not json", "{\"bones\": [", "/: not valid JSON"},
        Bad_Case{"no bones", "{\"slots\": []}", "/: missing \"bones\""},
        Bad_Case{"parent after child",
                 Skeleton_Text(R"([{"name": "a", "parent": "b"}, {"name": "b"}])", "[]", "{}", "{}"),
                 "/bones/0/parent: no earlier bone \"b\""},
        Bad_Case{"number as text", Skeleton_Text(R"([{"name": "root", "x": "3"}])", "[]", "{}", "{}"),
                 "/bones/0/x: expected a number"},
        Bad_Case{"slot on a missing bone",
                 Skeleton_Text(Good_Bones, R"([{"name": "s", "bone": "leg"}])", "{}", "{}"),
                 "/slots/0/bone: no bone \"leg\""},
        Bad_Case{"bad colour",
                 Skeleton_Text(Good_Bones, R"([{"name": "s", "bone": "arm", "color": "FFF"}])", "{}", "{}"),
                 "/slots/0/color: expected a colour"},
        Bad_Case{"skin on a missing slot",
                 Skeleton_Text(Good_Bones, Good_Slots, R"({"A": {"foot": []}})", "{}"),
                 "/skins/A/foot: no slot \"foot\""},
        Bad_Case{
            "part without a width",
            Skeleton_Text(Good_Bones, Good_Slots, R"({"A": {"hand": [{"art": "Round", "h": 4}]}})", "{}"),
            "/skins/A/hand/0: missing \"w\""},
        Bad_Case{"key past the end",
                 Skeleton_Text(
                     Good_Bones, Good_Slots, Good_Skins,
                     R"({"wave": {"duration": 1, "bones": {"arm": {"rotate": [{"time": 2, "angle": 1}]}}}})"),
                 "/animations/wave/bones/arm/rotate/0/time: a key outside"},
        Bad_Case{
            "unknown curve",
            Skeleton_Text(
                Good_Bones, Good_Slots, Good_Skins,
                R"({"wave": {"duration": 1, "bones": {"arm": {"scale": [{"time": 0, "x": 1, "curve": "bouncy"}]}}}})"),
            "/animations/wave/bones/arm/scale/0/curve: expected"},
        Bad_Case{"zero duration",
                 Skeleton_Text(Good_Bones, Good_Slots, Good_Skins, R"({"wave": {"duration": 0}})"),
                 "/animations/wave/duration: expected a duration above 0"}));

TEST(Skeleton_File, AMissingFileNamesIt) {
    try {
        Load_Skeleton_File("/nonexistent/anim/Block.json");
        FAIL();
    } catch (const Skeleton_Error& e) {
        // Looser than the table above: the path may stand anywhere in the message.
        EXPECT_NE(std::string(e.what()).find("/nonexistent/anim/Block.json"), std::string::npos);
    }
}

struct Sample_Case {
    Curve curve;
    float time;
    float expected;
};

class Key_Sampling : public ::testing::TestWithParam<Sample_Case> {};

// Keys at 1 s (value 10) and 3 s (value 20); the curve of the first key shapes the way between them.
TEST_P(Key_Sampling, ValuesBetweenAndBeyondTheKeys) {
    const Sample_Case& c = GetParam();
    // The last key's curve shapes nothing here, since no key follows it: at 9 s the value is still
    // 20, and at 0 s, before the first key, it is already 10.
    std::vector<Anim_Key> keys = {{1, 10, 0, c.curve}, {3, 20, 0, Curve::Linear}};
    EXPECT_NEAR(Sample_Keys(keys, c.time), c.expected, 1e-4f);
}

// At 1.5 s a quarter of the way is done: linear gives 10 + 0.25 * 10 = 12.5, while smooth eases it
// to 3 * 0.25² - 2 * 0.25³ = 0.15625, hence 11.5625. Stepped keeps 10 until the next key is
// reached.
INSTANTIATE_TEST_SUITE_P(
    Table, Key_Sampling,
    ::testing::Values(Sample_Case{Curve::Linear, 0, 10}, Sample_Case{Curve::Linear, 1, 10},
                      Sample_Case{Curve::Linear, 1.5f, 12.5f}, Sample_Case{Curve::Linear, 3, 20},
                      Sample_Case{Curve::Linear, 9, 20}, Sample_Case{Curve::Smooth, 1.5f, 11.5625f},
                      Sample_Case{Curve::Smooth, 2, 15}, Sample_Case{Curve::Stepped, 2.9f, 10}));

class Skeleton_Pose : public ::testing::Test {
protected:
    // Const because the tests share the pose data with the view; a test that needs a different
    // setup copies it first and hands the copy over with Set_Data.
    std::shared_ptr<const Skeleton_Data> data = std::make_shared<Skeleton_Data>(
        Parse_Skeleton(Skeleton_Text(Good_Bones, Good_Slots, Good_Skins, Good_Anims), "t"));
    Skeleton_View view;
    void SetUp() override { view.Set_Data(data); }
};

TEST_F(Skeleton_Pose, AChildBoneFollowsItsParentsRotation) {
    // Rotating the root by 90° swings the arm (10 units along x) onto the y axis.
    auto setup = std::make_shared<Skeleton_Data>(*data);
    // Set on the private copy before the view receives it, so the view never poses a half-changed
    // skeleton.
    setup->bones[0].rotation = 90;
    view.Set_Data(setup);
    Vec3 hand = view.Bone_World(1).Apply({0, 0, 0});
    // The cosine of 90 degrees is not exactly zero in floating point, hence a tolerance rather
    // than equality.
    EXPECT_NEAR(hand.x, 0, 1e-4f);
    EXPECT_NEAR(hand.y, 10, 1e-4f);
}

TEST_F(Skeleton_Pose, ALoopingTrackWrapsAndAOnceTrackHoldsItsEnd) {
    ASSERT_TRUE(view.Set_Animation(0, "wave", true));
    view.Animate(1.25f);
    EXPECT_NEAR(view.Track_Time(), 0.25f, 1e-5f);
    // 1.25 s wraps to 0.25 s, a quarter of the linear sweep: 0.25 * 90 = 22.5 degrees.
    EXPECT_NEAR(view.Bones()[1].rotation, 22.5f, 1e-3f);

    ASSERT_TRUE(view.Set_Animation(0, "wave", false));
    view.Animate(1.25f);
    // Without looping, the same 1.25 s stops at the duration of 1 s, where the last key gives 90
    // degrees.
    EXPECT_FLOAT_EQ(view.Track_Time(), 1.0f);
    EXPECT_NEAR(view.Bones()[1].rotation, 90, 1e-3f);
}

TEST_F(Skeleton_Pose, UnknownSkinsAndAnimationsShowNothingAndSaySo) {
    // A valid skin goes on first, so the empty name below proves that a failed Set_Skin drops the
    // old skin instead of keeping it.
    EXPECT_TRUE(view.Set_Skin("A"));
    EXPECT_FALSE(view.Set_Skin("Nope"));
    EXPECT_EQ(view.Skin_Name(), "");
    EXPECT_FALSE(view.Set_Animation(0, "dance", true));
    EXPECT_EQ(view.Current_Animation(), nullptr);
}

TEST(Shipped_Skeletons, OfferEverySkinTheGameShowsWithArtThatExists) {
    Resources res(Resources::Find_Asset_Root());
    // Has to run before the Get_Object calls below, which look the skeletons up by path in the
    // same Resources.
    Load_Skeletons(res, res.Asset_Root());
    struct Expect {
        const char* path;
        std::vector<const char*> skins;
    };
    for (const Expect& e : {Expect{"Anim/Block", {"Box", "Circle", "Triangle", "Square", "Disturb"}},
                            Expect{"Anim/Tile", {"Circle", "Triangle", "Square"}}}) {
        auto data = res.Get_Object<Skeleton_Data>(e.path);
        // A fatal check, because the lines below dereference the pointer; a missing skeleton ends
        // the test, and later entries go unchecked.
        ASSERT_TRUE(data) << e.path;
        EXPECT_NE(data->Find_Animation("animation"), nullptr) << e.path;
        for (const char* s : e.skins)
            EXPECT_NE(data->Find_Skin(s), nullptr) << e.path << " " << s;
        // Walks every skin in the file, not just the expected ones, so an extra skin with unknown
        // art fails too.
        for (const Skin_Data& skin : data->skins)
            for (const auto& parts : skin.parts)
                for (const Part_Data& p : parts)
                    EXPECT_TRUE(Has_Art(p.art)) << e.path << " " << skin.name << " " << p.art;
    }
}

} // namespace
