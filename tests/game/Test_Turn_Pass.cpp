// A whole turn on the real game: the landing of a dropped piece, the chain of clears, the damage with
// its combo bonus, the dead-line test, the re-targeting and the win, and the timeline of waits.
#include <gtest/gtest.h>

#include <cmath>

#include "support/Play_Setup.h"
#include "util/GeneralClass.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;
constexpr double Frame = 1.0 / 60;

// Each 0.02 s wait between passes lasts two 1/60 s frames.
int Passes(const std::vector<GM_ControlCenter::Effect_Note>& rests, double t_drop) {
    return static_cast<int>(std::lround((rests.back().Time - t_drop) * 30)) + 1;
}

std::vector<GM_ControlCenter::Effect_Note> Landing_Bursts(const Play_Setup& play) {
    std::vector<GM_ControlCenter::Effect_Note> out;
    for (const auto& e : play.Effects(Effect_Kind::Block))
        if (e.Number >= 5 && e.Number <= 7) out.push_back(e);
    return out;
}

struct Landing_Case {
    const char* name;
    std::vector<std::string> board;
    std::vector<std::string> after;
    std::vector<int> effects; // landing effect numbers in order
    int passes;
};

TEST(Piece_Landing, CellsFallOnTheirOwnAndRestInOrder) {
    const std::vector<Landing_Case> cases = {
        {"empty board", {"......."}, {"...C...", "...ST.."}, {7, 6, 5}, 13},
        {"columns of different heights",
         {"...X...", "...XX..", "...XX.."},
         {"...C...", "...S...", "...XT..", "...XX..", "...XX.."},
         {7, 5, 6},
         12},
    };
    for (const Landing_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        Play_Setup play(f);
        play.Board(Grid_From_Text<Rules::Board>(c.board));
        play.Piece(Piece_From_Text({". C T", ". S .", ". . ."}), 2);
        GM_ControlCenter& gm = f.gm();
        play.effects.clear();
        const double t_drop = f.engine.Time();
        gm.Block_Move("Down");
        EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockCheck);
        EXPECT_TRUE(gm.m_Match.Guides.Empty());
        // A command or a timer drop while it falls does nothing.
        gm.Block_Move("Left");
        gm.Block_Move("Down");
        EXPECT_EQ(gm.m_Match.Pivot, 2);
        ASSERT_TRUE(play.Settle());
        EXPECT_EQ(play.Board_Codes(), Grid_From_Text<Rules::Board>(c.after));
        const auto rests = Landing_Bursts(play);
        std::vector<int> numbers;
        for (const auto& e : rests) {
            numbers.push_back(e.Number);
            EXPECT_TRUE(e.Sound);
        }
        EXPECT_EQ(numbers, c.effects);
        EXPECT_EQ(Passes(rests, t_drop), c.passes);
    }
}

struct Damage_Case {
    const char* name;
    std::vector<std::string> board;
    int monster_type;
    int damage; // the life the target loses, and the stage score it gives
    int bonus;  // m_Match.Check_Combo after the turn
};

// Turns started on boards that already hold runs, as a monster skill starts them: no piece is made.
TEST(Turn_Resolution, RunsBecomeDamageWithTheComboBonus) {
    const std::vector<Damage_Case> cases = {
        {"one run of five triangles, no bonus", {"TTTTT.."}, 1, 5, 0},
        {"the target's own shape counts double", {"TTTTT.."}, 2, 10, 0},
        {"a run and its chain: 3 + 3 + 2", {"..C....", "..SCC..", "CCCST.."}, 2, 8, 2},
        {"three runs of squares: 10 + 4", {"...S...", "...S...", "...S...", "...S...", "SSSTSSS"}, 1, 14, 4},
        {"two shapes both take the bonus", {"CCCSSS."}, 2, 5 + 5, 2},
        {"four runs give the bonus of three", {"CCC....", "TTT....", "CCC....", "TTT...."}, 3, 10 + 10, 4},
        {"no run, no damage", {"CTS...."}, 1, 0, 0},
    };
    for (const Damage_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        Play_Setup play(f, {{c.monster_type, 1000}});
        play.Board(Grid_From_Text<Rules::Board>(c.board));
        GM_ControlCenter& gm = f.gm();
        const Rules::Piece piece = play.Piece_Codes();
        gm.m_Match.State = GS::Game_Playing_BlockCheck;
        gm.m_Match.Stage_Score = 0;
        // A skill that drops nothing: the board's own runs resolve as a skill's resolution does.
        host::Routine turn = gm.Turn_Pass(Match_Rules::Turn::Skill_Use(0, 15, 0));
        ASSERT_TRUE(f.backend.Run_Until([&] { return turn.Done(); }, 30));
        EXPECT_EQ(gm.m_Match.Monsters[0].Life, 1000 - c.damage);
        EXPECT_EQ(gm.m_Match.Stage_Score, c.damage);
        EXPECT_EQ(gm.m_Match.Check_Combo, c.bonus);
        EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockCheck); // a skill's turn gives nothing back
        EXPECT_EQ(play.Piece_Codes(), piece);                     // and makes no piece
    }
}

