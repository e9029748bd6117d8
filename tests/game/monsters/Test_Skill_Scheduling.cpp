// The monsters' turn on the real game: counting down, using a due skill with its effect and animation,
// one monster after another, the dead and the idle left alone, and the end of the turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Skill_Stage.h"
#include "platform/ui/Sprite.h"
#include "rules/Match_Rules.h"
#include "rules/Piece.h"
#include "views/Controller_Effect.h"
#include "views/GM_UI.h"

namespace {

using GameState = GM_ControlCenter::GameState;

int Playing(GM_ControlCenter& gm, Effect_Kind kind, int number) {
    int n = 0;
    for (host::Node* set : gm.EffectLists) {
        if (!set->Active_Self()) continue;
        const auto* e = set->Get<Controller_Effect>();
        if (e->Effect_Name == kind && e->Effect_Number + 1 == number) ++n;
    }
    return n;
}

std::string Animation_Of(Skill_Stage& s, int slot) {
    const auto* a = s.Tile(slot).m_character->m_Skel->Current_Animation();
    return a ? a->name : "";
}

TEST(Skill_Scheduling, CountsDownOnTheLabelAndActsOnTheLastTurn) {
    // Skill 9 does nothing, so only the counting shows. Turn count 3: 3, 2, 1, then the skill; after it a
    // new skill is drawn from the two and its full count is shown.
    Skill_Stage s;
    s.Set_Monster(0, {1, 50, 100, {9, 9}, {0, 0}, {3, 2}, 0});
    EXPECT_EQ(s.Count_Label(0), "3");
    for (const char* label : {"2", "1"}) {
        const int frame = static_cast<int>(s.f.engine.Frame_Count());
        host::Routine r = s.gm().Turn_Pass(Match_Rules::Turn::Monsters());
        // A turn in which no skill is due ends at once and gives the piece back.
        EXPECT_TRUE(r.Done());
        EXPECT_EQ(static_cast<int>(s.f.engine.Frame_Count()), frame);
        EXPECT_EQ(s.Count_Label(0), label);
        EXPECT_EQ(s.gm().m_Match.State, GameState::Game_Playing_BlockSelect);
        EXPECT_EQ(Playing(s.gm(), Effect_Kind::Tile, 4), 0);
        s.gm().m_Match.State = GameState::Game_Playing_BlockCheck;
    }
    host::Random probe = s.rng();
    const int next = probe.Range(0, 2);
    host::Routine r = s.gm().Turn_Pass(Match_Rules::Turn::Monsters());
    EXPECT_EQ(Playing(s.gm(), Effect_Kind::Tile, 4), 1);
    ASSERT_TRUE(s.Finish(r));
    EXPECT_EQ(s.Slot(0).CoolTime, 0);
    EXPECT_EQ(s.Slot(0).Select_Number, next);
    EXPECT_EQ(s.Count_Label(0), next == 0 ? "3" : "2");
    EXPECT_EQ(s.gm().m_Match.State, GameState::Game_Playing_BlockSelect);
}

TEST(Skill_Scheduling, TurnCountOfOneOrLessActsEveryTurn) {
    for (int turns : {1, 0, -2}) {
        Skill_Stage s;
        s.Set_Monster(0, {2, 50, 100, {5}, {3}, {turns}, 0});
        for (int k = 1; k <= 3; ++k) {
            s.gm().m_Match.State = GameState::Game_Playing_BlockCheck;
            ASSERT_TRUE(s.Finish(s.gm().Turn_Pass(Match_Rules::Turn::Monsters())));
            EXPECT_EQ(s.Slot(0).Life, 50 + 3 * k) << "turn count " << turns;
        }
    }
}

TEST(Skill_Scheduling, TheMonsterShowsItActsWhileItsSkillRuns) {
    Skill_Stage s;
    s.Set_Monster(1, {3, 50, 100, {5}, {3}, {1}, 0});
    host::Routine r = s.gm().Turn_Pass(Match_Rules::Turn::Monsters());
    EXPECT_EQ(s.gm().m_Match.State, GameState::Game_Playing_BlockCheck);
    EXPECT_EQ(Playing(s.gm(), Effect_Kind::Tile, 4), 1);
    EXPECT_EQ(Animation_Of(s, 1), "attack");
    EXPECT_EQ(Animation_Of(s, 0), "");
    ASSERT_TRUE(s.Finish(r));
    EXPECT_EQ(Animation_Of(s, 1), "animation");
    EXPECT_TRUE(s.Tile(1).m_character->m_Skel->Track_Loops());
}

TEST(Skill_Scheduling, TwoDueMonstersActOneAfterTheOther) {
    // Both heal after 0.5 s of their own skill: the second heals only after the first has finished.
    Skill_Stage s;
    s.Set_Monster(0, {1, 50, 100, {5}, {10}, {1}, 0});
    s.Set_Monster(1, {2, 50, 100, {5}, {10}, {1}, 0});
    host::Routine r = s.gm().Turn_Pass(Match_Rules::Turn::Monsters());
    EXPECT_EQ(Playing(s.gm(), Effect_Kind::Tile, 4), 1);
    ASSERT_TRUE(s.f.backend.Run_Until([&] { return s.Slot(0).Life == 60; }, 2));
    EXPECT_EQ(s.Slot(1).Life, 50);
    EXPECT_EQ(s.gm().m_Match.State, GameState::Game_Playing_BlockCheck);
    s.f.backend.Run_Seconds(0.3);
    EXPECT_EQ(s.Slot(1).Life, 50);
    ASSERT_TRUE(s.Finish(r));
    EXPECT_EQ(s.Slot(1).Life, 60);
    EXPECT_GE(s.f.engine.Time(), 1.0);
    EXPECT_EQ(s.gm().m_Match.State, GameState::Game_Playing_BlockSelect);
}

TEST(Skill_Scheduling, DeadIdleAndOutOfPlayMonstersNeverCount) {
    Skill_Stage s;
    // Slot 0 is dead, slot 1 prepares -1; slot 2 lies beyond the stage's monster count.
    s.Set_Monster(0, {1, 50, 100, {5}, {10}, {2}, 0});
    s.Slot(0).Life = 0;
    s.Set_Monster(1, {2, 50, 100, {5, -1}, {10, 0}, {1, 1}, 1});
    s.Set_Monster(2, {3, 50, 100, {5}, {10}, {1}, 0});
    s.gm().m_Match.Monster_Count = 2;
    s.Tile(1).Character_Skill_Count->text = "7";
    for (int k = 0; k < 3; ++k) {
        s.gm().m_Match.State = GameState::Game_Playing_BlockCheck;
        host::Routine r = s.gm().Turn_Pass(Match_Rules::Turn::Monsters());
        EXPECT_TRUE(r.Done());
    }
    EXPECT_EQ(s.Slot(0).CoolTime, 0);
    EXPECT_EQ(s.Count_Label(0), "2");
    EXPECT_EQ(s.Slot(1).CoolTime, 0);
    EXPECT_EQ(s.Count_Label(1), "7");
    EXPECT_EQ(s.Slot(2).CoolTime, 0);
    EXPECT_EQ(s.Slot(2).Life, 50);
    EXPECT_EQ(Playing(s.gm(), Effect_Kind::Tile, 4), 0);
}

TEST(Skill_Scheduling, ALeftOverSelectionBeyondTheListsMeansNoSkill) {
    // The slot's previous monster had three skills and was preparing its third; the new one has none.
    Skill_Stage s;
    s.Set_Monster(0, {1, 50, 100, {-1}, {0}, {1}, 0});
    s.Slot(0).Select_Number = 2;
    s.Slot(0).CoolTime = 1;
    s.Tile(0).Character_Skill_Count->text = "4";
    host::Routine r = s.gm().Turn_Pass(Match_Rules::Turn::Monsters());
    EXPECT_TRUE(r.Done());
    EXPECT_EQ(s.Slot(0).CoolTime, 1);
    EXPECT_EQ(s.Count_Label(0), "4");
    EXPECT_EQ(s.gm().m_Match.State, GameState::Game_Playing_BlockSelect);
}

} // namespace

