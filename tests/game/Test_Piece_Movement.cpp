// The piece on the real game: a new piece from the preview, sideways steps and turns at the edges, the
// landing guides, the burst on found runs, and commands outside the player's turn.
#include <gtest/gtest.h>

#include "platform/audio/Audio_Player.h"
#include "support/Play_Setup.h"
#include "views/GM_Sound.h"

namespace {

using GS = GM_ControlCenter::GameState;

// Returns the sprite drawn over board cell idx, from 0 to 90. Cells are numbered row by row from
// the top, seven to a row, so the bottom row is 84 to 90. The sprite is named "Box" when it shows
// no guide, and after the shape when it does.
const host::Sprite& Overlay(const GM_ControlCenter& gm, int idx) {
    return *gm.m_Board.Block_All[static_cast<std::size_t>(idx)]
                .Block_GameObject->Get<Controller_Block>()
                ->Block_sprite->Get<host::Sprite>();
}

// The first three preview codes go to piece cells 1, 2 and 4 of the 3x3 grid, that is top middle,
// top right and centre, which form the L. The other six cells stay 0 and hidden.
TEST(Piece_Generation, ANewPieceIsThePreviewsLAtTheStartAndThePreviewIsDrawnAgain) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    for (int turn = 0; turn < 20; ++turn) {
        gm.Block_Move("Left"); // wherever the previous piece stood, a new one starts at the same place
        // Copied before Block_Make, because that call draws the preview again and the old codes
        // would be gone.
        const int next[3] = {gm.m_Match.Preview[0], gm.m_Match.Preview[1], gm.m_Match.Preview[2]};
        gm.Block_Make();
        const Rules::Piece p = play.Piece_Codes();
        for (int i = 0; i < 9; ++i) {
            const int expected = i == 1 ? next[0] : i == 2 ? next[1] : i == 4 ? next[2] : 0;
            EXPECT_EQ(p[i], expected) << "piece cell " << i;
            EXPECT_EQ(gm.m_Board.Block_Current[static_cast<std::size_t>(i)].Block_GameObject->Active_Self(),
                      expected != 0);
        }
        for (int i = 0; i < 6; ++i) {
            const int code = gm.m_Match.Preview[static_cast<std::size_t>(i)];
            // Only the first three of the six preview entries carry a shape, coded 1 to 3; the
            // rest stay 0.
            if (i < 3) {
                EXPECT_GE(code, 1);
                EXPECT_LE(code, 3);
            } else {
                EXPECT_EQ(code, 0);
            }
        }
        EXPECT_EQ(gm.m_Match.Pivot, 2);
        // Pivot_Pos is the pivot less 3, and one column is 50 units wide, so pivot 2 gives -1 and
        // an x of -50.
        EXPECT_EQ(gm.m_Match.Pivot_Pos(), -1);
        EXPECT_EQ(gm.m_PoolManager->Block_Current_Tris->local_position, host::Vec3(-50, 50, 0));
        EXPECT_EQ(static_cast<std::size_t>(gm.m_Match.Guides.Size()), 3u); // the new piece's guides are up
    }
}

// The pivot is the board column under the grid's left column, so a piece cell in grid column c
// stands in board column pivot + c. It can be -1 when the grid's left column is empty.
struct Steer_Case {
    const char* name;
    std::vector<std::string> piece;
    int pivot;
    std::vector<std::string> commands;
    std::vector<std::string> piece_after;
    int pivot_after;
};

