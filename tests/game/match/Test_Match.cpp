// The match value: a copy is equal and hashes alike; every part of the stage's state takes part in the
// comparison and the hash; the hash is the same on every build.
#include <gtest/gtest.h>

#include <functional>

#include "rules/Match.h"
#include "support/Game_Fixture.h"

namespace {

// The base match for the comparison and hash tests. Several parts hold values other than the
// defaults, so that a change can put a different value over a real one. The hash test pins this
// very match, so any edit here also changes the number expected there.
Match Sample() {
    Match m;
    m.Board.At(12, 0) = Rules::Code::Circle;
    m.Piece[1] = Rules::Code::Square;
    m.Preview[0] = Rules::Code::Triangle;
    m.Monsters[0] = {1, 30, 20, {1, 5}, {3, 2}, {2, 3}, 1, 1};
    m.Monster_Count = 1;
    m.Drop_Limit = 10;
    m.Random.Seed(7);
    return m;
}

TEST(Match, ACopyIsEqualAndEveryPartCountsInTheComparisonAndTheHash) {
    const Match base = Sample();
    const Match copy = base;
    EXPECT_EQ(copy, base);
    EXPECT_EQ(Hash(copy), Hash(base));

    // Each entry must write a value the base does not hold, or both checks below fail for it. The
    // monster's Select_Number and CoolTime are 1 in Sample, for example, so their entries write 0.
    const std::pair<const char*, std::function<void(Match&)>> changes[] = {
        {"board", [](Match& m) { m.Board.At(12, 1) = Rules::Code::Disturb; }},
        {"piece", [](Match& m) { m.Piece[4] = Rules::Code::Circle; }},
        {"preview", [](Match& m) { m.Preview[1] = Rules::Code::Circle; }},
        {"pivot", [](Match& m) { m.Pivot = 3; }},
        {"guides",
         [](Match& m) {
             m.Guides.Push({1, 84, 3});
         }},
        {"life", [](Match& m) { m.Monsters[0].Life = 19; }},
        {"skills", [](Match& m) { m.Monsters[0].Skill_Turn[1] = 4; }},
        {"selection", [](Match& m) { m.Monsters[0].Select_Number = 0; }},
        {"cooltime", [](Match& m) { m.Monsters[0].CoolTime = 0; }},
        {"monster count", [](Match& m) { m.Monster_Count = 2; }},
        {"target", [](Match& m) { m.Target = 1; }},
        {"account", [](Match& m) { m.Account.Square = 3; }},
        {"turn damage", [](Match& m) { m.Turn_Damage.Circle = 3; }},
        {"combo", [](Match& m) { m.Check_Combo = 2; }},
        {"stage score", [](Match& m) { m.Stage_Score = 1; }},
        {"total score", [](Match& m) { m.Total_Score = 1; }},
        {"drop limit", [](Match& m) { m.Drop_Limit = 9; }},
        {"drop count", [](Match& m) { m.Drop_Count = 0.02f; }},
        {"state", [](Match& m) { m.State = Game_State::Game_Playing_BlockCheck; }},
        {"stage", [](Match& m) { m.Stage = 4; }},
        {"continue", [](Match& m) { m.Continue_Offer = false; }},
        {"random", [](Match& m) { m.Random.Next_U32(); }},
    };
    for (const auto& [name, change] : changes) {
        // A new copy for each entry keeps the changes apart: exactly one differs from the base,
        // and the printed name tells which part went uncounted.
        Match m = base;
        change(m);
        EXPECT_NE(m, base) << name;
        EXPECT_NE(Hash(m), Hash(base)) << name;
    }
}

TEST(Match, TheHashIsTheSameOnEveryBuild) {
    // The literal ties down the order and width of what is hashed and the state that seed 7 gives
    // the generator. A deliberate change to any of these needs a new number here.
    EXPECT_EQ(Hash(Sample()), 0x3e9dbf2337956e0ull);
}

TEST(Match, GuidesCompareByTheirListedEntriesOnly) {
    Match a, b;
    a.Guides.Push({0, 80, 1});
    a.Guides.Push({1, 81, 2});
    // Two entries were listed before and one is listed after, so whatever the list's storage still
    // keeps of {1, 81, 2} must not count.
    a.Guides.Clear();
    a.Guides.Push({2, 82, 3});
    b.Guides.Push({2, 82, 3});
    EXPECT_EQ(a, b);
    EXPECT_EQ(Hash(a), Hash(b));
}

TEST(Match, AStagePreparedFromTheSameSeedIsTheSameMatch) {
    auto prepare = [](std::uint64_t seed) {
        Game_Fixture f(seed);
        f.gm().Stage_Prepare(3, GM_ControlCenter::Stage_Monsters::Fresh);
        // Returned by value, so the match outlives the fixture that made it.
        return f.gm().m_Match;
    };
    const Match a = prepare(5);
    EXPECT_EQ(a.Stage, 3);
    EXPECT_EQ(a.Pivot, Rules::Start_Pivot);
    EXPECT_EQ(a.Guides.Size(), 3);
    for (int k = 0; k < a.Monster_Count; ++k)
        EXPECT_GT(a.Monsters[static_cast<std::size_t>(k)].Life, 0);
    EXPECT_EQ(prepare(5), a);
    EXPECT_NE(Hash(prepare(6)), Hash(a));
}

} // namespace
