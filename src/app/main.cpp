// shapefall: the desktop program.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Command_Line.h"
#include "app/Gallery.h"
#include "app/Game_App.h"
#include "app/Notice_Window.h"
#include "app/Replay_Tool.h"
#include "app/Save_Tool.h"
#include "app/Scenario.h"
#include "app/bot/Bot_Tool.h"
#include "base/Directory_Lock.h"
#include "base/Files.h"
#include "game/GM_ControlCenter.h"
#include "platform/Engine.h"
#include "platform/Start_Trace.h"
#include "platform/backend/sdl/Sdl_Backend.h"
#include "platform/render/Software_Frame.h"
#include "services/Server_Games_Service.h"

namespace {

// shapefall icon SIZE FILE.png: the icon drawn from the vector art (the page's icons are made so).
int Write_Icon(const std::vector<std::string>& args, const char* argv0) {
    // Stays 0 unless exactly three words came in, so a missing argument fails the range check
    // below just as a word without leading digits does, which atoi turns into 0. With "icon 512
    // out.png", args[1] gives 512 and args[2] is the file.
    int size = 0;
    if (args.size() == 3) size = std::atoi(args[1].c_str());
    if (size < 16 || size > 4096) {
        std::fputs("usage: shapefall icon SIZE FILE.png   (SIZE 16 to 4096 pixels)\n", stderr);
        return 2;
    }
    try {
        host::Engine_Config config;
        config.asset_root = host::Resources::Find_Asset_Root(argv0);
        host::Engine engine(config);
        host::File_Result written = host::Write_Png(args[2], host::Render_App_Icon(engine, size).Rgb());
        // Write_Png reports failure in its result; throwing it here sends it through the same
        // handler as engine errors, so both end with status 1, while a bad command line gives 2.
        if (!written.ok) throw std::runtime_error(written.error);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "shapefall: %s\n", e.what());
        return 1;
    }
}

} // namespace

