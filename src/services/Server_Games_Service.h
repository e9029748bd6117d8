#pragma once
// The games service as the games server's client (docs/server-api.md): the same operations the game
// calls on the local service, carried out against a server that ranks only what it has played back.
//
// Sign-in makes the account the first time (the server names it; its token is kept in the server's
// folder, services/Server_State.h) and loads it afterwards; the game is signed in at once either way, so
// that play offline is reported when the server can be reached. Sign-out stops every report until the
// player signs in again: nothing new goes into the outbox and nothing in it is sent.
//
// A run is what the server ranks: a new game begins one (its seed from a run the server opened ahead,
// else the game's own, sent with it), every stage that ends goes to it with its replay, won or lost (a
// retry or a continue starts where the lost play left the game's generator, so the server needs that
// play to check the next), and play that goes on from the lobby goes on in the same run from the match
// its last stage left. Wins reach the board through the stages; the score and achievement reports of
// the game answer at once and send nothing of their own.
//
// Everything that must reach the server goes through the outbox (services/Outbox.h), sent one item at a
// time on a client thread of its own (platform/net/Http.h), never waiting in a frame: an item that gets
// no answer (no network, a server down or busy) is sent again later, with a back-off that doubles from
// 1 s to 5 minutes (or the server's Retry-After); one the server refuses is dropped, and the run it
// belongs to with it, with the server's sentence in the log. The Ranking and Trophies screens show the
// last copy of the boards at once and the server's answer when it comes; while the server cannot be
// reached they say that what they show is the last copy, and from when.
//
// "Delete my account" goes straight to the server, not through the outbox: the player waits for its
// answer, and nothing may be sent under the account meanwhile. Once the server has deleted it, what the
// device kept for it goes too (the token, the runs, the outbox, the copy of the boards) and the game is
// signed out, so that no new account is made until the player signs in again. Without an answer nothing
// is deleted, and the player is told so.
//
// Everything here runs on the game's thread: the answers arrive in Poll(), once a frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/Random.h"
#include "platform/net/Http.h"
#include "services/Games_Service.h"
#include "services/Local_Services.h"
#include "services/Outbox.h"
#include "services/Server_State.h"

class File_Writer;

struct Server_Options {
    std::string server;             // the server's address (host::Parse_Url), its base path included
    std::filesystem::path data_dir; // the server's folder goes under it
    // The player's name: a new account's, or a rename of the account's; "" keeps the account's, or makes
    // "Player" and four digits for a new one.
    std::string name;
    bool spare_runs = true; // open a run ahead while the server can be reached (false: the game's own seeds)
    std::function<std::uint64_t()> seed; // the seeds of the runs the game starts itself (below 2^53)
    std::function<double()> clock;       // seconds that only go forward, for the back-off
    Clock_Text now_text = Utc_Now_Text;  // the dates of events
    // How the requests travel; made with host::Make_Http_Client when left empty.
    std::unique_ptr<host::Http_Client> http_send; // the outbox and the account
    std::unique_ptr<host::Http_Client> http_read; // the boards, so that they never wait behind a stage
};

class Server_Games_Service : public Games_Service {
public:
    enum class Screen { Leaderboard, Achievements };
    enum class Freshness { Current, Updating, Offline };
    struct View {
        const Server_Copy& copy;
        Freshness freshness;
        std::string note; // the line under the title ("Offline: last copy from ...")
        bool refresh;     // an answer came for a screen shown already (false: the screen opens)
    };
    // The scene's screens; nothing is shown while unset.
    std::function<void(Screen, const View&)> show;
    // Told of each stage the server answered: its answer, or nothing and the server's refusal.
    std::function<void(const Outbox_Item&, const std::optional<Server_Api::Stage_Answer>&,
                       const std::string& refusal)>
        on_stage;

    explicit Server_Games_Service(Server_Options options);
    ~Server_Games_Service() override;

