// One road of a turn: the game's stepped routines (landing, chain, bursts, waits, the damage step, the
// next piece, the monsters' skills) and the match's rules taken at once end every turn with the same
// match, when both start from copies of one match and get the same drop. The monsters are given every
// skill with short counts, so that their turns come often and run every skill.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/Random.h"
#include "rules/Match_Rules.h"
#include "support/Game_Fixture.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;

// The parts in which two matches differ, for a failure to name.
std::string Differences(const Match& a, const Match& b) {
    std::string out;
    auto note = [&](bool same, const char* what) {
        if (!same) out += std::string(" ") + what;
    };
    note(a.Board == b.Board, "board");
    note(a.Piece == b.Piece, "piece");
    note(a.Preview == b.Preview, "preview");
    note(a.Pivot == b.Pivot, "pivot");
    note(a.Guides == b.Guides, "guides");
    note(a.Monsters == b.Monsters, "monsters");
    note(a.Monster_Count == b.Monster_Count, "monster count");
    note(a.Target == b.Target, "target");
    note(a.Account == b.Account, "account");
    note(a.Turn_Damage == b.Turn_Damage, "turn damage");
    note(a.Check_Combo == b.Check_Combo, "combo");
    note(a.Stage_Score == b.Stage_Score && a.Total_Score == b.Total_Score, "scores");
    note(a.Drop_Limit == b.Drop_Limit && a.Drop_Count == b.Drop_Count, "drop timer");
    note(a.State == b.State, "state");
    note(a.Stage == b.Stage && a.Continue_Offer == b.Continue_Offer, "stage");
    note(a.Random == b.Random, "random");
    return out;
}

bool Decided(GS s) {
    return s == GS::Game_Result_Win || s == GS::Game_Result_Lose;
}

// Every skill number the tables may name, the ones that do nothing included.
const std::vector<int> All_Skills{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

struct Match_Game {
    explicit Match_Game(std::uint64_t seed) : f(seed) {
        GM_ControlCenter& gm = f.gm();
        gm.m_Watch.result = [this](bool) { decided = true; };
    }

    // Stage `stage` fresh, its monsters armed with every skill, the piece in the player's hands.
    void Enter(int stage, host::Random& pick) {
        GM_ControlCenter& gm = f.gm();
        gm.Stage_Prepare(stage, GM_ControlCenter::Stage_Monsters::Fresh);
        Match m = gm.m_Match;
        for (int k = 0; k < m.Monster_Count; ++k) {
            Monster_Slot& s = m.Monsters[static_cast<std::size_t>(k)];
            s.Skill = All_Skills;
            s.Skill_Power.clear();
            s.Skill_Turn.clear();
            for (std::size_t j = 0; j < All_Skills.size(); ++j) {
                s.Skill_Power.push_back(pick.Range(0, 6));
                s.Skill_Turn.push_back(pick.Range(1, 3));
            }
            s.Select_Number = pick.Range(0, static_cast<int>(All_Skills.size()));
            s.CoolTime = 0;
        }
        m.State = GS::Game_Playing_BlockSelect;
        gm.Enter_Play(m);
        decided = false;
    }

    // Frames until the player holds the piece again or the stage's result has been shown.
    bool Finish_Turn() {
        GM_ControlCenter& gm = f.gm();
        return f.backend.Run_Until(
            [&] {
                return gm.m_Match.State == GS::Game_Playing_BlockSelect ||
                       (Decided(gm.m_Match.State) && decided);
            },
            120);
    }

    Game_Fixture f;
    bool decided = false;
};

TEST(Match_Rules, TheTurnRoutinesAndTheRulesEndEveryTurnWithTheSameMatch) {
    std::set<int> used;
    int turns = 0, results = 0;
    for (std::uint64_t seed : {3u, 17u, 29u}) {
        SCOPED_TRACE(seed);
        Match_Game g(seed);
        GM_ControlCenter& gm = g.f.gm();
        const Match_Rules::Setup setup = gm.Rules_Setup();
        host::Random pick(seed * 7 + 1);
        g.Enter(pick.Range(0, setup.Stages), pick);
        for (int turn = 0; turn < 40; ++turn) {
            // The player's moves go through the game's own commands; then both roads take the drop.
            gm.Change_Tile_Pivot(pick.Range(0, 3));
            for (int r = pick.Range(0, 4); r > 0; --r)
                gm.Block_Move("Rotation");
            for (int s = pick.Range(-3, 4); s != 0; s += s > 0 ? -1 : 1)
                gm.Block_Move(s > 0 ? "Right" : "Left");
            for (const Monster_Slot& s : gm.m_Match.Monsters)
                if (s.Life > 0 && s.CoolTime + 1 >= s.Skill_Turn[static_cast<std::size_t>(s.Select_Number)])
                    used.insert(s.Skill[static_cast<std::size_t>(s.Select_Number)]);

            Match rules = gm.m_Match;
            Match_Rules::Drop_Turn(rules, setup);
            gm.Block_Move("Down");
            ASSERT_TRUE(g.Finish_Turn()) << "turn " << turn;
            ++turns;
            ASSERT_EQ(Hash(gm.m_Match), Hash(rules))
                << "turn " << turn << ":" << Differences(gm.m_Match, rules);
            ASSERT_EQ(gm.m_Match, rules) << "turn " << turn;
            if (Decided(gm.m_Match.State)) {
                ++results;
                g.Enter(pick.Range(0, setup.Stages), pick);
            }
        }
    }
    EXPECT_EQ(turns, 120);
    EXPECT_GT(results, 0) << "some turns decided a stage";
    for (int skill : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 14, 15})
        EXPECT_TRUE(used.count(skill)) << "skill " << skill << " came up in a monsters' turn";
}

TEST(Match_Rules, EverySkillRoutineAndItsRuleLeaveTheSameMatch) {
    for (int skill : All_Skills) {
        for (int power : {0, 1, 3, 9}) {
            SCOPED_TRACE(testing::Message() << "skill " << skill << " power " << power);
            Match_Game g(100 + static_cast<std::uint64_t>(skill * 10 + power));
            GM_ControlCenter& gm = g.f.gm();
            host::Random pick(static_cast<std::uint64_t>(skill * 31 + power));
            g.Enter(pick.Range(0, 40), pick);
            const int slot = pick.Range(0, gm.m_Match.Monster_Count);

            Match rules = gm.m_Match;
            Match_Rules::Use_Skill(rules, slot, skill, power, gm.Rules_Setup());
            host::Routine r = gm.Turn_Pass(Match_Rules::Turn::Skill_Use(slot, skill, power));
            ASSERT_TRUE(g.f.backend.Run_Until([&] { return r.Done(); }, 60));
            EXPECT_EQ(Hash(gm.m_Match), Hash(rules)) << Differences(gm.m_Match, rules);
            EXPECT_EQ(gm.m_Match, rules);
        }
    }
}

} // namespace