// When the burst, the clear, the damage and the next piece come, from the end of the landing.
struct Timeline_Case {
    const char* name;
    std::vector<std::string> board;
    std::vector<double> bursts; // the shake bursts (effect 9), one time per check that found runs
    std::vector<double> clears; // the first flight of each clear
    double damage;
    double next_piece;
};

TEST(Turn_Resolution, TheTurnsWaitsComeInOrder) {
    const std::vector<Timeline_Case> cases = {
        {"no run", {"X.....X"}, {}, {}, 0, 0.45},
        {"one clear", {".CC.X.."}, {0}, {0.6}, 1.6, 2.05},
        {"a clear and its chain", {".CC....", "STSXTT."}, {0, 1.1}, {0.6, 1.7}, 2.7, 3.15},
    };
    for (const Timeline_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        Play_Setup play(f, {{2, 1000}});
        play.Board(Grid_From_Text<Rules::Board>(c.board));
        // A circle lands on (12, 3) or on the cell there; the square and the triangle go to column 0/1.
        play.Piece(Piece_From_Text({"T S .", "C . .", ". . ."}), 3);
        GM_ControlCenter& gm = f.gm();
        play.effects.clear();
        gm.Block_Move("Down");
        double damage_at = -1, piece_at = -1;
        ASSERT_TRUE(f.backend.Run_Until(
            [&] {
                if (damage_at < 0 && gm.m_Match.Stage_Score > 0) damage_at = f.engine.Time();
                if (piece_at < 0 && gm.m_Board.Block_Current[4].Block_GameObject->Active_Self())
                    piece_at = f.engine.Time();
                return gm.m_Match.State == GS::Game_Playing_BlockSelect;
            },
            30));
        const double t0 = Landing_Bursts(play).back().Time; // the landing's last pass starts the turn
        std::vector<double> bursts, clears;
        double last_clear = -1;
        for (const auto& e : play.effects) {
            if (e.Kind == Effect_Kind::Block && e.Number == 9 &&
                (bursts.empty() || e.Time - t0 > bursts.back() + 0.01))
                bursts.push_back(e.Time - t0);
            if (e.Kind == Effect_Kind::Tail && e.Time > last_clear + 0.01) {
                clears.push_back(e.Time - t0);
                last_clear = e.Time;
            }
        }
        ASSERT_EQ(bursts.size(), c.bursts.size());
        ASSERT_EQ(clears.size(), c.clears.size());
        for (std::size_t k = 0; k < bursts.size(); ++k) {
            EXPECT_NEAR(bursts[k], c.bursts[k], 2 * Frame);
            EXPECT_NEAR(clears[k], c.clears[k], 2 * Frame);
        }
        if (c.damage > 0) {
            EXPECT_NEAR(damage_at - t0, c.damage, 2 * Frame);
        }
        EXPECT_NEAR(piece_at - t0, c.next_piece, 2 * Frame);
    }
}

