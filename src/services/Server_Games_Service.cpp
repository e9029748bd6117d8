// The games server's client (see Server_Games_Service.h). The order of one Pump, each frame, when nothing
// is on its way and the back-off has passed: the account first (nothing can be sent without its token),
// then the outbox's front item (a run of events goes as one request of up to 100), then a spare run.
//
// The subtle point is what an answer changes and in which order it reaches the disk: the state (a run's
// name on the server, the account) is written before the item that brought it leaves the outbox, both
// through the game's writer, in that order. A kill in between sends the item again at the next start,
// and its idempotency key gets the server's first answer back: nothing is lost or counted twice.
#include "services/Server_Games_Service.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "base/Files.h"
#include "base/Log.h"
#include "persist/File_Writer.h"
#include "persist/Replay_Format.h"
#include "platform/Routine.h"

namespace {

constexpr double First_Back_Off = 1.0;
constexpr double Last_Back_Off = 300.0;
constexpr std::size_t Events_Per_Request = 100;
constexpr int Top_Count = 10;
constexpr int Around_Count = 5;

double Steady_Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::uint64_t System_Seed() {
    std::random_device rd;
    const std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    return v & Server_Api::Max_Seed;
}

} // namespace

Server_Games_Service::Server_Games_Service(Server_Options options)
    : m_Options(std::move(options)), m_Jitter(System_Seed(), 0x6a6974) {
    const std::optional<host::Url> url = host::Parse_Url(m_Options.server);
    m_Base = url ? url->Origin() + url->path : m_Options.server;
    m_Folder = Server_Folder(m_Options.data_dir, m_Base);
    if (!m_Options.seed) m_Options.seed = System_Seed;
    if (!m_Options.clock) m_Options.clock = Steady_Seconds;
    if (!m_Options.http_send) m_Options.http_send = host::Make_Http_Client();
    if (!m_Options.http_read) m_Options.http_read = host::Make_Http_Client();
}

Server_Games_Service::~Server_Games_Service() = default;

void Server_Games_Service::Initialize() {
    if (std::optional<std::string> problem = host::Make_Directory(m_Folder)) {
        host::Log::Warning("games server: " + *problem);
        m_Unreadable = *problem;
    }
    Server_Load<Server_State> state = Load_State(m_Folder / "account.json");
    m_State = std::move(state.value);
    m_Notice = std::move(state.notice);
    if (state.unreadable) m_Unreadable = state.unreadable;
    Server_Load<Server_Copy> copy = Load_Copy(m_Folder / "boards.json");
    m_Copy = std::move(copy.value);
    m_Outbox = std::make_unique<Outbox>(m_Folder / "outbox", m_Writer);
    m_Outbox->Load();

    bool changed = m_State.server.empty();
    m_State.server = m_Base;
    // A name asked for (--name) that the account does not have yet: the account is renamed once.
    const std::optional<std::string> wanted = Server_Api::Clean_Name(m_Options.name);
    if (wanted && *wanted != m_State.name) {
        if (!m_State.token.empty()) Queue_Rename(*wanted);
        m_State.name = *wanted;
        changed = true;
    }
    if (m_State.name.empty()) {
        std::random_device rd;
        m_State.name = "Player " + std::to_string(1000 + rd() % 9000);
        changed = true;
    }
    if (changed) Save_State();
    if (m_Debug) host::Log::Info("games service: the games server at " + m_Base);
}

void Server_Games_Service::Authenticate(Answer answer) {
    if (m_Unreadable) {
        Answer_Next_Frame(std::move(answer), false);
        return;
    }
    m_Signed_In = true;
    if (m_State.signed_out) {
        m_State.signed_out = false;
        Save_State();
    }
    m_Next_Try = 0;
    Answer_Next_Frame(std::move(answer), true);
}

void Server_Games_Service::Report_Score(std::int64_t, const std::string&, Answer answer) {
    // The server ranks the stages it has played back: the stage went to the run already.
    Answer_Next_Frame(std::move(answer), m_Signed_In);
}

void Server_Games_Service::Report_Progress(const std::string&, double, Answer answer) {
    // The server unlocks the milestones itself, from the stages it accepted.
    Answer_Next_Frame(std::move(answer), m_Signed_In);
}

