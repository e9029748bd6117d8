#pragma once
// The whole game on the headless backend: a fixed seed, a temporary data directory, no games service
// and no analytics, the real scene and controller. After construction the first frame has run, so the
// controller has started (Game_Init) and the lobby is up.
#include <filesystem>
#include <functional>
#include <memory>

#include "app/Game_App.h"
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/audio/Sound_Loader.h"
#include "platform/backend/headless/Headless_Backend.h"
#include "support/Temp_Dir.h"

struct Game_Fixture {
    // `before` runs with the data directory before the game is built (to place a save file there).
    // `prepare` runs with the engine before the game is built (to put other tables in its resources).
    explicit Game_Fixture(std::uint64_t seed = 1, bool services = false,
                          const std::function<void(const std::filesystem::path&)>& before = {},
                          const std::function<void(host::Engine&)>& prepare = {})
        : engine(Config(seed)), backend(engine) {
        if (before) before(dir.Path());
        if (prepare) prepare(engine);
        Game_Options options;
        options.data_dir = dir.Path();
        options.services = services;
        // Rendered sounds are the same for every test: keep them once for the whole run.
        options.sound_cache = std::filesystem::temp_directory_path() / "shapefall-test-sound-cache";
        app = std::make_unique<Game_App>(engine, options);
        backend.Run_Frames(1);
    }

    GM_ControlCenter& gm() { return app->Controller(); }
    // Every sound loaded now (the game loads them in the background after the first frame), for a test
    // that listens.
    void Load_Sounds() { engine.Assets().Get_Object<host::Sound_Loader>("Audio/Loader")->Finish(); }
    // Waits until every write handed over so far is on disk and reported, then runs `frames` frames for
    // the game to act on the reports (a quit after a good save, the question after a failed one).
    void Written(int frames = 1) {
        gm().Writer().Flush();
        backend.Run_Frames(frames);
    }
    const Scene_Refs& scene() const { return app->Scene(); }

    Temp_Dir dir;
    host::Engine engine;
    host::Headless_Backend backend;
    std::unique_ptr<Game_App> app;

private:
    static host::Engine_Config Config(std::uint64_t seed) {
        host::Engine_Config c;
        c.seed = seed;
        return c;
    }
};
