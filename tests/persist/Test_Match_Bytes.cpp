// The match as bytes: every part of a match comes back as it was written, and bytes that are not a match
// of this version and these tables are refused with the reason, whatever was done to them.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "data/GM_DataLoad.h"
#include "persist/Match_Bytes.h"
#include "rules/Match_Fields.h"

namespace {

constexpr std::uint64_t Tables = 0x1234'5678'9abc'def0ULL;
const Match_Expect Expect{Tables, 201};

// A match with something other than the default in every field.
Match Sample() {
    Match m;
    m.Board.At(12, 0) = Rules::Code::Circle;
    m.Board.At(11, 6) = Rules::Code::Disturb;
    m.Piece[1] = Rules::Code::Square;
    m.Piece[2] = Rules::Code::Triangle;
    m.Piece[4] = Rules::Code::Disturb;
    m.Preview[0] = Rules::Code::Triangle;
    m.Preview[2] = Rules::Code::Square;
    m.Pivot = 4;
    m.Guides.Push({1, 84, 3});
    m.Guides.Push({4, 83, 4});
    // Three monsters, the last one dead; every value one step off (as Nudge makes it) is still a match
    // play can go on from.
    m.Monsters[0] = {2, 30, 20, {1, 5}, {3, 2}, {2, 3}, 1, 1};
    m.Monsters[1] = {3, 900, 500, {-1}, {0}, {0}, 0, 0};
    m.Monsters[2] = {2, 10, 0, {}, {}, {}, 0, 0};
    m.Monster_Count = 3;
    m.Target = 1;
    m.Account = {1, 2, 3};
    m.Turn_Damage = {4, 5, 6};
    m.Check_Combo = 2;
    m.Stage_Score = 77;
    m.Total_Score = 1234;
    m.Drop_Limit = 9.5f;
    m.Drop_Count = 3.14f;
    m.State = Game_State::Game_Pause;
    m.Stage = 200;
    m.Continue_Offer = false;
    m.Random.Seed(99);
    m.Random.Next_U32();
    return m;
}

TEST(Match_Bytes, AMatchComesBackWhole) {
    const Match m = Sample();
    const Match back = Match_From_Bytes(Match_To_Bytes(m, Tables), Expect);
    EXPECT_EQ(back, m);
    EXPECT_EQ(Hash(back), Hash(m));
    // The generator goes on with the same draws.
    Match a = m, b = back;
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(a.Random.Range(0, 1000), b.Random.Range(0, 1000));
    // The fewest a stage has: one monster, the defaults elsewhere.
    Match fresh;
    fresh.Monster_Count = 1;
    fresh.Monsters[0] = {1, 1, 1, {-1}, {0}, {0}, 0, 0};
    EXPECT_EQ(Match_From_Bytes(Match_To_Bytes(fresh, Tables), Expect), fresh);
}

// Changes the value at one place of the walk (the target-th value visited), within what a match may
// hold, and leaves every other value as it was.
class Nudge {
public:
    explicit Nudge(int target) : m_Target(target) {}
    bool Changed() const { return m_Changed; }
    bool Past_End() const { return m_Visited <= m_Target; }

    template <int W, int H>
    void Grid(Rules::Grid<W, H>& g, const char*) {
        if (Here()) Set(g.Cells[0], static_cast<std::uint8_t>((g.Cells[0] + 1) % (Rules::Disturb + 1)));
    }
    void Int(int& v, int lo, int, const char*) {
        if (Here()) Set(v, v > lo ? v - 1 : v + 1);
    }
    void Float(float& f, float, const char*) {
        if (Here()) Set(f, f > 0 ? f * 0.5f : 1.0f);
    }
    void Flag(bool& b, const char*) {
        if (Here()) Set(b, !b);
    }
    void Count(int& n, int, const char*) {
        if (Here()) Set(n, n > 0 ? n - 1 : n + 1);
    }
    void List(std::vector<int>& v, int, const char*) {
        if (Here() && !v.empty()) Set(v[0], v[0] + 1);
    }
    void Random(host::Random& r) {
        if (Here()) {
            r.Restore(r.State() + 1, r.Increment());
            m_Changed = true;
        }
    }
    template <class Test>
    void Require(const Test&, const char*) {}

private:
    bool Here() { return m_Visited++ == m_Target; }
    template <class T>
    void Set(T& place, T value) {
        place = value;
        m_Changed = true;
    }
    int m_Target;
    int m_Visited = 0;
    bool m_Changed = false;
};

// Which members of two values differ, one bit per member in the order of declaration. The bindings name
// every member: a member added to Match or Monster_Slot must be added here too, or this fails to compile.
template <class T, std::size_t... I>
unsigned Differing(const T& a, const T& b, std::index_sequence<I...>) {
    return ((std::get<I>(a) == std::get<I>(b) ? 0u : 1u << I) | ...);
}
unsigned Differing_Members(const Match& a, const Match& b) {
    const auto tie = [](const Match& m) {
        const auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18] = m;
        return std::tie(f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18);
    };
    return Differing(tie(a), tie(b), std::make_index_sequence<19>{});
}
unsigned Differing_Members(const Monster_Slot& a, const Monster_Slot& b) {
    const auto tie = [](const Monster_Slot& s) {
        const auto& [f0, f1, f2, f3, f4, f5, f6, f7] = s;
        return std::tie(f0, f1, f2, f3, f4, f5, f6, f7);
    };
    return Differing(tie(a), tie(b), std::make_index_sequence<8>{});
}

