// Leaving a stage while something of it is still running (a landing, a turn's chain, a monster's skill):
// a retry, the way back to stage 1 and quitting end what the stage started, so that nothing of it
// changes the board, the piece, the preview or the monsters afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/text/Label.h"
#include "platform/ui/Sprite.h"
#include "support/Board_Text.h"
#include "support/Game_Fixture.h"
#include "views/Controller_Block.h"
#include "views/Controller_Tile.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;

// What the stage's views show: every cell's skin and whether piece and preview cells are up, the
// monsters' labels and whether they are shown, and the markers under them.
std::vector<std::string> Views(GM_ControlCenter& gm) {
    std::vector<std::string> out;
    auto cells = [&](const std::vector<GM_ControlCenter::Block_Property>& list) {
        for (const auto& c : list)
            out.push_back(c.Block_GameObject->Get<Controller_Block>()->m_Skel->Skin_Name() +
                          (c.Block_GameObject->Active_Self() ? "+" : "-"));
    };
    cells(gm.m_Board.Block_All);
    cells(gm.m_Board.Block_Current);
    cells(gm.m_Board.Block_Next);
    for (std::size_t k = 0; k < gm.Block_Stage_GameObjectList.size(); ++k) {
        host::Node& view = *gm.Block_Stage_GameObjectList[k];
        auto* tile = view.Get<Controller_Tile>();
        out.push_back(tile->Character_Life->text + "/" + tile->Character_Skill_Count->text +
                      (view.Active_Self() ? "+" : "-"));
        const auto* marker = gm.m_UI->Ingame->Monster_PosList[k]->Get<host::Sprite>();
        out.push_back(std::to_string(marker->color.r) + "," + std::to_string(marker->color.b));
    }
    return out;
}

struct Leave_Case {
    const char* name;
    // Starts what is running when the stage is left; returns the seconds to let it run first.
    std::function<double(GM_ControlCenter&)> start;
};

struct Way_Out {
    const char* name;
    std::function<void(GM_ControlCenter&, GM_UI&)> leave;
};

TEST(Stage_Leave, NothingTheLeftStageStartedRunsOnOrChangesAView) {
    const Leave_Case running[] = {
        {"a landing",
         [](GM_ControlCenter& gm) {
             gm.Block_Move("Down");
             return 0.03;
         }},
        {"a turn's chain",
         [](GM_ControlCenter& gm) {
             // A column of two circles under the piece's circle: the drop makes a run, then bursts wait.
             gm.m_Match.Board = Board_From_Text({"...C...", "...C..."});
             gm.Arrow_Indicate();
             gm.m_Match.Piece = {};
             gm.m_Match.Piece[1] = Rules::Code::Circle;
             gm.Block_Move("Down");
             return 0.4;
         }},
        {"a monster's skill",
         [](GM_ControlCenter& gm) {
             // shape cells become obstacles once the flights arrive
             gm.Stage_Routines().Run([&gm] { return gm.Turn_Pass(Match_Rules::Turn::Skill_Use(0, 1, 5)); });
             return 0.3;
         }},
    };
    const Way_Out ways[] = {
        {"retry", [](GM_ControlCenter& gm, GM_UI&) { gm.Game_Stage_Retry(); }},
        {"back to stage 1", [](GM_ControlCenter& gm, GM_UI&) { gm.Back_Stage(true); }},
        {"quit", [](GM_ControlCenter& gm, GM_UI&) { gm.GameQuit(); }},
    };
    for (const Leave_Case& c : running) {
        for (const Way_Out& way : ways) {
            SCOPED_TRACE(std::string(c.name) + ", then " + way.name);
            Game_Fixture f(11);
            GM_ControlCenter& gm = f.gm();
            gm.m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
            gm.GameStart();
            ASSERT_TRUE(f.backend.Run_Until(
                [&] {
                    return gm.m_Match.State == GS::Game_Playing_BlockSelect &&
                           !f.scene().ui->Start->Owner().Active_Self();
                },
                10));
            const double run_for = c.start(gm);
            const double until = f.engine.Time() + run_for;
            ASSERT_TRUE(f.backend.Run_Until([&] { return f.engine.Time() >= until; }, 5));
            ASSERT_GT(gm.Stage_Routines().Live(), 0u) << "something of the stage is still running";

            way.leave(gm, *f.scene().ui);
            const bool quit = std::string(way.name) == "quit";
            // A new stage's banner is the only routine of the stage now; quitting leaves none.
            EXPECT_EQ(gm.Stage_Routines().Live(), quit ? 0u : 1u);
            const std::vector<std::string> left = Views(gm);
            const Match match = gm.m_Match;
            for (int i = 0; i < 90; ++i) // 1.5 s: every wait of a landing, a chain and a skill has passed
                f.backend.Run_Frame();
            EXPECT_EQ(Views(gm), left);
            EXPECT_EQ(gm.m_Match.Board, match.Board);
            EXPECT_EQ(gm.m_Match.Monsters, match.Monsters);
            EXPECT_EQ(gm.m_Match.Random, match.Random);
        }
    }
}

} // namespace
