// The game itself at play: the headless game playing turns with every wait played out in 1/60 s frames
// (drops at random places, the board emptied whenever a turn is lost), and one turn's logic on the real
// controller and views without its waits (the rules' turn taken step by step and each step shown, from
// a landed piece's clear and its chain, the combo bonus, up to the damage step).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/Game_App.h"
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/backend/headless/Headless_Backend.h"
#include "views/Controller_Block.h"
#include "views/GM_UI.h"

namespace {

using GS = GM_ControlCenter::GameState;

// The game in play on the headless backend: one monster that does not die, no time limit.
struct Game {
    Game() : engine(), backend(engine) {
        dir = std::filesystem::temp_directory_path() / "shapefall-bench-game";
        std::filesystem::create_directories(dir);
        Game_Options options;
        options.data_dir = dir;
        options.services = false;
        options.sound_cache = std::filesystem::temp_directory_path() / "shapefall-test-sound-cache";
        app = std::make_unique<Game_App>(engine, options);
        backend.Run_Frames(1);
        GM_ControlCenter& gm = app->Controller();
        app->Scene().ui->Lobby->Owner().Set_Active(false);
        app->Scene().ui->Ingame->Owner().Set_Active(true);
        gm.m_GameMode = GM_ControlCenter::GameMode::Game_Ingame;
        gm.m_Match.Monster_Count = 1;
        gm.m_Match.Drop_Limit = 1e9f;
        Monster_Slot& s = gm.m_Match.Monsters[0];
        s.Type = 1;
        s.Life = s.Life_Max = 1 << 30;
        s.Skill = {-1};
        gm.Block_Stage_GameObjectList[0]->Set_Active(true);
        gm.Block_NextMake();
        gm.Block_Make();
        gm.m_Match.State = GS::Game_Playing_BlockSelect;
    }
    GM_ControlCenter& gm() { return app->Controller(); }

    void Set_Board(const int* codes) {
        for (int i = 0; i < 91; ++i) {
            gm().m_Match.Board[i] = static_cast<std::uint8_t>(codes[i]);
            gm().m_Board.Block_All[static_cast<std::size_t>(i)]
                .Block_GameObject->Get<Controller_Block>()
                ->SetSkin(GM_ControlCenter::Block_SpriteName(codes[i]));
        }
    }

    std::filesystem::path dir;
    host::Engine engine;
    host::Headless_Backend backend;
    std::unique_ptr<Game_App> app;
};

void Game_Turns_With_Waits(benchmark::State& state) {
    Game g;
    GM_ControlCenter& gm = g.gm();
    host::Random pick(7);
    const int empty[91] = {};
    std::int64_t turns = 0, frames = 0, lost = 0;
    for (auto _ : state) {
        const int turns_of_it = pick.Range(0, 4);
        for (int k = 0; k < turns_of_it; ++k)
            gm.Block_Move("Rotation");
        const int steps = pick.Range(-3, 3);
        for (int k = 0; k < (steps < 0 ? -steps : steps); ++k)
            gm.Block_Move(steps < 0 ? "Left" : "Right");
        gm.Block_Move("Down");
        while (gm.m_Match.State == GS::Game_Playing_BlockCheck) {
            g.backend.Run_Frame();
            ++frames;
        }
        if (gm.m_Match.State == GS::Game_Result_Lose) {
            ++lost;
            g.Set_Board(empty);
            gm.Block_Make();
            gm.m_Match.State = GS::Game_Playing_BlockSelect;
        }
        ++turns;
    }
    state.SetItemsProcessed(turns);
    state.counters["frames_per_turn"] = static_cast<double>(frames) / static_cast<double>(turns);
    state.counters["lost_share"] = static_cast<double>(lost) / static_cast<double>(turns);
}
BENCHMARK(Game_Turns_With_Waits)->Unit(benchmark::kMicrosecond);

// Rows 10 to 12 after a landing: a run of three circles in row 12 whose clear lets the column-2 circle
// fall into row 11 beside two more, a chain. The rest of the board is empty.
void Landed_Board(int* codes) {
    for (int i = 0; i < 91; ++i)
        codes[i] = 0;
    const char* rows[3] = {"..C....", "..SCC..", "CCCST.."};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7; ++c) {
            const char ch = rows[r][c];
            codes[(10 + r) * 7 + c] = ch == 'C' ? 1 : ch == 'T' ? 2 : ch == 'S' ? 3 : 0;
        }
}

void Turn_Logic_Without_Waits(benchmark::State& state) {
    Game g;
    GM_ControlCenter& gm = g.gm();
    int codes[91];
    Landed_Board(codes);
    std::int64_t clears = 0;
    const Match_Rules::Setup setup = gm.Rules_Setup();
    for (auto _ : state) {
        g.Set_Board(codes);
        gm.m_Match.Piece = {}; // the landed piece is on the board already
        Match_Rules::Turn turn = Match_Rules::Turn::Drop();
        while (turn.Next(gm.m_Match, setup)) {
            gm.Show_Step(turn);
            if (turn.Last().What == Match_Rules::Step_Kind::Block_LeftMove) ++clears;
            if (turn.Last().What == Match_Rules::Step_Kind::Stage_Tile_Check) break;
        }
        benchmark::DoNotOptimize(gm.m_Match);
        // The effects, texts and arrivals of this turn end outside the timing, as frames would end them.
        state.PauseTiming();
        for (host::Node* set : gm.EffectLists)
            set->Set_Active(false);
        gm.Text_Off();
        gm.m_Match.State = GS::Game_Playing_BlockSelect;
        g.backend.Run_Seconds(0.75);
        state.ResumeTiming();
    }
    state.counters["clears_per_turn"] = static_cast<double>(clears) / static_cast<double>(state.iterations());
}
BENCHMARK(Turn_Logic_Without_Waits)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace

BENCHMARK_MAIN();