void Server_Games_Service::Sign_Out() {
    m_Signed_In = false;
    m_State.signed_out = true;
    m_State.run.reset(); // the run in play is no longer reported: it ends here
    Save_State();
    if (m_Debug) host::Log::Info("games service: signed out; nothing is reported until the next sign-in");
}

void Server_Games_Service::Delete_Account(Deleted answer) {
    if (!Has_Account() || m_Deleting) return answer(false, "There is no account to delete.");
    m_Deleting = true;
    // After whatever the outbox has on its way (the requests go one at a time, in order).
    m_Options.http_send->Send(
        Server_Api::Delete_Player(m_Base, m_State.token),
        [this, answer = std::move(answer)](host::Http_Response r) {
            m_Deleting = false;
            if (r.Ok() || r.status == 401) { // 401: an earlier request deleted it, its answer lost
                host::Log::Info("games server: the account was deleted");
                if (m_Outbox) m_Outbox->Pop(m_Outbox->Size());
                Forget_Account();
                m_State.account_key.clear();
                m_Copy = Server_Copy{};
                Save_Copy();
                Sign_Out();
                return answer(true, "Your account on the games server\nis deleted, with all of its play.");
            }
            const std::string why = Server_Api::Refusal(r);
            if (r.status == 0 || r.status >= 500 || r.status == 408 || r.status == 429) {
                // Deleted there all the same when only the answer was lost: asked again, the 401 says so.
                host::Log::Warning("games server: no answer to the account's deletion: " + why);
                return answer(false, "No answer from the games server:\nnot deleted yet. Try again later.");
            }
            host::Log::Warning("games server: the account was not deleted: " + why);
            answer(false, "The games server did not delete\nthe account: " + why);
        });
}

void Server_Games_Service::Queue_Rename(const std::string& name) {
    Outbox_Item rename;
    rename.kind = Outbox_Item::Kind::Name;
    rename.key = Random_Key();
    rename.name = name;
    m_Outbox->Add(std::move(rename));
}

bool Server_Games_Service::Rename(const std::string& name) {
    const std::optional<std::string> clean = Server_Api::Clean_Name(name);
    if (!Has_Account() || !m_Outbox || !clean) return false;
    if (*clean == m_State.name) return true;
    Queue_Rename(*clean);
    m_State.name = *clean;
    Save_State();
    Name_Own_Rows(m_Copy, m_State.name);
    Save_Copy();
    Pump();
    return true;
}

std::optional<std::string> Server_Games_Service::Take_Notice() {
    std::optional<std::string> notice = std::move(m_Notice);
    m_Notice.reset();
    return notice;
}

std::optional<std::uint64_t> Server_Games_Service::Begin_Run(int stage) {
    if (!m_Signed_In || m_Unreadable || !m_Outbox) return std::nullopt;
    Server_Run run;
    run.local = Random_Key().substr(0, 16);
    if (m_State.spare && stage == 0) { // a run opened ahead begins at the first stage
        run.seed = m_State.spare->seed;
        Name_Run(m_State, run.local, m_State.spare->id);
        m_State.spare.reset();
    } else {
        run.seed = std::min(m_Options.seed(), Server_Api::Max_Seed);
        Outbox_Item item;
        item.kind = Outbox_Item::Kind::Run;
        item.key = Random_Key();
        item.run = run.local;
        item.seed = run.seed;
        item.stage = stage + 1;
        if (!m_Outbox->Add(std::move(item))) return std::nullopt;
    }
    m_State.run = run;
    Save_State();
    return run.seed;
}

std::optional<Games_Service::Run_Carry> Server_Games_Service::Carry_On(int stage) {
    if (!m_Signed_In || !m_State.run) return std::nullopt;
    std::optional<std::string> match = Bytes_Of_Hex(m_State.run->end_match);
    if (m_State.run->end_stage != stage || !match || match->empty()) {
        // Play goes on elsewhere than where the run stopped: not in this run.
        m_State.run.reset();
        Save_State();
        return std::nullopt;
    }
    return Run_Carry{std::move(*match), m_State.run->seed};
}

