// The game against the real games server (support/Live_Server.h: shapefall-server on a free port, its
// SQLite file in a temporary directory): the bot as a client, the outbox kept over a kill and delivered
// once when the server comes back, the Ranking and Trophies screens online and offline, sign-out, and
// a first stage that the bot's replays or the game recorded from a seed taken as a run's first stage.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "app/Game_App.h"
#include "app/bot/Bot_Player.h"
#include "base/Files.h"
#include "game/GM_ControlCenter.h"
#include "persist/Replay_Format.h"
#include "platform/Engine.h"
#include "platform/backend/headless/Headless_Backend.h"
#include "platform/text/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "services/Outbox.h"
#include "services/Server_Games_Service.h"
#include "support/Live_Server.h"
#include "views/GM_UI.h"

namespace {

using nlohmann::json;

json Json_Of(const host::Http_Response& r) {
    return json::parse(r.body.empty() ? "{}" : r.body, nullptr, false);
}

// The board's entries as "name stage" words, best first.
std::vector<std::string> Board(const std::string& url) {
    std::vector<std::string> out;
    const json board = Json_Of(Fetch(Server_Api::Get_Top(url, "", 10)));
    for (const json& e : board["entries"])
        out.push_back(e["name"].get<std::string>() + " " + std::to_string(e["stage"].get<int>()));
    return out;
}

// The account a data directory holds for a server.
Server_State Account(const std::filesystem::path& data_dir, const std::string& url) {
    Server_Load<Server_State> s = Load_State(Server_Folder(data_dir, url) / "account.json");
    return s.value;
}

// The game on the headless backend, signed in to the server, the player's data in `data_dir`.
struct Headless_Game {
    host::Engine engine;
    host::Headless_Backend backend{engine};
    std::unique_ptr<Game_App> app;