namespace {

// Skills 7 and 15 resolve the board themselves. When that resolution kills the last monster, the stage
// ends on the result screen and the monsters' turn does not hand the piece back. Seeds are tried in
// order until the skill's cells form a run (most do within a few).
struct Deciding_Case {
    int Skill;
    int Power;
    Rules::Board Board;
};

TEST(Skill_Scheduling, AStageDecidedInsideASkillsResolutionStaysOnTheResult) {
    const Rules::Board full = Board_From_Text({
        "C T S C T S C",
        "S C T S C T S",
        "T S C T S C T",
        "C T S C T S C",
        "S C T S C T S",
    });
    for (const Deciding_Case& c : {Deciding_Case{15, 7, Rules::Board{}}, Deciding_Case{7, 91, full}}) {
        bool decided = false;
        for (std::uint64_t seed = 1; seed <= 40 && !decided; ++seed) {
            Skill_Stage s(seed);
            s.Set_Board(c.Board);
            s.Set_Monster(0, {1, 3, 3, {c.Skill}, {c.Power}, {1}, 0});
            // The stage's drop timer would drop the piece at once if the player had it back.
            s.gm().m_Stage_Property.Limit_ControlTime = 0;
            int results = 0;
            s.gm().m_Watch.result = [&results](bool) { ++results; };
            host::Routine r = s.gm().Turn_Pass(Match_Rules::Turn::Monsters());
            ASSERT_TRUE(s.Finish(r, 30));
            if (s.Slot(0).Life > 0) {
                EXPECT_EQ(s.gm().m_Match.State, GameState::Game_Playing_BlockSelect);
                continue;
            }
            decided = true;
            EXPECT_EQ(s.gm().m_Match.State, GameState::Game_Result_Win)
                << "skill " << c.Skill << " seed " << seed;
            EXPECT_EQ(results, 1);
            EXPECT_TRUE(s.gm().m_UI->Result->Owner().Active_Self());
            // No input: neither a move nor the drop timer acts under the result screen.
            const int pivot = s.gm().m_Match.Pivot;
            const Rules::Board board = s.Board();
            s.gm().Block_Move("Left");
            s.gm().Block_Move("Down");
            s.f.backend.Run_Seconds(5);
            EXPECT_EQ(s.gm().m_Match.Pivot, pivot);
            EXPECT_EQ(s.Board(), board);
            EXPECT_EQ(s.gm().m_Match.State, GameState::Game_Result_Win);
            EXPECT_EQ(results, 1);
            s.gm().m_Watch = {};
        }
        EXPECT_TRUE(decided) << "no seed let skill " << c.Skill << " form a run";
    }
}

struct Landing_Case {
    const char* name;
    int skill;
    int power;
    bool landing_moves; // the skill puts cells in every column, so every guide must move
};

TEST(Skill_Scheduling, AfterTheMonstersTurnTheGuidesShowWhereThePieceLandsOnTheNewBoard) {
    // The piece stands over columns 3 and 4 with its guides on the board; a monster's skill then drops
    // cells on the board. When the player has the piece back, the guides (in the match and on the cells'
    // overlays) are those a fresh search finds on the board the skill left, in the game's routine and in
    // the rules taken at once alike.
    const Rules::Board board = Board_From_Text({
        ". . . C . . .",
        ". . . T S . .",
        "C S . C T . S",
    });
    const Rules::Piece piece = Piece_From_Text({". C T", ". S .", ". . ."});
    const std::vector<Landing_Case> cases = {
        {"a row of obstacles on every column", 0, 0, true},
        {"obstacles in random columns", 2, 7, false},
        {"a column of obstacles", 6, 4, false},
        {"drops that may clear", 15, 6, false},
    };
    for (const Landing_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Skill_Stage s(3);
        GM_ControlCenter& gm = s.gm();
        s.Set_Board(board);
        for (int i = 0; i < Rules::Piece::Size; ++i) {
            GM_ControlCenter::Block_Property& cell = gm.m_Board.Block_Current[static_cast<std::size_t>(i)];
            cell.Block_GameObject->Get<Controller_Block>()->SetSkin(
                GM_ControlCenter::Block_SpriteName(piece[i]));
            cell.Block_GameObject->Set_Active(piece[i] != 0);
        }
        gm.m_Match.Piece = piece;
        gm.m_Match.Pivot = 2;
        gm.Arrow_Indicate();
        const Rules::Guide_List before = gm.m_Match.Guides;
        ASSERT_EQ(before.Size(), 3);
        s.Set_Monster(0, {1, 50, 100, {c.skill}, {c.power}, {1}, 0});

        Match rules = gm.m_Match;
        Match_Rules::Monster_Turn(rules, gm.Rules_Setup());
        ASSERT_TRUE(s.Finish(gm.Turn_Pass(Match_Rules::Turn::Monsters()), 30));
        ASSERT_EQ(gm.m_Match.State, GameState::Game_Playing_BlockSelect) << Grid_To_Text(gm.m_Match.Board);
        EXPECT_EQ(gm.m_Match, rules);

        Rules::Guide_List fresh;
        Rules::Find_Guides(gm.m_Match.Board, gm.m_Match.Piece, gm.m_Match.Pivot, fresh);
        EXPECT_TRUE(gm.m_Match.Guides == fresh) << Grid_To_Text(gm.m_Match.Board);
        EXPECT_TRUE(rules.Guides == fresh);
        if (c.landing_moves) {
            for (int k = 0; k < fresh.Size(); ++k)
                EXPECT_EQ(fresh[k].Index, before[k].Index - Rules::Board_Width) << "one row higher";
        }
        // The overlays show the fresh guides and nothing else: the old ones are gone from the cells.
        for (int i = 0; i < Rules::Board_Cells; ++i) {
            const host::Sprite& overlay = *gm.m_Board.Block_All[static_cast<std::size_t>(i)]
                                               .Block_GameObject->Get<Controller_Block>()
                                               ->Block_sprite->Get<host::Sprite>();
            const Rules::Guide* g = nullptr;
            for (const Rules::Guide& k : fresh)
                if (k.Index == i) g = &k;
            EXPECT_EQ(overlay.name, g ? GM_ControlCenter::Block_SpriteName(g->Code) : std::string("Box"))
                << "cell " << i;
        }
    }
}

} // namespace