std::string Server_Games_Service::Report_Stage(const std::filesystem::path& replay,
                                               const std::string& end_match, int next_stage, bool win) {
    if (!m_Signed_In || m_Unreadable || !m_Outbox) return {};
    const char* not_ranked = "Not ranked: a ranked run starts with a new game";
    if (!m_State.run) return win ? not_ranked : "";
    auto end_run = [&](const std::string& why) {
        host::Log::Warning("games server: this stage cannot go to the run (" + why + "); the run ends here");
        m_State.run.reset();
        Save_State();
        return std::string(win ? not_ranked : "");
    };
    if (replay.empty()) return end_run("it left no replay");
    host::File_Read r = host::Read_Regular_File(replay, Server_Api::Max_Replay_Bytes);
    if (r.status != host::Read_Status::Ok)
        return end_run(r.status == host::Read_Status::Too_Large ? "its replay is larger than the server takes"
                       : r.error.empty()                        ? "its replay is gone"
                                                                : r.error);
    Outbox_Item item;
    item.kind = Outbox_Item::Kind::Stage;
    item.key = Random_Key();
    item.run = m_State.run->local;
    item.win = win;
    try {
        item.stage = Replay::Parse(r.bytes).header.stage + 1;
    } catch (const Replay::Format_Error& e) {
        return end_run(replay.string() + ": " + e.what());
    }
    item.replay = std::move(r.bytes);
    if (!m_Outbox->Add(std::move(item))) return end_run("the outbox is full");
    m_State.run->end_stage = next_stage;
    m_State.run->end_match = Hex_Of(end_match);
    Save_State();
    return {};
}

void Server_Games_Service::Queue_Event(const std::string& token, int stage) {
    if (!m_Signed_In || m_Unreadable || !m_Outbox) return;
    Outbox_Item item;
    item.kind = Outbox_Item::Kind::Event;
    item.key = Random_Key();
    item.event = {token, m_Options.now_text(), stage};
    m_Outbox->Add(std::move(item));
}

bool Server_Games_Service::Idle() const {
    if (m_Busy || m_Fixing || m_Deleting || m_Board_Reads > 0 || m_Achievement_Reads > 0) return false;
    // Signed in, the account is still to be made before anything can go.
    return !m_Signed_In || m_Unreadable || (!m_State.token.empty() && (!m_Outbox || m_Outbox->Empty()));
}

void Server_Games_Service::Wait(double seconds) {
    if (m_Fixing && m_Writer) m_Writer->Flush(); // the batch on disk, then sent below
    if (m_Busy || m_Deleting) m_Options.http_send->Wait(seconds);
    if (m_Board_Reads + m_Achievement_Reads > 0) m_Options.http_read->Wait(m_Busy ? 0 : seconds);
    Poll();
}

void Server_Games_Service::Poll() {
    m_Options.http_send->Poll();
    m_Options.http_read->Poll();
    Pump();
}

void Server_Games_Service::Pump() {
    if (m_Busy || m_Fixing || m_Deleting || !m_Signed_In || m_Unreadable || !m_Outbox) return;
    if (m_Options.clock() < m_Next_Try) return;
    if (m_State.token.empty()) return Make_Account();
    if (const Outbox_Item* front = m_Outbox->Front()) return Send_Front(*front);
    if (m_Options.spare_runs && !m_State.spare) Ask_Spare();
}

void Server_Games_Service::Back_Off(const host::Http_Response& r) {
    ++m_Failures;
    double delay =
        std::min(Last_Back_Off, First_Back_Off * static_cast<double>(1u << std::min(m_Failures - 1, 16)));
    delay *= m_Jitter.Range(0.5f, 1.0f); // many players that lost the server together come back apart
    if (r.retry_after >= 0) delay = std::min(Last_Back_Off * 4, r.retry_after);
    m_Next_Try = m_Options.clock() + delay;
    if (m_Debug && m_Failures == 1)
        host::Log::Info("games server: " + Server_Api::Refusal(r) + "; trying again later");
}

void Server_Games_Service::Sent(std::size_t items, const host::Http_Response& r,
                                std::function<void()> accepted,
                                std::function<void(const std::string&)> refused) {
    m_Busy = false;
    if (r.Ok()) {
        m_Failures = 0;
        accepted();
        if (items > 0) m_Outbox->Pop(items);
        return;
    }
    // No answer, a server in trouble or busy, or the first delivery of the same key still being checked.
    if (r.status == 0 || r.status >= 500 || r.status == 408 || r.status == 429 ||
        (r.status == 409 && r.retry_after >= 0))
        return Back_Off(r);
    if (r.status == 401 && !m_State.token.empty()) {
        // The server no longer knows the token (the account was deleted there): a new account is made and
        // the outbox is sent under it.
        host::Log::Warning("games server: the account is not known any more; a new one is made");
        Forget_Account();
        return;
    }
    m_Failures = 0;
    const std::string why = Server_Api::Refusal(r);
    refused(why);
    if (items > 0) m_Outbox->Pop(items);
}

