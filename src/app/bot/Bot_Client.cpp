// One run of the bot against a games server (see Bot_Client.h). In order: the game starts in the lobby
// and signs in (the account is made on the first answer); the run begins as the player begins one; each
// stage is played to its end, its report waited for (frames run on the result screen while the outbox
// sends it), and the next play chosen as a player would: the next stage, the continue, or a retry.
//
// The wall clock is read here only, for the wait on the server; the game runs on its own clock.
#include "app/bot/Bot_Client.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "app/bot/Bot_Player.h"
#include "game/GM_ControlCenter.h"
#include "services/Server_Games_Service.h"
#include "views/GM_UI.h"

namespace Bot {

namespace {

constexpr int Turn_Limit = 300;
constexpr double Answer_Wait = 60; // seconds of the wall clock the server may take for one answer

struct Tally {
    int won = 0, lost = 0, accepted = 0, refused = 0;
    int reached = 0; // the furthest stage won, from 1
};

// Runs frames while the outbox is sent, until it is empty or the server has been silent too long.
bool Deliver(Player& player, Server_Games_Service& server) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(Answer_Wait);
    while (!server.Idle()) {
        if (Clock::now() >= end) return false;
        server.Wait(0.05);
        player.Frame();
    }
    return true;
}

} // namespace

int Play_Client_Run(const std::filesystem::path& asset_root, const Client_Run& o, std::ostream& out,
                    std::ostream& err) {
    const Client_Setup setup{o.server, o.name, o.data_dir};
    Player player(asset_root, o.seed, Weights{}, o.skill, &setup);
    Server_Games_Service& server = *player.Server();
    GM_ControlCenter& gm = player.Game();
    if (o.last >= player.Stage_Count()) {
        err << "shapefall bot: the table has " << player.Stage_Count() << " stages\n";
        return 2;
    }
    Tally t;
    server.on_stage = [&](const Outbox_Item& item, const std::optional<Server_Api::Stage_Answer>& a,
                          const std::string& refusal) {
        out << "stage " << item.stage << (item.win ? " win " : " lose ");
        if (a) {
            ++t.accepted;
            out << "accepted";
            if (a->rank && item.win) out << " rank " << *a->rank;
        } else {
            ++t.refused;
            out << "refused: " << refusal;
        }
        out << "\n" << std::flush;
    };
    for (int i = 0; i < 600 && !gm.googleLogin; ++i)
        player.Frame();
    if (!gm.googleLogin) {
        err << "shapefall bot: the game did not sign in\n";
        return 1;
    }

    // The run begins as the player begins one: a new game, or the lobby's Continue at stage A.
    if (o.first == 0) {
        gm.GameStart();
    } else {
        gm.m_PlayerProperty.Level_Max = o.first;
        gm.Game_Start_Continue();
    }
    int stage = o.first, plays = 0;
    bool answered = true;
    for (;;) {
        player.Wait_For_Banner(stage);
        ++plays;
        Turn_Outcome turn;
        for (int turns = 0; turns < Turn_Limit && !turn.Decided; ++turns)
            turn = player.Play_One_Turn();
        if (!turn.Decided) {
            err << "shapefall bot: stage " << stage + 1 << " went past " << Turn_Limit
                << " turns; the run ends\n";
            break;
        }
        (turn.Win ? t.won : t.lost) += 1;
        if (turn.Win) t.reached = stage + 1;
        if (!(answered = Deliver(player, server))) break;
        if (t.refused > 0) break; // the run cannot go on past a stage the server did not take
        if (turn.Win) {
            if (stage >= o.last || gm.m_Match.Stage == stage) break; // B won, or the table's last stage
            gm.Game_Stage_Next();
            ++stage;
            plays = 0;
        } else {
            if (plays >= o.tries) break;
            if (gm.m_UI->Result->Fail_Continue_Button->Active_Self())
                gm.Game_Stage_Continue();
            else
                gm.Game_Stage_Retry();
        }
    }
    if (answered) answered = Deliver(player, server);
    if (!answered)
        err << "shapefall bot: the games server did not answer within " << Answer_Wait << " s ("
            << server.Outbox_Size() << " reports not delivered)\n";
    out << "run: seed " << o.seed << ", stages " << o.first + 1 << "-" << o.last + 1 << ": reached stage "
        << t.reached << ", " << t.won << " won, " << t.lost << " lost, " << t.accepted << " accepted, "
        << t.refused << " refused\n";
    return answered && t.refused == 0 && t.reached == o.last + 1 ? 0 : 1;
}

} // namespace Bot