// The hash and the bytes walk the same fields: each value changed alone changes the match, its hash and
// its bytes, and the bytes read back to the changed match; and every member of a match and of a monster
// slot is one that some change reaches.
TEST(Match_Fields, EveryValueChangedAloneChangesTheHashAndTheBytesAndComesBack) {
    const Match base = Sample();
    const std::uint64_t base_hash = Hash(base);
    const std::string base_bytes = Match_To_Bytes(base, Tables);
    unsigned members = 0, slot_members = 0;
    int changes = 0;
    for (int at = 0;; ++at) {
        Match m = base;
        Nudge nudge(at);
        Visit_Fields(m, nudge);
        if (nudge.Past_End()) break;
        if (!nudge.Changed()) continue; // an empty list: nothing to change in place
        SCOPED_TRACE("value " + std::to_string(at));
        ++changes;
        ASSERT_NE(m, base);
        EXPECT_NE(Hash(m), base_hash);
        const std::string bytes = Match_To_Bytes(m, Tables);
        EXPECT_NE(bytes, base_bytes);
        EXPECT_EQ(Match_From_Bytes(bytes, Expect), m);
        members |= Differing_Members(m, base);
        for (int s = 0; s < Monster_Slots; ++s)
            slot_members |= Differing_Members(m.Monsters[s], base.Monsters[s]);
    }
    EXPECT_GT(changes, 30);
    EXPECT_EQ(members, (1u << 19) - 1) << "a member of Match that no value of the walk changes";
    EXPECT_EQ(slot_members, (1u << 8) - 1) << "a member of Monster_Slot that no value of the walk changes";
}

Match_Bytes_Error::Kind Refusal(const std::string& bytes, const Match_Expect& expect = Expect) {
    try {
        Match_From_Bytes(bytes, expect);
    } catch (const Match_Bytes_Error& e) {
        EXPECT_NE(std::string(e.what()), "");
        return e.kind();
    }
    ADD_FAILURE() << "bytes accepted";
    return Match_Bytes_Error::Kind::Damaged;
}

TEST(Match_Bytes, EveryCutAndEveryChangedByteIsRefused) {
    using Kind = Match_Bytes_Error::Kind;
    const std::string good = Match_To_Bytes(Sample(), Tables);
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(Refusal(good.substr(0, n)), Kind::Damaged) << "cut at " << n;
    EXPECT_EQ(Refusal(good + '\0'), Kind::Damaged);
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0x10);
        // The four bytes of the version say "another version"; any other change is damage.
        const Kind want = at >= 8 && at < 12 ? Kind::Other_Version : Kind::Damaged;
        EXPECT_EQ(Refusal(bad), want) << "byte " << at;
    }
}

TEST(Match_Bytes, AnotherVersionOrOtherTablesIsSaidSo) {
    using Kind = Match_Bytes_Error::Kind;
    const std::string good = Match_To_Bytes(Sample(), Tables);
    EXPECT_EQ(Refusal(Match_To_Bytes(Sample(), Tables + 1)), Kind::Other_Tables);
    for (const std::uint32_t version : {Match_Bytes_Version + 1, Match_Bytes_Version - 1}) {
        std::string other = good;
        other[8] = static_cast<char>(version);
        EXPECT_EQ(Refusal(other), Kind::Other_Version) << "format " << version;
    }
    // A stage beyond the table the game has now is no stage to play.
    EXPECT_EQ(Refusal(good, {Tables, 200}), Kind::Damaged);
    EXPECT_EQ(Refusal("not a match at all"), Kind::Damaged);
}