void Server_Games_Service::Forget_Account() {
    m_State.player.clear();
    m_State.token.clear();
    m_State.runs.clear();
    m_State.spare.reset();
    m_State.spare_key.clear();
    m_State.run.reset();
    Save_State();
}

void Server_Games_Service::Make_Account() {
    // The key is kept before the request goes: an answer lost on the way (a kill, the network) and the
    // request sent again gets the same account (with a new token) instead of a second one.
    if (m_State.account_key.empty()) {
        m_State.account_key = Random_Key();
        Save_State();
    }
    m_Busy = true;
    m_Options.http_send->Send(
        Server_Api::Post_Player(m_Base, m_State.account_key, m_State.name), [this](host::Http_Response r) {
            Sent(
                0, r,
                [&] {
                    std::string problem;
                    std::optional<Server_Api::Account> a = Server_Api::Read_Account(r.body, problem);
                    if (!a) {
                        host::Log::Warning("games server: the new account's answer is not one: " + problem);
                        return Back_Off(r);
                    }
                    m_State.player = a->player;
                    m_State.token = a->token;
                    m_State.account_key.clear();
                    Save_State();
                    if (m_Debug) host::Log::Info("games server: signed in as " + m_State.name);
                },
                [&](const std::string& why) {
                    host::Log::Warning("games server: the account was refused: " + why);
                    m_State.account_key.clear();
                    m_Next_Try = m_Options.clock() + Last_Back_Off;
                });
        });
}

void Server_Games_Service::Ask_Spare() {
    if (m_State.spare_key.empty()) {
        m_State.spare_key = Random_Key();
        Save_State();
    }
    m_Busy = true;
    m_Options.http_send->Send(
        Server_Api::Post_Run(m_Base, m_State.token, m_State.spare_key, std::nullopt, 1),
        [this](host::Http_Response r) {
            Sent(
                0, r,
                [&] {
                    std::string problem;
                    if (std::optional<Server_Api::Run> run = Server_Api::Read_Run(r.body, problem)) {
                        m_State.spare = *run;
                        m_State.spare_key.clear();
                        Save_State();
                    } else {
                        host::Log::Warning("games server: a run's answer is not one: " + problem);
                        m_Next_Try = m_Options.clock() + Last_Back_Off;
                    }
                },
                [&](const std::string& why) {
                    host::Log::Warning("games server: no run could be opened ahead: " + why);
                    m_State.spare_key.clear();
                    m_Next_Try = m_Options.clock() + Last_Back_Off;
                });
        });
}