// The limits follow from the filled columns, since pivot + column must stay within 0 to 6. A new
// piece fills grid columns 1 and 2, so its pivot runs from -1 to 4; one in columns 0 and 1 runs
// from 0 to 5. A turn can fill another column: at pivot 5 a cell turned into column 2 would stand
// in column 7, so the piece is pushed back to 4.
TEST(Piece_Movement, StepsAndTurnsStopAtTheBoardsEdgesOnly) {
    const std::vector<Steer_Case> cases = {
        {"new piece, two steps right and a refused third",
         {". C T", ". S .", ". . ."},
         2,
         {"Right", "Right", "Right"},
         {". C T", ". S .", ". . ."},
         4},
        {"new piece, three steps left and a refused fourth",
         {". C T", ". S .", ". . ."},
         2,
         {"Left", "Left", "Left", "Left"},
         {". C T", ". S .", ". . ."},
         -1},
        {"left columns only: right up to 5",
         {". . .", "C S .", "T . ."},
         2,
         {"Right", "Right", "Right", "Right"},
         {". . .", "C S .", "T . ."},
         5},
        {"left columns only: left only to 0",
         {". . .", "C S .", "T . ."},
         2,
         {"Left", "Left", "Left"},
         {". . .", "C S .", "T . ."},
         0},
        {"a turn at -1 is pushed right to 0",
         {". . .", ". S C", ". . T"},
         -1,
         {"Rotation"},
         {". . .", ". S .", "T C ."},
         0},
        {"a turn at 5 into the left columns needs no push",
         {". . .", ". S .", "T C ."},
         5,
         {"Rotation"},
         {"T . .", "C S .", ". . ."},
         5},
        {"a turn at 5 into the right columns is pushed left to 4",
         {"T . .", "C S .", ". . ."},
         5,
         {"Rotation"},
         {". C T", ". S .", ". . ."},
         4},
        {"the grid turns clockwise, codes and all",
         {"C T S", "X C T", "S X C"},
         2,
         {"Rotation"},
         {"S X C", "X C T", "C T S"},
         2},
        {"a full board does not stop a step",
         {". C T", ". S .", ". . ."},
         2,
         {"Right"},
         {". C T", ". S .", ". . ."},
         3},
    };
    for (const Steer_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        Play_Setup play(f);
        // The case's name decides whether the board is filled, so renaming that case without these
        // words would drop its set-up.
        if (std::string(c.name).find("full board") != std::string::npos)
            play.Board(Board_From_Text({"S S S S S S S", "T T T T T T T", "C C C C C C C"}));
        play.Piece(Grid_From_Text<Rules::Piece>(c.piece), c.pivot);
        GM_ControlCenter& gm = f.gm();
        for (const std::string& cmd : c.commands)
            gm.Block_Move(cmd);
        EXPECT_EQ(play.Piece_Codes(), Grid_From_Text<Rules::Piece>(c.piece_after));
        EXPECT_EQ(gm.m_Match.Pivot, c.pivot_after);
        // Pivot, Pivot_Pos and the drawn position must move together. At pivot 5 they read 5, 2
        // and x = 100.
        EXPECT_EQ(gm.m_Match.Pivot_Pos(), c.pivot_after - 3);
        EXPECT_EQ(gm.m_PoolManager->Block_Current_Tris->local_position,
                  host::Vec3(50.0f * static_cast<float>(c.pivot_after - 3), 50, 0));
        // A turn moves codes between cells, so each cell's object has to be shown or hidden again
        // to match its code.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(gm.m_Board.Block_Current[static_cast<std::size_t>(i)].Block_GameObject->Active_Self(),
                      play.Piece_Codes()[i] != 0);
    }
}

TEST(Piece_Movement, ARefusedStepStillSoundsAndRedrawsTheGuides) {
    Game_Fixture f;
    Play_Setup play(f);
    GM_ControlCenter& gm = f.gm();
    // Two steps take the pivot from 2 to 4, the right limit for a new piece, so the third one
    // below is refused.
    gm.Block_Move("Right");
    gm.Block_Move("Right");
    host::Audio_Player& player = *gm.m_Sound->m_Audio_Effect_Player;
    // Silences the sound of the accepted steps; otherwise Is_Playing could be true because of
    // them.
    player.Stop();
    gm.Arrow_Init(); // the refused step must bring them back
    gm.Block_Move("Right");
    EXPECT_EQ(gm.m_Match.Pivot, 4);
    EXPECT_TRUE(player.Is_Playing());
    EXPECT_EQ(player.clip, gm.m_Sound->m_AudioList_Effect.at(0));
    EXPECT_EQ(static_cast<std::size_t>(gm.m_Match.Guides.Size()), 3u);
}

TEST(Piece_Movement, OutsideThePlayersTurnNoCommandActs) {
    for (GS state :
         {GS::Game_Playing_BlockCheck, GS::Game_Pause, GS::Game_Result_Lose, GS::Game_Result_Win}) {
        SCOPED_TRACE(static_cast<int>(state));
        Game_Fixture f;
        Play_Setup play(f);
        GM_ControlCenter& gm = f.gm();
        gm.m_Match.State = state;
        const Rules::Piece piece = play.Piece_Codes();
        const Rules::Board board = play.Board_Codes();
        host::Audio_Player& player = *gm.m_Sound->m_Audio_Effect_Player;
        player.Stop();
        for (const char* cmd : {"Right", "Left", "Rotation", "Down"})
            gm.Block_Move(cmd);
        // Time is allowed to pass so that a change started by a command but applied later would
        // show up too.
        f.backend.Run_Seconds(1);
        EXPECT_EQ(gm.m_Match.State, state);
        EXPECT_EQ(play.Piece_Codes(), piece);
        EXPECT_EQ(play.Board_Codes(), board);
        EXPECT_EQ(gm.m_Match.Pivot, 2);
        EXPECT_FALSE(player.Is_Playing());
        // The guides survive as well, so a refused command must return before it clears them.
        EXPECT_EQ(static_cast<std::size_t>(gm.m_Match.Guides.Size()), 3u);
    }
}

// The board rows are given from the top and rest on the bottom of the board, so a single row is
// cells 84 to 90.
struct Guide_Case {
    const char* name;
    std::vector<std::string> board;
    std::vector<std::string> piece;
    int pivot;
    std::vector<std::pair<int, const char*>> guides; // board cell and the shape it shows, in marking order
};