    void Initialize() override;
    void Enable_Debug_Log(bool on) override { m_Debug = on; }
    void Activate() override {}
    void Authenticate(Answer answer) override;
    void Report_Score(std::int64_t score, const std::string& leaderboard_id, Answer answer) override;
    void Report_Progress(const std::string& achievement_id, double percent, Answer answer) override;
    void Show_Leaderboard_UI() override;
    void Show_Achievements_UI() override;
    void Sign_Out() override;
    bool Has_Account() const override { return !m_Unreadable && !m_State.token.empty(); }
    void Delete_Account(Deleted answer) override;
    std::string Player_Name() const override { return Has_Account() ? m_State.name : std::string(); }
    bool Rename(const std::string& name) override;
    bool Signed_Out_By_Player() const override { return m_State.signed_out; }
    std::optional<std::string> Take_Notice() override;

    std::optional<std::uint64_t> Begin_Run(int stage) override;
    std::optional<Run_Carry> Carry_On(int stage) override;
    std::string Report_Stage(const std::filesystem::path& replay, const std::string& end_match,
                             int next_stage, bool win) override;
    void Poll() override;

    // An analytics event for the server (Server_Analytics): queued while signed in.
    void Queue_Event(const std::string& token, int stage);
    // The game's writer (persist/File_Writer.h) writes the state and the outbox off the frame; without one
    // (tests) each write is done in the call. Set before Initialize; it outlives the service.
    void Use_Writer(File_Writer* writer) { m_Writer = writer; }

    bool Signed_In() const { return m_Signed_In; }
    const Server_State& State() const { return m_State; }
    const Server_Copy& Copy() const { return m_Copy; }
    std::size_t Outbox_Size() const { return m_Outbox ? m_Outbox->Size() : 0; }
    // Nothing left to send and nothing on the way (a tool waits for it before it ends).
    bool Idle() const;
    // Waits up to `seconds` for an answer (a tool, never the game), then polls.
    void Wait(double seconds);
    const std::filesystem::path& Folder() const { return m_Folder; }

private:
    void Pump();
    void Make_Account();
    void Ask_Spare();
    void Send_Front(const Outbox_Item& item);
    void Sent(std::size_t items, const host::Http_Response& r, std::function<void()> accepted,
              std::function<void(const std::string&)> refused);
    void Back_Off(const host::Http_Response& r);
    void Forget_Account();
    void Fetch_Boards();
    void Fetch_Achievements();
    void Show_Copy(Screen screen, Freshness freshness, bool refresh);
    void Save_State();
    void Save_Copy();
    // The account renamed `name` through the outbox (after whatever is on its way there).
    void Queue_Rename(const std::string& name);

    std::string m_Base; // the server's address, no "/" at the end
    std::filesystem::path m_Folder;
    Server_Options m_Options;
    File_Writer* m_Writer = nullptr;
    std::unique_ptr<Outbox> m_Outbox; // made in Initialize
    Server_State m_State;
    Server_Copy m_Copy;
    std::optional<std::string> m_Notice;
    std::optional<std::string> m_Unreadable; // the state cannot be read: nothing is saved, nothing sent
    bool m_Debug = false;
    bool m_Signed_In = false;
    bool m_Busy = false;          // a request of the outbox or the account is on its way
    bool m_Deleting = false;      // the account's deletion is on its way
    bool m_Fixing = false;        // a batch of events is being written down before it first goes
    int m_Failures = 0;           // exchanges in a row that got no answer
    double m_Next_Try = 0;        // the clock's time before which nothing is sent
    int m_Board_Reads = 0;        // requests of the boards on their way
    int m_Achievement_Reads = 0;  // the request of the achievements on its way
    std::optional<Screen> m_Open; // the screen whose answers are awaited
    // Held weakly by the writer's callbacks, which may come after the service has gone.
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
    host::Random m_Jitter; // spreads the back-off of many players (never the game's generator)
};

// The analytics service beside the server: each event goes to the local log as it always did, and to the
// server (through its outbox) while the player is signed in; the analytics setting turns both off.
class Server_Analytics : public Analytics_Service {
public:
    Server_Analytics(std::unique_ptr<Local_Analytics> local, Server_Games_Service& server);
    bool Is_Enabled() const override { return m_Local->Is_Enabled(); }
    void Track_Event(const std::string& token, int stage = 0) override;

private:
    std::unique_ptr<Local_Analytics> m_Local;
    Server_Games_Service& m_Server;
};