    Headless_Game(const std::filesystem::path& data_dir, const std::string& url) {
        Game_Options o;
        o.data_dir = data_dir;
        o.server = url;
        o.sounds = false;
        o.sound_cache = std::filesystem::temp_directory_path() / "shapefall-test-sound-cache";
        app = std::make_unique<Game_App>(engine, o);
        for (int i = 0; i < 30 && !app->Controller().googleLogin; ++i)
            backend.Run_Frames(1);
    }
    // Frames until the games server's client has nothing left to do (ten seconds at most).
    void Settle() {
        for (int i = 0; i < 200 && !app->Server()->Idle(); ++i) {
            app->Server()->Wait(0.05);
            backend.Run_Frames(1);
        }
        backend.Run_Frames(1);
    }
};

struct Server_Game : ::testing::Test {
    Live_Server server;
    Temp_Dir player;
};

TEST_F(Server_Game, TheBotPlaysOneRunAsAClientAndItsRankHoldsAfterTheServerRestarts) {
    const Run_Result r =
        Run_Game({"bot", "--server", server.Url(), "--name", "Robo", "--stages", "1-3", "--seed", "5"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "stage 1 win accepted rank 1\nstage 2 win accepted rank 1\nstage 3 win accepted rank 1\n"
                     "run: seed 5, stages 1-3: reached stage 3, 3 won, 0 lost, 3 accepted, 0 refused\n");
    const Run_Result second =
        Run_Game({"bot", "--server", server.Url(), "--name", "Second", "--stages", "1-2", "--seed", "6"});
    EXPECT_EQ(second.status, 0) << second.out;
    EXPECT_NE(second.out.find("stage 2 win accepted rank 2\n"), std::string::npos) << second.out;
    EXPECT_EQ(Board(server.Url()), (std::vector<std::string>{"Robo 3", "Second 2"}));
    server.Restart();
    EXPECT_EQ(Board(server.Url()), (std::vector<std::string>{"Robo 3", "Second 2"}));

    // A wrong command line is said so, and nothing is sent.
    EXPECT_EQ(Run_Game({"bot", "--server", "ftp://x", "--stages", "1-2"}).status, 2);
}

TEST_F(Server_Game, TheOutboxIsKeptOverAKillAndDeliveredOnceWhenTheServerComesBack) {
    server.Stop(); // the server away: the bot plays stage 1 and waits for an answer that does not come
    int fd = -1;
    const pid_t bot = Start_Game({"bot", "--server", server.Url(), "--name", "Kept", "--stages", "1-3",
                                  "--seed", "8", "--data-dir", player.Path().string()},
                                 &fd);
    ASSERT_GT(bot, 0);
    const std::filesystem::path outbox = Server_Folder(player.Path(), server.Url()) / "outbox";
    // Kept means an item's own file (0000000002.json), renamed into place whole. Its temporary
    // (0000000002.json.tmp.PID) holds the same text while it is synced, and a kill then leaves nothing:
    // the next start removes it, and the stage is lost as it would be for a player.
    auto stage_kept = [&] {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(outbox, ec)) {
            if (e.path().extension() != ".json") continue;
            std::optional<std::string> text = host::Read_File(e.path(), 1 << 20);
            std::string problem;
            std::optional<Outbox_Item> item = text ? Parse_Item(*text, problem) : std::nullopt;
            if (item && item->kind == Outbox_Item::Kind::Stage) return true;
        }
        return false;
    };
    for (int i = 0; i < 600 && !stage_kept(); ++i)
        ::usleep(50000);
    ASSERT_TRUE(stage_kept()) << "the won stage never reached the outbox";
    ::kill(bot, SIGKILL);
    ::waitpid(bot, nullptr, 0);
    ::close(fd);

    // What a kill between the server's answer and the item's removal would leave: the items again.
    const std::filesystem::path copy = player.Path() / "outbox-copy";
    std::filesystem::copy(outbox, copy);

    server.Restart();
    const Run_Result back = Run_Game({"bot", "--server", server.Url(), "--name", "Kept", "--stages", "1-1",
                                      "--seed", "9", "--data-dir", player.Path().string()});
    EXPECT_EQ(back.status, 0) << back.out;
    // The killed run's stage first, then the new run's.
    EXPECT_EQ(back.out.rfind("stage 1 win accepted rank 1\nstage 1 win accepted rank 1\n", 0), 0u)
        << back.out;

    for (const auto& e : std::filesystem::directory_iterator(copy))
        std::filesystem::copy_file(e.path(), outbox / e.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    const Run_Result again = Run_Game({"bot", "--server", server.Url(), "--name", "Kept", "--stages", "1-1",
                                       "--seed", "10", "--data-dir", player.Path().string()});
    EXPECT_EQ(again.status, 0) << again.out;

    // The killed run holds its stage once, however often it was sent.
    const Server_State account = Account(player.Path(), server.Url());
    ASSERT_GE(account.runs.size(), 3u);
    const std::string killed = account.runs.front().second;
    host::Http_Request look;
    look.url = server.Url() + "/v1/runs/" + killed;
    look.headers.push_back({"Authorization", "Bearer " + account.token});
    const json run = Json_Of(Fetch(look));
    EXPECT_EQ(run["stages"], 1) << run.dump();
    EXPECT_EQ(run["seed"], 8) << run.dump();
}

TEST_F(Server_Game, TheRankingShowsTheServersBoardAndItsLastCopyOfflineAndSaysSo) {
    ASSERT_EQ(Run_Game({"bot", "--server", server.Url(), "--name", "Shown", "--stages", "1-2", "--seed", "4",
                        "--data-dir", player.Path().string()})
                  .status,
              0);
    ASSERT_EQ(Run_Game({"bot", "--server", server.Url(), "--name", "Other", "--stages", "1-3", "--seed", "3"})
                  .status,
              0);
    Headless_Game game(player.Path(), server.Url());
    GM_ControlCenter& gm = game.app->Controller();
    ASSERT_TRUE(gm.googleLogin);
    const Server_Ranking& ranking = game.app->Server_Ranking_Screen();
    gm.Google_ShowToGoogleBoard("LeaderBoard");
    EXPECT_TRUE(ranking.screen->Active_Self());
    game.Settle();
    EXPECT_EQ(ranking.status->text, "Online");
    EXPECT_EQ(ranking.top[0].name->text, "Other");
    EXPECT_EQ(ranking.top[1].name->text, "Shown");
    EXPECT_EQ(ranking.top[1].stage->text, "2");
    EXPECT_FALSE(ranking.top[0].mark->Owner().Active_Self());
    EXPECT_TRUE(ranking.top[1].mark->Owner().Active_Self()); // the player's own row
    EXPECT_EQ(ranking.around_caption->text, "You: rank 2");  // in the top ten: marked there
    EXPECT_FALSE(ranking.top[2].node->Active_Self());
    // The week's board: everything was accepted this week, so it is the same board.
    ranking.board_switch->Get<host::Button>()->Click();
    EXPECT_TRUE(ranking.weekly);
    EXPECT_EQ(ranking.top_caption->text, "Top ten this week");
    EXPECT_EQ(ranking.top[0].name->text, "Other");
    EXPECT_EQ(ranking.top[1].name->text, "Shown");
    EXPECT_EQ(ranking.status->text, "Online");
    ranking.board_switch->Get<host::Button>()->Click();
    EXPECT_FALSE(ranking.weekly);
    gm.BackSpace(nullptr);
    EXPECT_FALSE(ranking.screen->Active_Self());

    server.Stop();
    gm.Google_ShowToGoogleBoard("LeaderBoard");
    game.Settle();
    EXPECT_EQ(ranking.status->text.rfind("Offline: the last copy, from ", 0), 0u) << ranking.status->text;
    EXPECT_EQ(ranking.top[1].name->text, "Shown");
    EXPECT_TRUE(ranking.top[1].mark->Owner().Active_Self());
    gm.BackSpace(nullptr);
    gm.Google_ShowToGoogleBoard("Achievement");
    game.Settle();
    const Service_Screens& trophies = game.app->Service_Screens_Of();
    EXPECT_TRUE(trophies.achievements->Active_Self());
    EXPECT_EQ(trophies.achievements_status->text.rfind("Offline", 0), 0u)
        << trophies.achievements_status->text;
}

TEST_F(Server_Game, DeleteMyAccountAsksFirstThenTakesThePlayerOffTheBoardAndSignsOut) {
    ASSERT_EQ(Run_Game({"bot", "--server", server.Url(), "--name", "Gone", "--stages", "1-1", "--seed", "4",
                        "--data-dir", player.Path().string()})
                  .status,
              0);
    ASSERT_EQ(Board(server.Url()), std::vector<std::string>{"Gone 1"});
    Headless_Game game(player.Path(), server.Url());
    GM_ControlCenter& gm = game.app->Controller();
    ASSERT_TRUE(gm.googleLogin);
    const Settings_Controls& settings = game.app->Settings_Screen();
    const Controller_Confirm& confirm = *gm.m_UI->Confirm;
    gm.Option_Page(true);
    gm.Settings_Page(true);
    ASSERT_TRUE(settings.delete_account->Active_Self());
    auto click = [&](host::Node* button) {
        button->Get<host::Button>()->Click();
        game.Settle();
    };

    click(settings.delete_account);
    ASSERT_TRUE(confirm.Owner().Active_Self());
    EXPECT_EQ(confirm.Text->text, GM_ControlCenter::Delete_Account_Question);
    EXPECT_EQ(confirm.Yes_Label->text, "Delete");
    click(confirm.No); // nothing asked of the server
    EXPECT_FALSE(confirm.Owner().Active_Self());
    EXPECT_EQ(Board(server.Url()), std::vector<std::string>{"Gone 1"});

    click(settings.delete_account);
    click(confirm.Yes);
    EXPECT_EQ(gm.m_UI->Toast_Text->text,
              "Your account on the games server\nis deleted, with all of its play.");
    EXPECT_EQ(Board(server.Url()), std::vector<std::string>{});
    EXPECT_FALSE(gm.googleLogin);
    EXPECT_TRUE(gm.m_UI->Lobby->Goolge_LogOut->Active_Self()); // the lobby offers the sign-in
    EXPECT_FALSE(settings.delete_account->Active_Self());
    EXPECT_EQ(settings.close->local_position.x, 0.0f);
    gm.Writer().Flush(); // the account's file as the game's writer leaves it
    EXPECT_TRUE(Account(player.Path(), server.Url()).token.empty());
}

TEST_F(Server_Game, TheNameIsTypedOnTheSettingsPageAndShowsAtOnceOnThePageTheRankingAndTheServer) {
    ASSERT_EQ(Run_Game({"bot", "--server", server.Url(), "--name", "Ann", "--stages", "1-1", "--seed", "4",
                        "--data-dir", player.Path().string()})
                  .status,
              0);
    Headless_Game game(player.Path(), server.Url());
    GM_ControlCenter& gm = game.app->Controller();
    ASSERT_TRUE(gm.googleLogin);
    const Settings_Controls& settings = game.app->Settings_Screen();
    const Controller_Settings& view = *settings.page->Get<Controller_Settings>();
    gm.Google_ShowToGoogleBoard("LeaderBoard"); // a copy of the boards, for the Ranking offline below
    game.Settle();
    gm.BackSpace(nullptr);
    gm.Option_Page(true);
    gm.Settings_Page(true);
    ASSERT_TRUE(view.Name_Row->Active_Self());
    EXPECT_EQ(view.Name->text, "Ann");

    // Each case starts from "Ann": a frame for each character of the script, "\n" Enter, "\x1b" Escape
    // (the back key), anything else typed ("\b" Backspace, as the desktop gives it); `field` as a browser's
    // field gives its whole text.
    struct Case {
        const char* what;
        std::string field; // in the last frame, where given
        std::string burst; // in one frame before the script, where given
        std::string script;
        std::string typing; // the field just before the script's last frame
        std::string kept;   // the name once the typing ended
    };
    const Case cases[] = {
        {"typed over", "", "", "\b\b\bPat\n", "Pat_", "Pat"},
        {"trimmed when kept", "", "", "\b\b\b  Lee \n", "  Lee _", "Lee"},
        {"backspace past the start", "", "", "\b\b\b\b\n", "_", "Ann"},
        {"many keys in one frame, in their order", "", "\b\b\bAb\bc", "\n", "Ac_", "Ac"},
        {"nothing but spaces keeps the old name", "", "", "\b\b\b   \n", "   _", "Ann"},
        {"escape drops it", "", "", "zz\x1b", "Annzz_", "Ann"},
        {"only printable ascii", "", "", "\xc3\xa9\t~\n", "Ann~_", "Ann~"},
        {"at most twenty", "", "", "\b\b\babcdefghijklmnopqrstuvwxyz\n", "abcdefghijklmnopqrst_",
         "abcdefghijklmnopqrst"},
        {"a browser's field", "  Kim Ng", "", "\n", "Ann_", "Kim Ng"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(game.app->Server()->Rename("Ann"));
        settings.rename->Get<host::Button>()->Click();
        game.backend.Run_Frames(1);
        EXPECT_EQ(view.Name_Button->text, "Keep");
        if (!c.burst.empty()) {
            game.backend.Type(c.burst);
            game.backend.Run_Frames(1);
        }
        for (std::size_t i = 0; i < c.script.size(); ++i) {
            if (i + 1 == c.script.size()) {
                EXPECT_EQ(view.Name->text, c.typing);
            }
            if (i + 1 == c.script.size() && !c.field.empty()) game.backend.Field(c.field);
            const char k = c.script[i];
            if (k == '\n' || k == '\x1b')
                game.backend.Press(k == '\n' ? host::Key::Enter : host::Key::Escape);
            else
                game.backend.Type(std::string(1, k)); // '\b' among them, as the desktop gives Backspace
            game.backend.Run_Frames(1);
        }
        EXPECT_EQ(view.Name->text, c.kept);
        EXPECT_EQ(view.Name_Button->text, "Change");
        EXPECT_EQ(game.app->Server()->Player_Name(), c.kept);
        EXPECT_TRUE(settings.page->Active_Self()); // Escape ended the typing, not the page
    }

    game.Settle();
    EXPECT_EQ(Board(server.Url()), std::vector<std::string>{"Kim Ng 1"});

    // Offline, kept with the control itself: the page's own keys again after it, and the Ranking's own
    // row, from the last copy, with the name the server has not seen yet.
    server.Stop();
    settings.rename->Get<host::Button>()->Click();
    game.backend.Run_Frames(1);
    game.backend.Type("!");
    game.backend.Run_Frames(1);
    settings.rename->Get<host::Button>()->Click();
    game.backend.Run_Frames(1);
    EXPECT_EQ(view.Name->text, "Kim Ng!");
    game.backend.Press(host::Key::Escape);
    game.backend.Run_Frames(1);
    EXPECT_FALSE(settings.page->Active_Self());
    gm.Google_ShowToGoogleBoard("LeaderBoard");
    game.Settle();
    const Server_Ranking& ranking = game.app->Server_Ranking_Screen();
    EXPECT_EQ(ranking.status->text.rfind("Offline", 0), 0u) << ranking.status->text;
    EXPECT_EQ(ranking.top[0].name->text, "Kim Ng!");
    EXPECT_TRUE(ranking.top[0].mark->Owner().Active_Self());
}

TEST_F(Server_Game, SignOutStopsAllReportingAndAWinIsSaidNotToBeReported) {
    const Bot::Client_Setup setup{server.Url(), "Leaver", player.Path()};
    Bot::Player bot(SHAPEFALL_SOURCE_DIR "/assets", 12, Bot::Weights{}, Bot::Skill::Expert, &setup);
    GM_ControlCenter& gm = bot.Game();
    for (int i = 0; i < 30 && !gm.googleLogin; ++i)
        bot.Frame();
    ASSERT_TRUE(gm.googleLogin);
    auto play = [&](int stage) {
        bot.Wait_For_Banner(stage);
        Bot::Turn_Outcome t;
        for (int turns = 0; turns < 300 && !t.Decided; ++turns)
            t = bot.Play_One_Turn();
        return t.Decided && t.Win;
    };
    auto settle = [&] {
        for (int i = 0; i < 200 && !bot.Server()->Idle(); ++i) {
            bot.Server()->Wait(0.05);
            bot.Frame();
        }
    };
    gm.GameStart();
    ASSERT_TRUE(play(0));
    settle();
    EXPECT_EQ(Board(server.Url()), std::vector<std::string>{"Leaver 1"});

    gm.Google_LogOut();
    gm.Game_Stage_Next();
    ASSERT_TRUE(play(1));
    EXPECT_TRUE(gm.m_UI->Result->Report_Note->Owner().Active_Self());
    EXPECT_EQ(gm.m_UI->Result->Report_Note->text, "Signed out: this win was not reported");
    for (int i = 0; i < 120; ++i)
        bot.Frame();
    settle();
    EXPECT_EQ(bot.Server()->Outbox_Size(), 0u); // nothing was even queued (nothing is sent while signed out)
    EXPECT_EQ(Board(server.Url()), std::vector<std::string>{"Leaver 1"});
    EXPECT_TRUE(Account(player.Path(), server.Url()).signed_out);
}

TEST_F(Server_Game, AFirstStageTheBotRecordedFromASeedIsTheFirstStageOfARunWithThatSeed) {
    const std::filesystem::path replays = player / "replays";
    ASSERT_EQ(Run_Game({"bot", "--stages", "1-1", "--runs", "1", "--seed", "3", "--replays", replays.string(),
                        "--report", (player / "report").string(), "--jobs", "1"})
                  .status,
              0);
    std::filesystem::path first;
    for (const auto& e : std::filesystem::directory_iterator(replays))
        first = e.path();
    const std::string text = *host::Read_File(first, 1 << 20);
    const Replay::File replay = Replay::Parse(text);
    EXPECT_EQ(replay.header.stage, 0);

    const json account = Json_Of(Fetch(Server_Api::Post_Player(server.Url(), "", "Recorder")));
    const std::string token = account["token"];
    const json run =
        Json_Of(Fetch(Server_Api::Post_Run(server.Url(), token, Random_Key(), replay.header.seed, 1)));
    ASSERT_TRUE(run.contains("run")) << run.dump();
    const host::Http_Response sent =
        Fetch(Server_Api::Post_Stage(server.Url(), token, Random_Key(), run["run"], text));
    EXPECT_EQ(sent.status, 200) << sent.body;
    EXPECT_EQ(Json_Of(sent)["accepted"], true) << sent.body;
}

} // namespace