// Each piece cell takes the lowest free cell of its column, and cells are handled from the last
// grid cell to the first, so the lower of two stacked cells claims the deeper place. In the first
// case the square in grid cell 4 takes 87, the triangle in cell 2 takes 88, and the circle in cell
// 1 rests on the square at 87 - 7 = 80. A column free only in its top three rows gives no guide.
TEST(Piece_Movement, GuidesShowWhereEachCellWouldRest) {
    const std::vector<Guide_Case> cases = {
        {"empty board: two stacked in column 3, one in column 4",
         {"......."},
         {". C T", ". S .", ". . ."},
         2,
         {{87, "Square"}, {88, "Triangle"}, {80, "Circle"}}},
        {"a column full from row 3 down gives none",
         {"...S...", "...S...", "...S...", "...S...", "...S...", "...S...", "...S...", "...S...", "...S...",
          "...S..."},
         {". C T", ". S .", ". . ."},
         2,
         {{88, "Triangle"}}},
        {"an empty cell under a filled one takes the guide",
         {"....C..", "....C..", "....T..", "......."},
         {". C T", ". S .", ". . ."},
         2,
         {{87, "Square"}, {88, "Triangle"}, {80, "Circle"}}},
        {"a turned piece at the left edge",
         {"C......"},
         {". . .", ". S .", "T C ."},
         0,
         {{85, "Circle"}, {77, "Triangle"}, {78, "Square"}}},
    };
    for (const Guide_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Fixture f;
        Play_Setup play(f);
        play.Board(Grid_From_Text<Rules::Board>(c.board));
        play.Piece(Grid_From_Text<Rules::Piece>(c.piece), c.pivot);
        GM_ControlCenter& gm = f.gm();
        // Stops the test on a different count, because the loop below indexes the guides by the
        // expected number.
        ASSERT_EQ(static_cast<std::size_t>(gm.m_Match.Guides.Size()), c.guides.size());
        for (std::size_t k = 0; k < c.guides.size(); ++k) {
            EXPECT_EQ(gm.m_Match.Guides[static_cast<int>(k)].Index, c.guides[k].first);
            EXPECT_EQ(Overlay(gm, c.guides[k].first).name, c.guides[k].second);
            EXPECT_FLOAT_EQ(Overlay(gm, c.guides[k].first).alpha, 0.3f);
        }
        // Nothing else shows a guide, and the dead-line rows never do.
        int shown = 0;
        // Counts over the whole board, so a stray overlay on a cell outside the list is caught;
        // filled cells must keep "Box" too.
        for (int i = 0; i < 91; ++i)
            if (Overlay(gm, i).name != "Box") ++shown;
        EXPECT_EQ(shown, static_cast<int>(c.guides.size()));
        // Clearing has to restore both name and alpha, or a cell would stay at 0.3 after its guide
        // is gone.
        gm.Arrow_Init();
        for (int i = 0; i < 91; ++i) {
            EXPECT_EQ(Overlay(gm, i).name, "Box");
            EXPECT_FLOAT_EQ(Overlay(gm, i).alpha, 1);
        }
        EXPECT_TRUE(gm.m_Match.Guides.Empty());
    }
}

// Bursts follow the list of found cells, rows before columns, without removing repeats. In the
// crossing case cell 86 ends both runs, so five cells give six bursts.
TEST(Piece_Movement, TheRunsFoundBurstWithSoundOnlyOnTheLastListedCell) {
    for (const bool crossing : {false, true}) {
        SCOPED_TRACE(crossing ? "a crossing cell, listed twice" : "one run");
        Game_Fixture f;
        Play_Setup play(f);
        play.Board(crossing ? Board_From_Text({". . C . . . .", ". . C . . . .", "C C C . . . ."})
                            : Board_From_Text({"C C C . . . ."}));
        GM_ControlCenter& gm = f.gm();
        // Drops whatever the set-up recorded, so the count below covers this chain alone.
        play.effects.clear();
        play.Chain();
        const std::vector<int> listed =
            crossing ? std::vector<int>{84, 85, 86, 72, 79, 86} : std::vector<int>{84, 85, 86};
        const auto bursts = play.Effects(Effect_Kind::Block);
        ASSERT_EQ(bursts.size(), listed.size());
        for (std::size_t k = 0; k < listed.size(); ++k) {
            EXPECT_EQ(bursts[k].Number, 9);
            EXPECT_EQ(
                bursts[k].Pos,
                gm.m_Board.Block_All[static_cast<std::size_t>(listed[k])].Block_GameObject->local_position);
            // The sound goes by place in the list and not by cell: 86 is silent as the third entry
            // and sounds as the sixth.
            EXPECT_EQ(bursts[k].Sound, k + 1 == listed.size());
        }
    }
}

TEST(Piece_Movement, ABoardWithoutRunsBurstsNothing) {
    Game_Fixture f;
    Play_Setup play(f);
    // Three filled cells side by side that are not all alike, so neighbours alone must not count
    // as a run.
    play.Board(Board_From_Text({"C T C . . . ."}));
    play.effects.clear();
    play.Chain();
    EXPECT_TRUE(play.Effects(Effect_Kind::Block).empty());
}

} // namespace
