// Signing out as the player sees it: the lobby's controls follow at once, a win while signed out says
// that it was not reported, and the sign-out holds across launches until the player signs in.
#include <gtest/gtest.h>

#include <memory>

#include "platform/text/Label.h"
#include "services/Local_Services.h"
#include "support/Game_Fixture.h"
#include "views/GM_UI.h"

namespace {

namespace fs = std::filesystem;

// The game launched on the data of `from` (a copy), or on fresh data.
std::unique_ptr<Game_Fixture> Launch(const fs::path* from = nullptr) {
    auto f = std::make_unique<Game_Fixture>(1, true, [&](const fs::path& dir) {
        if (from) fs::copy(*from, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    });
    f->backend.Run_Frames(2); // the sign-in's answer, if one was asked for
    return f;
}

struct Step {
    const char* action;   // "sign out", "sign in", "win", "relaunch"
    bool signed_in;       // the lobby shows Ranking, Trophies and Sign out (else Sign in)
    std::size_t reported; // wins on the leaderboard so far
    bool note;            // after a win: the result screen says it was not reported
};

TEST(Sign_Out, TheLobbyTheResultAndTheNextLaunchFollowThePlayersChoice) {
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"signed in, a win is reported", {{"win", true, 1, false}}},
        {"sign out shows the sign-in, and a win is not reported but says so",
         {{"sign out", false, 0, false}, {"win", false, 0, true}}},
        {"the sign-out holds on the next launch",
         {{"sign out", false, 0, false}, {"relaunch", false, 0, false}, {"win", false, 0, true}}},
        {"signing in again reports again, and holds on the next launch",
         {{"sign out", false, 0, false},
          {"relaunch", false, 0, false},
          {"sign in", true, 0, false},
          {"win", true, 1, false},
          {"relaunch", true, 1, false},
          {"win", true, 2, false}}},
        // The sign-in is kept by itself, not only with the next win's report.
        {"a sign-in holds on the next launch when the game quits before a win",
         {{"sign out", false, 0, false},
          {"relaunch", false, 0, false},
          {"sign in", true, 0, false},
          {"relaunch", true, 0, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Game_Fixture> f = Launch();
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.action);
            GM_ControlCenter& gm = f->gm();
            const std::string action = s.action;
            if (action == "sign out") gm.Google_LogOut();
            if (action == "sign in") gm.Google_Login();
            if (action == "win") {
                gm.m_Match.Stage = 4;
                gm.Game_Result(Match_Rules::Stage_End(gm.m_Match, true, gm.Rules_Setup()));
            }
            if (action == "relaunch") {
                // The data is kept aside and the game closed before the next one starts (one engine at
                // a time).
                f->gm().Writer().Flush(); // the program's end finishes every write handed over
                Temp_Dir kept;
                fs::copy(f->dir.Path(), kept.Path(), fs::copy_options::recursive);
                f.reset();
                f = Launch(&kept.Path());
            }
            f->Written(2); // the reports' answers come once their writes are done
            const GM_UI& ui = *f->scene().ui;
            EXPECT_EQ(f->gm().googleLogin, s.signed_in);
            EXPECT_EQ(ui.Lobby->Google_LogIn->Active_Self(), s.signed_in);
            EXPECT_EQ(ui.Lobby->Goolge_LogOut->Active_Self(), !s.signed_in);
            const auto& boards = f->app->Games()->State().leaderboards;
            auto board = boards.find(f->gm().m_GamesIds.leaderboard_ranking);
            EXPECT_EQ(board == boards.end() ? 0 : board->second.entries.size(), s.reported);
            if (action == "win") {
                EXPECT_EQ(ui.Result->Report_Note->Owner().Active_Self(), s.note);
                if (s.note) {
                    EXPECT_EQ(ui.Result->Report_Note->text, "Signed out: this win was not reported");
                }
            }
        }
    }
}

} // namespace