// The first word picks a tool, which returns its own status before the options are parsed or the
// data directory is locked. Any other command line goes through Command_Line and ends in a
// gallery, a screenshot or a window. On that path status 2 means bad options, 3 a directory held
// by another game, and 1 a failure during set-up or play.
int main(int argc, char** argv) {
    host::Start_Trace("main entered");
    // The program name is dropped, so args may be empty; each test below checks that before it
    // looks at args[0].
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "save")
        return Run_Save_Tool(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    if (!args.empty() && args[0] == "bot")
        return Run_Bot_Tool({args.begin() + 1, args.end()}, host::Resources::Find_Asset_Root(argv[0]),
                            std::cout, std::cerr);
    if (!args.empty() && args[0] == "sim")
        return Run_Scenario(std::vector<std::string>(args.begin() + 1, args.end()),
                            host::Resources::Find_Asset_Root(argv[0]), std::cout, std::cerr);
    // Write_Icon takes the whole list, its own name included, unlike the tools that get the words
    // after theirs; its indexes 1 and 2 depend on that.
    if (!args.empty() && args[0] == "icon") return Write_Icon(args, argv[0]);
    if (!args.empty() && args[0] == "replay") {
        // The replay tool is handed this function to open a window with. The backend lives for one
        // call, so its window is gone when the function returns the status of the run.
        const Replay_Window window = [](host::Engine& engine, std::function<float(float)> before,
                                        std::function<void(int)> after, int exit_after_frames) {
            host::Sdl_Options options;
            options.title = "shapefall replay";
            options.before_frame = std::move(before);
            options.after_frame = std::move(after);
            options.exit_after_frames = exit_after_frames;
            host::Sdl_Backend backend(engine, options);
            return backend.Run();
        };
        return Run_Replay_Tool({args.begin() + 1, args.end()}, host::Resources::Find_Asset_Root(argv[0]),
                               std::cout, std::cerr, window);
    }
    std::string error;
    Command_Line cl = Command_Line::Parse(args, error);
    // A parse error is handled ahead of help and version, so a line with both a bad option and a
    // help request ends with status 2.
    if (!error.empty()) {
        std::fprintf(stderr, "shapefall: %s\n\n%s", error.c_str(), Command_Line::Usage().c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(Command_Line::Usage().c_str(), stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("shapefall %s\n", SHAPEFALL_VERSION);
        return 0;
    }
    try {
        host::Engine_Config config;
        config.asset_root = host::Resources::Find_Asset_Root(argv[0]);
        if (cl.seed) config.seed = *cl.seed;
        host::Engine engine(config);
        host::Start_Trace("engine made");
        std::filesystem::path data_dir =
            cl.data_dir ? std::filesystem::path(*cl.data_dir) : host::Default_Data_Directory();
        // This has to come before the lock: Take opens the directory without creating it, so a
        // missing one would come back as Not_Possible and the game would play on unguarded.
        if (std::optional<std::string> problem = host::Make_Directory(data_dir)) {
            std::fprintf(stderr, "shapefall: the data directory cannot be used: %s\n", problem->c_str());
            return 1;
        }
        // One game per data directory, held until the program ends (base/Directory_Lock.h); a second
        // launch says so and ends before it reads or writes anything there.
        host::Directory_Lock lock;
        std::string why;
        // Take does not wait, so a second launch gets its answer at once. Held_Elsewhere ends the
        // program in its case; the other two outcomes go on to the game.
        switch (lock.Take(data_dir, &why)) {
        case host::Directory_Lock::Outcome::Taken:
            break;
        case host::Directory_Lock::Outcome::Held_Elsewhere: {
            std::fprintf(stderr,
                         "shapefall is already open on this data directory: %s. Play on in the game that is "
                         "open; this one closes without changing anything.\n",
                         data_dir.c_str());
            if (cl.screenshot) return 3; // nothing is drawn into a file either
            Build_Notice_Scene(engine, "shapefall is already open",
                               "It is open on this data directory:\n" + data_dir.string() +
                                   "\n\nPlay on in the game that is open.\nThis one closes without changing "
                                   "anything.");
            host::Sdl_Options window;
            // --exit-after-frames counts the frames run: a message that stands still presents only one.
            window.before_frame = [&engine, frames = 0, last = cl.exit_after_frames](float dt) mutable {
                // A limit of 0 or less leaves the notice up until its window is closed. With a
                // limit of 3, frames reaches 3 on the third call and that call asks the engine to
                // quit.
                if (last > 0 && ++frames >= last) engine.Request_Quit();
                return dt;
            };
            // Blocks until the notice window is done. The status it returns is dropped, so the
            // caller sees 3 however the window was closed.
            host::Sdl_Backend(engine, window).Run();
            return 3;
        }
        case host::Directory_Lock::Outcome::Not_Possible:
            std::fprintf(stderr, "shapefall: %s; the game plays without the guard against a second game\n",
                         why.c_str());
            break;
        }
        // Declared after the engine and the lock, so that an early return or an exception destroys
        // the game first, while the engine still exists and the directory is still held. It stays
        // null in gallery mode.
        std::unique_ptr<Game_App> game;
        if (cl.gallery) {
            app::Build_Gallery(engine, data_dir);
        } else {
            Game_Options options;
            options.data_dir = data_dir;
            options.analytics = !cl.no_analytics;
            options.replays = true;
            // Stages count from 1 on the command line and from 0 in the options: 1 becomes 0, 5
            // becomes 4.
            if (cl.test_stage) options.test_stage = *cl.test_stage - 1;
            if (cl.server) options.server = *cl.server;
            if (cl.name) options.server_name = *cl.name;
            // Building the game loads the tables: one the game cannot play throws with its line, column
            // and text, before a window opens (exit status 1 below).
            game = std::make_unique<Game_App>(engine, options);
            host::Start_Trace("game built");
        }
        // The lobby's start control pressed once the first frame is shown, in a window or not; with
        // --pause-game, the option page opened once the piece is in hand. Or the lobby's Ranking or
        // Trophies opened once the sign-in has answered (a screenshot of them waits for the games
        // server's answer, ten seconds at most).
        std::function<void(int)> start_at_once;
        // Without a game, or without one of these requests, the function stays empty and is passed
        // on that way. The lambda refers to game and cl, which outlive it, and keeps its two flags
        // between frames.
        if ((cl.start_game || cl.continue_game || cl.open) && game)
            start_at_once = [&game, &cl, paused = false, opened = false](int frame) mutable {
                GM_ControlCenter& gm = game->Controller();
                // An open request takes precedence: this branch returns on each frame, so start,
                // continue and pause are not looked at.
                if (cl.open) {
                    // Tried again after each frame until the sign-in flag is set, then done once.
                    if (opened || !gm.googleLogin) return;
                    gm.Google_ShowToGoogleBoard(*cl.open == "ranking" ? "LeaderBoard" : "Achievement");
                    opened = true;
                    // A window keeps running while the answer arrives, but a screenshot has a
                    // fixed number of frames, so the wait happens here: up to 100 turns of 0.1
                    // seconds, ending early once the server is idle.
                    if (cl.screenshot && game->Server())
                        for (int i = 0; i < 100 && !game->Server()->Idle(); ++i)
                            game->Server()->Wait(0.1);
                    return;
                }
                // Tied to one frame so that the game starts once; a start request wins over a
                // continue request.
                if (frame == 1) {
                    if (cl.start_game)
                        gm.GameStart();
                    else
                        gm.Game_Start_Continue();
                }
                // The piece may come in hand some frames after the start, so the state is checked
                // each frame. The flag keeps the page from being opened again after it has been
                // closed.
                if (cl.pause_game && !paused &&
                    gm.m_Match.State == GM_ControlCenter::GameState::Game_Playing_BlockSelect) {
                    gm.Option_Page(true);
                    paused = true;
                }
            };
        // Draws without an Sdl_Backend. Each side falls back separately: a width of 1080 with no
        // height gives 1080 by 1280.
        if (cl.screenshot) {
            host::Render_Screenshot(engine, cl.frames, *cl.screenshot,
                                    cl.window_width ? cl.window_width : 720,
                                    cl.window_height ? cl.window_height : 1280, start_at_once);
            return 0;
        }
        host::Sdl_Options options;
        options.width = cl.window_width;
        options.height = cl.window_height;
        options.data_dir = data_dir;
        options.exit_after_frames = cl.exit_after_frames;
        options.after_frame = start_at_once;
        // Declared outside the inner block so that the status survives the backend, which is
        // destroyed at the closing brace, before the game and the engine it runs.
        int status = 0;
        {
            host::Sdl_Backend backend(engine, options);
            status = backend.Run();
        }
        host::Start_Trace("window closed");
        // Destroyed by hand so that the trace after it marks the end of the game's teardown; in
        // gallery mode this does nothing.
        game.reset();
        host::Start_Trace("game destroyed");
        return status;
    } catch (const std::exception& e) {
        // The objects of the try block are already destroyed here, so the directory lock has been
        // released by the time the message is printed.
        std::fprintf(stderr, "shapefall: %s\n", e.what());
        return 1;
    }
}