TEST(Match_Bytes, ValuesNoGameHoldsAreRefusedThoughTheChecksumAgrees) {
    const std::pair<const char*, void (*)(Match&)> cases[] = {
        {"a cell code beyond the obstacle", [](Match& m) { m.Board[5] = 9; }},
        {"the piece off the board", [](Match& m) { m.Pivot = 5; }},
        {"a skill list shorter than its kind's", [](Match& m) { m.Monsters[0].Skill_Turn.pop_back(); }},
        {"four monsters", [](Match& m) { m.Monster_Count = 4; }},
        {"a negative life", [](Match& m) { m.Monsters[1].Life = -1; }},
        {"a state that does not exist", [](Match& m) { m.State = static_cast<Game_State>(7); }},
        {"time counted that is not a number", [](Match& m) { m.Drop_Count = std::nanf(""); }},
        // Values each in its own range, that play cannot go on from.
        {"the target beyond the slots", [](Match& m) { m.Target = 3; }},
        {"the target in an empty slot",
         [](Match& m) {
             m.Monster_Count = 2;
             m.Monsters[2] = {};
             m.Target = 2;
         }},
        {"the target dead", [](Match& m) { m.Target = 2; }},
        {"no monster", [](Match& m) { m.Monster_Count = 0; }},
        {"a monster of no shape taking part", [](Match& m) { m.Monsters[0].Type = 0; }},
        {"a living monster beyond those taking part",
         [](Match& m) {
             m.Monster_Count = 2;
             m.Monsters[2].Life = 5;
         }},
        {"a life above the monster's start", [](Match& m) { m.Monsters[0].Life = 31; }},
        {"a life beyond any table's", [](Match& m) { m.Monsters[1].Life_Max = 2'000'001; }},
        {"a skill no monster knows", [](Match& m) { m.Monsters[0].Skill[0] = 9; }},
        {"a skill 6 stacking beyond a column",
         [](Match& m) {
             m.Monsters[0].Skill[0] = 6;
             m.Monsters[0].Skill_Power[0] = 14;
         }},
        {"a heal beyond any table's", [](Match& m) { m.Monsters[0].Skill_Power[1] = 2'147'483'647; }},
        {"a skill's turns beyond any table's", [](Match& m) { m.Monsters[0].Skill_Turn[0] = 101; }},
        {"more skills than a table's",
         [](Match& m) {
             m.Monsters[1].Skill.assign(9, -1);
             m.Monsters[1].Skill_Power.assign(9, 0);
             m.Monsters[1].Skill_Turn.assign(9, 0);
         }},
        {"a count beyond any skill's turns", [](Match& m) { m.Monsters[0].CoolTime = 101; }},
        {"a score beyond what the sums reach", [](Match& m) { m.Total_Score = Rules::Max_Score + 1; }},
    };
    for (const auto& [what, change] : cases) {
        Match m = Sample();
        change(m);
        EXPECT_EQ(Refusal(Match_To_Bytes(m, Tables)), Match_Bytes_Error::Kind::Damaged) << what;
    }
}

TEST(Tables_Hash, AnyChangeOfARowChangesIt) {
    GM_DataLoad a;
    a.Stage_PropertyList.resize(2);
    a.Tile_PropertyList.resize(1);
    a.Tile_PropertyList[0].Skill_Idx = {1, 2};
    GM_DataLoad b = a;
    EXPECT_EQ(Tables_Hash(a), Tables_Hash(b));
    b.Stage_PropertyList[1].Limit_ControlTime = 1;
    EXPECT_NE(Tables_Hash(a), Tables_Hash(b));
    b = a;
    b.Tile_PropertyList[0].Skill_Idx = {1, 3};
    EXPECT_NE(Tables_Hash(a), Tables_Hash(b));
    b = a;
    b.Stage_PropertyList.pop_back();
    EXPECT_NE(Tables_Hash(a), Tables_Hash(b));
}

} // namespace