void Server_Games_Service::Send_Front(const Outbox_Item& item) {
    const std::string& token = m_State.token;
    switch (item.kind) {
    case Outbox_Item::Kind::Event: {
        // A batch is fixed before it is first sent (Outbox.h): its key then stands for exactly its
        // events, whatever joins the outbox before it is answered, after a relaunch too.
        Outbox::Event_Batch batch = m_Outbox->Front_Batch(Events_Per_Request);
        if (batch.key.empty()) {
            batch.key = Random_Key();
            m_Fixing = true;
            std::weak_ptr<int> alive = m_Alive;
            m_Outbox->Fix_Batch(batch, batch.key, [this, alive](bool) {
                if (alive.lock()) m_Fixing = false;
            });
            if (m_Fixing) return; // sent by a Pump once it is on disk (at once without a writer)
        }
        std::vector<Server_Api::Event> list;
        for (const Outbox_Item& e : batch.events)
            list.push_back(e.event);
        m_Busy = true;
        const std::size_t n = batch.events.size();
        m_Options.http_send->Send(Server_Api::Post_Events(m_Base, token, batch.key, list),
                                  [this, n](host::Http_Response r) {
                                      Sent(
                                          n, r, [] {},
                                          [](const std::string& why) {
                                              host::Log::Warning("games server: events were refused: " + why);
                                          });
                                  });
        return;
    }
    case Outbox_Item::Kind::Run: {
        m_Busy = true;
        const std::string local = item.run;
        m_Options.http_send->Send(
            Server_Api::Post_Run(m_Base, token, item.key, item.seed, item.stage),
            [this, local](host::Http_Response r) {
                Sent(
                    1, r,
                    [&] {
                        std::string problem;
                        std::optional<Server_Api::Run> run = Server_Api::Read_Run(r.body, problem);
                        if (!run) host::Log::Warning("games server: a run's answer is not one: " + problem);
                        Name_Run(m_State, local, run ? run->id : "");
                        Save_State();
                    },
                    [&](const std::string& why) {
                        host::Log::Warning("games server: a run was refused: " + why);
                        Name_Run(m_State, local, "");
                        Save_State();
                    });
            });
        return;
    }
    case Outbox_Item::Kind::Stage: {
        const std::string* known = Run_Name(m_State, item.run);
        if (!known || known->empty()) {
            // Its run was refused, or never reached the server: the stage cannot be checked without it.
            if (!known)
                host::Log::Warning("games server: a stage of a run the server does not know is dropped");
            m_Outbox->Pop();
            return Pump();
        }
        m_Busy = true;
        Outbox_Item copy = item;
        copy.replay.clear();
        m_Options.http_send->Send(
            Server_Api::Post_Stage(m_Base, token, item.key, *known, item.replay),
            [this, copy](host::Http_Response r) {
                Sent(
                    1, r,
                    [&] {
                        std::string problem;
                        std::optional<Server_Api::Stage_Answer> a =
                            Server_Api::Read_Stage_Answer(r.body, problem);
                        if (!a) host::Log::Warning("games server: a stage's answer is not one: " + problem);
                        if (on_stage) on_stage(copy, a, a ? "" : problem);
                    },
                    [&](const std::string& why) {
                        host::Log::Warning("games server: stage " + std::to_string(copy.stage) +
                                           " was refused: " + why);
                        // The run cannot go on without it: its later stages are dropped too.
                        Name_Run(m_State, copy.run, "");
                        if (m_State.run && m_State.run->local == copy.run) m_State.run.reset();
                        Save_State();
                        if (on_stage) on_stage(copy, std::nullopt, why);
                    });
            });
        return;
    }
    case Outbox_Item::Kind::Name: {
        m_Busy = true;
        m_Options.http_send->Send(
            Server_Api::Patch_Name(m_Base, token, item.key, item.name), [this](host::Http_Response r) {
                Sent(
                    1, r, [] {},
                    [](const std::string& why) {
                        host::Log::Warning("games server: the new name was refused: " + why);
                    });
            });
        return;
    }
    }
}

void Server_Games_Service::Show_Leaderboard_UI() {
    m_Open = Screen::Leaderboard;
    Show_Copy(Screen::Leaderboard, Freshness::Updating, false);
    Fetch_Boards();
}

void Server_Games_Service::Show_Achievements_UI() {
    m_Open = Screen::Achievements;
    Show_Copy(Screen::Achievements, Freshness::Updating, false);
    Fetch_Achievements();
}

void Server_Games_Service::Show_Copy(Screen screen, Freshness freshness, bool refresh) {
    if (!show) return;
    const std::string& when = screen == Screen::Leaderboard ? m_Copy.fetched : m_Copy.achievements_fetched;
    std::string note;
    switch (freshness) {
    case Freshness::Current:
        note = "Online";
        break;
    case Freshness::Updating:
        note = when.empty() ? "Asking the games server..."
                            : "Updating (last copy from " + Short_Date(when) + ")";
        break;
    case Freshness::Offline:
        note = when.empty() ? "Offline: the games server cannot be reached"
                            : "Offline: the last copy, from " + Short_Date(when);
        break;
    }
    show(screen, View{m_Copy, freshness, note, refresh});
}