TEST(Turn_Resolution, ACellLeftInTheDeadZoneLosesBeforeAnyDamage) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        std::vector<std::string> piece;
        bool lost;
    };
    // Column 3 is full from row 3 down: the piece's column-3 cells stop in rows 1 and 2.
    const std::vector<Case> cases = {
        {"no run: lost",
         {"...X...", "...X...", "...X...", "...X...", "...X...", "...X...", "...X...", "...X...", "...X...",
          ".CCX..."},
         {". C T", ". S .", ". . ."},
         true},
        {"a clear that lets the column fall below the dead line: not lost",
         {"...X...", "...X...", "...X...", "...X...", "...X...", "...X...", "...X...", "...X...", "...X...",
          ".CCC..."},
         {". C T", ". S .", ". . ."},
         false},
        {"a run that would kill the last monster but leaves the dead zone filled: lost",
         {"...X...", "...X...", "...X...", "...X...", "...X...", "...X...", "...X...", "...X...", "...X...",
          "...X.CC"},
         {". C C", ". S .", ". . ."},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        Play_Setup play(f, {{2, 3}});
        play.Board(Grid_From_Text<Rules::Board>(c.board));
        play.Piece(Grid_From_Text<Rules::Piece>(c.piece), 2);
        GM_ControlCenter& gm = f.gm();
        gm.Block_Move("Down");
        ASSERT_TRUE(play.Settle());
        if (c.lost) {
            EXPECT_EQ(gm.m_Match.State, GS::Game_Result_Lose);
            EXPECT_EQ(gm.m_Match.Monsters[0].Life, 3); // the damage step did not run
            EXPECT_EQ(gm.m_Match.Stage_Score, 0);
            EXPECT_FALSE(gm.m_Board.Block_Current[4].Block_GameObject->Active_Self()); // no new piece
        } else {
            EXPECT_NE(gm.m_Match.State, GS::Game_Result_Lose);
            for (int i = 0; i < 21; ++i)
                EXPECT_EQ(gm.m_Match.Board[static_cast<std::size_t>(i)], 0) << i;
        }
    }
}

TEST(Turn_Resolution, ADeadTargetPassesTheMarkAndTheLastDeathWins) {
    {
        SCOPED_TRACE("another monster lives");
        Game_Fixture f;
        Play_Setup play(f, {{2, 3}, {2, 100}, {2, 100}});
        play.Board(Board_From_Text({"CC....."}));
        play.Piece(Piece_From_Text({"C . .", ". . .", ". . ."}), 2);
        GM_ControlCenter& gm = f.gm();
        gm.Block_Move("Down");
        ASSERT_TRUE(play.Settle());
        EXPECT_EQ(gm.m_Match.Monsters[0].Life, 0);
        EXPECT_EQ(gm.m_Match.Target, 1);
        EXPECT_EQ(gm.m_Match.Monsters[1].Life, 100); // the new target takes nothing this turn
        const Controller_Ingame& ingame = *f.scene().ui->Ingame;
        EXPECT_EQ(ingame.Monster_PosList[1]->Get<host::Sprite>()->color,
                  GeneralClass::HexToColor("8700FFFF"));
        EXPECT_TRUE(ingame.Monster_PosEffectList[1]->Active_Self());
        EXPECT_EQ(gm.m_Match.State, GS::Game_Playing_BlockSelect);
        EXPECT_TRUE(gm.m_Board.Block_Current[4].Block_GameObject->Active_Self()); // the next piece
    }
    {
        SCOPED_TRACE("the last monster dies");
        Game_Fixture f;
        Play_Setup play(f, {{2, 3}});
        play.Board(Board_From_Text({"CC....."}));
        play.Piece(Piece_From_Text({"C . .", ". . .", ". . ."}), 2);
        GM_ControlCenter& gm = f.gm();
        gm.Block_Move("Down");
        ASSERT_TRUE(play.Settle());
        EXPECT_EQ(gm.m_Match.State, GS::Game_Result_Win);
        EXPECT_EQ(gm.m_Match.Monsters[0].Life, 0);
        EXPECT_FALSE(gm.m_Board.Block_Current[4].Block_GameObject->Active_Self()); // no piece is made
    }
}

} // namespace