void Server_Games_Service::Fetch_Boards() {
    if (m_Board_Reads > 0) return; // the answers on their way serve this opening too
    // The two boards (all time and the week's), each with the player's neighbourhood when there is an
    // account. The answers replace the copy only all together, so that it is always one moment's boards.
    struct Answers {
        std::optional<Server_Api::Board> top, around, weekly_top, weekly_around;
        bool failed = false;
    };
    auto answers = std::make_shared<Answers>();
    const bool mine = !m_State.token.empty();
    auto ask = [this, answers, mine](host::Http_Request request,
                                     std::optional<Server_Api::Board> Answers::*into) {
        m_Options.http_read->Send(std::move(request), [this, answers, mine, into](host::Http_Response r) {
            std::string problem;
            if (r.Ok()) (*answers).*into = Server_Api::Read_Board(r.body, problem);
            if (!((*answers).*into)) {
                answers->failed = true;
                if (r.Ok() || r.status >= 400)
                    host::Log::Warning("games server: the board: " +
                                       (problem.empty() ? Server_Api::Refusal(r) : problem));
            }
            if (--m_Board_Reads > 0) return;
            if (!answers->failed) {
                m_Copy.top = answers->top->entries;
                m_Copy.weekly_top = answers->weekly_top->entries;
                m_Copy.around = mine ? *answers->around : Server_Api::Board{};
                m_Copy.weekly_around = mine ? *answers->weekly_around : Server_Api::Board{};
                m_Copy.fetched = m_Options.now_text();
                // A rename still in the outbox is not on the server's boards yet; with nothing left to
                // send, the server's boards name the player as the server knows them.
                if (!m_Outbox->Empty()) Name_Own_Rows(m_Copy, m_State.name);
                Save_Copy();
            }
            if (m_Open == Screen::Leaderboard)
                Show_Copy(Screen::Leaderboard, answers->failed ? Freshness::Offline : Freshness::Current,
                          true);
        });
    };
    m_Board_Reads = mine ? 4 : 2;
    ask(Server_Api::Get_Top(m_Base, m_State.token, Top_Count), &Answers::top);
    ask(Server_Api::Get_Top(m_Base, m_State.token, Top_Count, true), &Answers::weekly_top);
    if (mine) {
        ask(Server_Api::Get_Around(m_Base, m_State.token, Around_Count), &Answers::around);
        ask(Server_Api::Get_Around(m_Base, m_State.token, Around_Count, true), &Answers::weekly_around);
    }
}

void Server_Games_Service::Fetch_Achievements() {
    if (m_Achievement_Reads > 0) return;
    if (m_State.token.empty()) {
        if (m_Open == Screen::Achievements) Show_Copy(Screen::Achievements, Freshness::Offline, true);
        return;
    }
    m_Achievement_Reads = 1;
    m_Options.http_read->Send(
        Server_Api::Get_Achievements(m_Base, m_State.token), [this](host::Http_Response r) {
            --m_Achievement_Reads;
            std::string problem;
            std::optional<std::vector<Server_Api::Achievement>> list;
            if (r.Ok()) list = Server_Api::Read_Achievements(r.body, problem);
            if (list) {
                m_Copy.achievements = std::move(*list);
                m_Copy.achievements_fetched = m_Options.now_text();
                Save_Copy();
            } else if (r.Ok() || r.status >= 400) {
                host::Log::Warning("games server: the achievements: " +
                                   (problem.empty() ? Server_Api::Refusal(r) : problem));
            }
            if (m_Open == Screen::Achievements)
                Show_Copy(Screen::Achievements, list ? Freshness::Current : Freshness::Offline, true);
        });
}

void Server_Games_Service::Save_State() {
    if (m_Unreadable) return;
    const std::filesystem::path file = m_Folder / "account.json";
    std::string text = State_Text(m_State);
    auto job = [file, text = std::move(text)] {
        return host::Write_File_Atomic(file, text, host::File_Access::Owner_Only);
    };
    auto done = [](const host::File_Result& r) {
        if (!r.ok) host::Log::Warning("games server: the account could not be kept: " + r.error);
    };
    if (m_Writer)
        m_Writer->Submit(file.string(), std::move(job), done);
    else
        done(job());
}

void Server_Games_Service::Save_Copy() {
    const std::filesystem::path file = m_Folder / "boards.json";
    auto done = [](const host::File_Result& r) {
        if (!r.ok) host::Log::Warning("games server: the copy of the boards was not kept: " + r.error);
    };
    if (m_Writer)
        m_Writer->Write_File(file, Copy_Text(m_Copy), done);
    else
        done(host::Write_File_Atomic(file, Copy_Text(m_Copy)));
}

Server_Analytics::Server_Analytics(std::unique_ptr<Local_Analytics> local, Server_Games_Service& server)
    : m_Local(std::move(local)), m_Server(server) {}

void Server_Analytics::Track_Event(const std::string& token, int stage) {
    if (!Is_Enabled()) return;
    m_Local->Track_Event(token, stage);
    m_Server.Queue_Event(token, stage);
}
