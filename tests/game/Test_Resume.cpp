// A stage interrupted anywhere plays on exactly: the game is ended at a turn boundary (its controller
// dropped), started again on the files it left, resumed from the lobby, and given the same moves; every
// later state and the end are those of the game played without the interruption. And a match file that
// cannot be resumed is set aside with one sentence on the lobby, the record untouched, the game playable.
// A resumed stage, and the scenario runner's set-up of the same match, look like the stage played there.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "app/Replay_Playback.h"
#include "app/Scenario_File.h"
#include "game/bot/Planner.h"
#include "persist/Match_File.h"
#include "persist/Player_Stream.h"
#include "persist/Replay_Store.h"
#include "platform/text/Label.h"
#include "support/Play_Views.h"
#include "support/Relaunch.h"
#include "support/Unprivileged.h"
#include "views/GM_UI.h"

namespace fs = std::filesystem;

namespace {

using State = GM_ControlCenter::GameState;

std::string Bytes_Of(const fs::path& p);

// The match file, once the writer has done what it was asked.
fs::path Match_Path(Game_Fixture& f) {
    f.gm().Writer().Flush();
    return f.dir.Path() / "Data" / "Test" / "Match.dat";
}

bool Result_Up(Game_Fixture& f) {
    return f.scene().ui->Result->Owner().Active_Self();
}

// Frames until the piece is the player's or a result screen is up.
void Settle(Game_Fixture& f) {
    for (int i = 0; i < 60 * 60; ++i) {
        const State s = f.gm().m_Match.State;
        if (s == State::Game_Playing_BlockSelect) return;
        if ((s == State::Game_Result_Lose || s == State::Game_Result_Win) && Result_Up(f)) return;
        f.backend.Run_Frames(1);
    }
    FAIL() << "the game never gave the piece back";
}

// One of the player's moves: the target, the turns, the column, then the drop.
struct Move {
    int target = 0, turns = 0, pivot = 0;
};

Move Choose(const Match& m) {
    Bot::Situation s;
    s.Board = m.Board;
    s.Piece = m.Piece;
    s.Pivot = m.Pivot;
    for (int k = 0; k < Monster_Slots; ++k)
        if (k < m.Monster_Count)
            s.Monsters[static_cast<std::size_t>(k)] = {m.Monsters[static_cast<std::size_t>(k)].Type,
                                                       m.Monsters[static_cast<std::size_t>(k)].Life};
    s.Target = m.Target;
    const Bot::Plan p = Bot::Choose(s, Bot::Weights{}, false);
    return {p.Target, p.Turns, p.Pivot};
}

void Play(GM_ControlCenter& gm, const Move& mv) {
    gm.Change_Tile_Pivot(mv.target);
    for (int t = 0; t < mv.turns; ++t)
        gm.Block_Move(GM_ControlCenter::Piece_Command::Rotation);
    for (int step = 0; step < 8 && gm.m_Match.Pivot != mv.pivot; ++step)
        gm.Block_Move(gm.m_Match.Pivot < mv.pivot ? GM_ControlCenter::Piece_Command::Right
                                                  : GM_ControlCenter::Piece_Command::Left);
    gm.Block_Move(GM_ControlCenter::Piece_Command::Down);
}

// From one point of the game (the piece in hand, or a result screen) to the next: a move, the next
// stage after a win, the continue after a first loss. False at the end (a loss with no continue left).
bool Step(Game_Fixture& f, const Move& mv) {
    GM_ControlCenter& gm = f.gm();
    if (gm.m_Match.State == State::Game_Playing_BlockSelect) {
        Play(gm, mv);
    } else if (gm.m_Match.State == State::Game_Result_Win) {
        gm.Game_Stage_Next();
    } else if (f.scene().ui->Result->Fail_Continue_Button->Active_Self()) {
        gm.Select_RewardAD("Retry_Continue");
    } else {
        return false;
    }
    Settle(f);
    return true;
}

std::unique_ptr<Game_Fixture> Start(std::uint64_t seed, int stage) {
    auto f = std::make_unique<Game_Fixture>(seed);
    GM_ControlCenter& gm = f->gm();
    gm.m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
    gm.m_PlayerProperty.Level_Max = stage;
    host::Let_Run(gm.DataSave(false, "")); // the lesson read: later launches open every stage with its banner
    gm.Game_Start_Continue();
    Settle(*f);
    return f;
}

struct Played {
    std::vector<Move> moves;           // the move made at each point (none at a result)
    std::vector<std::uint64_t> hashes; // the match at each point
    int skills = 0;                    // monster skills used
    int results = 0;
};

constexpr int Points = 14;

// `careless`: every piece dropped where it comes, which soon loses a late stage, twice.
Played Uninterrupted(std::uint64_t seed, int stage, bool careless) {
    Played p;
    auto f = Start(seed, stage);
    f->gm().m_Watch.effect = [&p](const GM_ControlCenter::Effect_Note& e) {
        if (e.Kind == Effect_Kind::Tile && e.Number == 4) ++p.skills; // a skill starting
    };
    f->gm().m_Watch.result = [&p](bool) { ++p.results; };
    for (int k = 0; k < Points; ++k) {
        p.hashes.push_back(Hash(f->gm().m_Match));
        const Match& m = f->gm().m_Match;
        p.moves.push_back(careless ? Move{m.Target, 0, m.Pivot} : Choose(m));
        if (!Step(*f, p.moves.back())) break;
    }
    p.hashes.push_back(Hash(f->gm().m_Match));
    return p;
}

struct Config {
    std::uint64_t seed;
    int stage;
    bool careless;
};

TEST(Resume, AStageInterruptedAtAnyPointPlaysOnAsIfNothingHappened) {
    const Config configs[] = {{1, 0, false}, {2, 40, false}, {3, 120, false}, {5, 120, true}};
    int skills = 0, results = 0, lost_points = 0;
    for (const Config& c : configs) {
        const Played whole = Uninterrupted(c.seed, c.stage, c.careless);
        skills += whole.skills;
        results += whole.results;
        const std::size_t points = whole.hashes.size() - 1; // the last hash is the end
        for (std::size_t k = 0; k < points; ++k) {
            SCOPED_TRACE("seed " + std::to_string(c.seed) + ", stage " + std::to_string(c.stage) +
                         ", interrupted at point " + std::to_string(k));
            auto f = Start(c.seed, c.stage);
            for (std::size_t j = 0; j < k; ++j)
                ASSERT_TRUE(Step(*f, whole.moves[j]));
            ASSERT_EQ(Hash(f->gm().m_Match), whole.hashes[k]);
            const State s = f->gm().m_Match.State;
            const bool continue_offered = f->scene().ui->Result->Fail_Continue_Button->Active_Self();
            if (s == State::Game_Result_Win || (s == State::Game_Result_Lose && !continue_offered)) {
                EXPECT_FALSE(fs::exists(Match_Path(*f))) << "a stage won, or lost past its continue, is over";
                continue;
            }
            if (s == State::Game_Result_Lose) ++lost_points;
            ASSERT_TRUE(fs::exists(Match_Path(*f)));
            f = Relaunch(std::move(f));
            GM_ControlCenter& gm = f->gm();
            ASSERT_TRUE(gm.m_Resume_Match.has_value());
            EXPECT_TRUE(f->scene().ui->Lobby->Game_Continue_Button->Active_Self());
            EXPECT_NE(f->scene().ui->Lobby->Stage_Progress->text.find("Continue resumes stage"),
                      std::string::npos);
            gm.Game_Start_Continue();
            Settle(*f);
            EXPECT_EQ(Hash(gm.m_Match), whole.hashes[k]) << "the resumed match";
            for (std::size_t j = k; j < points; ++j) {
                Step(*f, whole.moves[j]);
                ASSERT_EQ(Hash(gm.m_Match), whole.hashes[j + 1]) << "after point " << j;
            }
        }
    }
    // The games above had monsters acting, stages that ended, and a loss resumed on its result screen.
    EXPECT_GT(skills, 5);
    EXPECT_GT(results, 0);
    EXPECT_GT(lost_points, 0);
}

TEST(Resume, AStageThatEndsLeavesNothingToResume) {
    // A loss with no continue left, a retry and the way back to stage 1 all remove the match.
    auto f = Start(5, 120);
    ASSERT_TRUE(fs::exists(Match_Path(*f)));
    // Both are offered with the piece in hand here; the player may act during the banner that follows.
    f->gm().Game_Stage_Retry();
    EXPECT_FALSE(fs::exists(Match_Path(*f)));
    EXPECT_FALSE(f->gm().m_Resume_Match.has_value());
    f->backend.Run_Frames(150);
    ASSERT_TRUE(fs::exists(Match_Path(*f))) << "kept again when the banner hands the piece over";
    f->gm().Back_Stage(true);
    EXPECT_FALSE(fs::exists(Match_Path(*f)));
    EXPECT_FALSE(fs::exists(Match_Path(*f).string() + ".bak"));
    // Dropping pieces where they stand loses a late stage, then loses it again after the continue.
    f.reset();
    f = Start(5, 120);
    int results = 0;
    f->gm().m_Watch.result = [&results](bool) { ++results; };
    for (int turn = 0; turn < 200 && results < 2; ++turn) {
        if (f->gm().m_Match.State == State::Game_Result_Lose) {
            EXPECT_TRUE(fs::exists(Match_Path(*f))) << "a loss with the continue on offer is kept";
            f->gm().Select_RewardAD("Retry_Continue");
        } else {
            f->gm().Block_Move(GM_ControlCenter::Piece_Command::Down);
        }
        Settle(*f);
    }
    ASSERT_EQ(results, 2);
    EXPECT_EQ(f->gm().m_Match.State, State::Game_Result_Lose);
    EXPECT_FALSE(fs::exists(Match_Path(*f))) << "the second loss ends the stage";
    f = Relaunch(std::move(f));
    EXPECT_FALSE(f->gm().m_Resume_Match.has_value());
}

// A won stage leaves the record with its win on disk before the match goes: the record's rename, synced,
// comes before the match's removal.
TEST(Resume, AWinIsOnDiskBeforeItsStageIsRemoved) {
    auto f = Start(1, 0);
    std::vector<std::pair<host::File_Step, std::string>> steps;
    std::mutex lock; // the steps come from the writer's thread
    host::Set_Step_Observer([&](host::File_Step step, const fs::path& p) {
        const std::lock_guard<std::mutex> hold(lock);
        steps.emplace_back(step, p.filename().string());
    });
    int wins = 0;
    f->gm().m_Watch.result = [&wins](bool win) { wins += win; };
    for (int turn = 0; turn < 60 && wins == 0; ++turn)
        Step(*f, Choose(f->gm().m_Match));
    f->gm().Writer().Flush();
    host::Set_Step_Observer({});
    ASSERT_EQ(wins, 1);
    auto at = [&steps](host::File_Step step, const std::string& name) {
        const auto it = std::find(steps.rbegin(), steps.rend(), std::pair(step, name));
        return it == steps.rend() ? -1 : static_cast<int>(steps.rend() - it) - 1;
    };
    const int saved = at(host::File_Step::Renamed, "PlayerData.dat");
    const int removed = at(host::File_Step::Removed, "Match.dat");
    ASSERT_GE(saved, 0);
    ASSERT_GT(removed, saved);
    EXPECT_EQ(steps[static_cast<std::size_t>(saved) + 1].first, host::File_Step::Directory_Synced)
        << "the rename is on the disk before anything else happens";
    f = Relaunch(std::move(f));
    EXPECT_EQ(f->gm().m_PlayerProperty.Level_Max, 1);
    EXPECT_FALSE(f->gm().m_Resume_Match.has_value());
}

TEST(Resume, GoingToTheBackgroundKeepsTheMatchAsItStands) {
    auto f = Start(4, 40);
    GM_ControlCenter& gm = f->gm();
    gm.Block_Move(GM_ControlCenter::Piece_Command::Rotation);
    gm.Block_Move(GM_ControlCenter::Piece_Command::Left);
    f->backend.Run_Frames(30); // the drop timer counts
    Match expected = gm.m_Match;
    f->backend.Set_Focus(false);
    f->backend.Run_Frames(1);
    ASSERT_EQ(gm.m_Match.State, State::Game_Pause);
    f = Relaunch(std::move(f));
    ASSERT_TRUE(f->gm().m_Resume_Match.has_value());
    EXPECT_EQ(*f->gm().m_Resume_Match, expected) << "the piece where the player left it, the time counted";
}

TEST(Resume, LeavingForTheLobbyOrClosingTheWindowKeepsThePieceWhereItWas) {
    auto f = Start(4, 40);
    GM_ControlCenter& gm = f->gm();
    gm.Block_Move(GM_ControlCenter::Piece_Command::Rotation);
    gm.Block_Move(GM_ControlCenter::Piece_Command::Right);
    f->backend.Run_Frames(20);
    gm.Option_Page(true);
    Match left = gm.m_Match;
    left.State = State::Game_Playing_BlockSelect;
    gm.Back_Lobby();
    EXPECT_TRUE(f->scene().ui->Lobby->Game_Continue_Button->Active_Self());
    gm.Game_Start_Continue(); // in the same run: from the match kept in memory
    Settle(*f);
    EXPECT_EQ(gm.m_Match, left);
    gm.Block_Move(GM_ControlCenter::Piece_Command::Left);
    f->backend.Run_Frames(10);
    left = gm.m_Match;
    EXPECT_TRUE(gm.Close_Window());
    f = Relaunch(std::move(f));
    ASSERT_TRUE(f->gm().m_Resume_Match.has_value());
    EXPECT_EQ(*f->gm().m_Resume_Match, left);
}

TEST(Resume, AStageInterruptedAndResumedIsOneReplayThatPlaysBackToItsEnd) {
    auto f = std::make_unique<Game_Fixture>(6);
    f->gm().m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
    f->gm().m_PlayerProperty.Level_Max = 40;
    host::Let_Run(f->gm().DataSave(false, ""));
    f->gm().Replay_Keep_Files();
    f->gm().Game_Start_Continue();
    Settle(*f);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(Step(*f, Choose(f->gm().m_Match)));
    f = Relaunch(std::move(f));
    f->gm().Replay_Keep_Files();
    f->gm().Game_Start_Continue();
    Settle(*f);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(Step(*f, Choose(f->gm().m_Match)));
    const std::uint64_t end = Hash(f->gm().m_Match);
    const std::vector<fs::path> kept = Replay::Kept(Replay::Directory(f->dir.Path()));
    ASSERT_EQ(kept.size(), 1u) << "one replay for the stage, across the interruption";
    const Replay::File file = Replay::Parse(Bytes_Of(kept.front()));
    EXPECT_TRUE(std::any_of(file.records.begin(), file.records.end(),
                            [](const Replay::Record& r) { return r.kind == Replay::Record::Kind::Resume; }));
    Game_Fixture again(file.header.seed);
    Replay::Playback p(again.gm(), file);
    p.Start();
    for (int i = 0; i < 60 * 600 && !p.Done(); ++i)
        again.backend.Run_Frames(1);
    EXPECT_FALSE(p.Departure().has_value()) << p.Departure().value_or("");
    EXPECT_EQ(p.Final_Hash(), end);
}

// ---- Files that cannot be resumed ------------------------------------------------------------------

std::string Bytes_Of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

struct Bad_File {
    const char* name;
    std::function<void(const fs::path& file, const std::string& good, std::uint64_t tables)> make;
    const char* reason;
};

TEST(Resume, AMatchFileThatCannotBeResumedIsSetAsideAndSaidOnce) {
    std::string good;
    std::uint64_t tables = 0;
    {
        auto f = Start(1, 40);
        good = Bytes_Of(Match_Path(*f));
        tables = Tables_Hash(f->app->Data());
    }
    ASSERT_FALSE(good.empty());
    const Bad_File cases[] = {
        {"truncated",
         [](const fs::path& p, const std::string& g, std::uint64_t) { Put(p, g.substr(0, g.size() / 2)); },
         "its file is damaged"},
        {"a byte flipped",
         [](const fs::path& p, const std::string& g, std::uint64_t) {
             std::string b = g;
             b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x04);
             Put(p, b);
         },
         "its file is damaged"},
        {"another version",
         [](const fs::path& p, const std::string& g, std::uint64_t) {
             std::string b = g;
             b[8] = static_cast<char>(Match_Bytes_Version + 1);
             Put(p, b);
         },
         "another version of the game"},
        {"other tables",
         [](const fs::path& p, const std::string& g, std::uint64_t t) {
             Put(p, Match_To_Bytes(Match_From_Bytes(g, {t, 1000}), t ^ 1));
         },
         "other stage tables"},
        {"a directory",
         [](const fs::path& p, const std::string&, std::uint64_t) { fs::create_directories(p / "inside"); },
         "a directory stands in place of its file"},
    };
    Player_Property record;
    record.Level_Max = 7;
    record.Tutorial_Idx = "Tutorial_Idx_01";
    const std::string record_bytes = Player_Property_To_Stream(record);
    for (const Bad_File& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<Game_Fixture>(1, false, [&](const fs::path& dir) {
            Put(dir / "Data" / "Test" / "PlayerData.dat", record_bytes);
            c.make(dir / "Data" / "Test" / "Match.dat", good, tables);
        });
        const fs::path file = Match_Path(*f);
        Controller_Lobby& lobby = *f->scene().ui->Lobby;
        const host::Node& notice = *lobby.Notice->Owner().Parent();
        EXPECT_TRUE(notice.Active_Self());
        EXPECT_NE(lobby.Notice->text.find("The stage in progress could not be resumed"), std::string::npos)
            << lobby.Notice->text;
        EXPECT_NE(lobby.Notice->text.find(c.reason), std::string::npos) << lobby.Notice->text;
        EXPECT_NE(lobby.Notice->text.find("Match.dat.damaged"), std::string::npos) << lobby.Notice->text;
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        EXPECT_TRUE(fs::exists(file.string() + ".damaged")) << "set aside, never deleted";
        EXPECT_FALSE(f->gm().m_Resume_Match.has_value());
        EXPECT_EQ(Bytes_Of(f->dir.Path() / "Data" / "Test" / "PlayerData.dat"), record_bytes);
        // The game plays: Continue starts the furthest stage afresh, and keeps its match again.
        f->gm().Game_Start_Continue();
        Settle(*f);
        EXPECT_EQ(f->gm().m_Match.Stage, 7);
        EXPECT_EQ(f->gm().m_Match.State, State::Game_Playing_BlockSelect);
        EXPECT_TRUE(fs::is_regular_file(Match_Path(*f)));
        EXPECT_EQ(Bytes_Of(f->dir.Path() / "Data" / "Test" / "PlayerData.dat"), record_bytes);
        // Said once: the next launch finds the new match and nothing to say.
        f = Relaunch(std::move(f));
        EXPECT_FALSE(f->scene().ui->Lobby->Notice->Owner().Parent()->Active_Self());
        EXPECT_TRUE(f->gm().m_Resume_Match.has_value());
    }
}

// A match file that merely cannot be read is no damaged one: it may hold the newest turn. The lobby says
// so, nothing is moved, the older backup is not resumed, and no turn or stage's end of this run writes
// over it or removes it.
TEST(Resume, AMatchFileThatCannotBeReadIsLeftAsItIs) {
    std::string newest, older;
    {
        auto f = Start(2, 40);
        f->gm().Writer().Flush();
        Step(*f, Choose(f->gm().m_Match));
        newest = Bytes_Of(Match_Path(*f));
        older = Bytes_Of(Match_Path(*f).string() + ".bak");
    }
    ASSERT_FALSE(older.empty());
    // The game runs as a user who cannot read the file (its own data directory, the file's mode none).
    const int played = Run_Unprivileged({}, [&] {
        auto f = std::make_unique<Game_Fixture>(1, false, [&](const fs::path& dir) {
            Player_Property read_the_lesson;
            read_the_lesson.Tutorial_Idx = "Tutorial_Idx_01";
            Put(dir / "Data" / "Test" / "PlayerData.dat", Player_Property_To_Stream(read_the_lesson));
            Put(dir / "Data" / "Test" / "Match.dat", newest);
            Put(dir / "Data" / "Test" / "Match.dat.bak", older);
            fs::permissions(dir / "Data" / "Test" / "Match.dat", fs::perms::none);
        });
        const fs::path here = f->dir.Path() / "Data" / "Test" / "Match.dat";
        const std::string& notice = f->scene().ui->Lobby->Notice->text;
        if (f->gm().m_Resume_Match) return 1;
        if (notice.find("The stage in progress cannot be read") == std::string::npos) return 2;
        if (notice.find("Permission denied") == std::string::npos) return 3;
        if (fs::exists(here.string() + ".damaged")) return 4;
        f->gm().GameStart(); // gives the stage up, as a new game does: but nothing is removed
        Settle(*f);
        if (f->gm().m_Match.State != State::Game_Playing_BlockSelect) return 7;
        Step(*f, Choose(f->gm().m_Match));
        f->gm().Writer().Flush();
        fs::permissions(here, fs::perms::owner_read);
        if (Bytes_Of(here) != newest) return 5;
        if (Bytes_Of(here.string() + ".bak") != older) return 6;
        return 0;
    });
    EXPECT_EQ(played, 0);
}

TEST(Resume, ADamagedLastTurnResumesFromTheTurnBefore) {
    auto f = Start(2, 40);
    const Match first = f->gm().m_Match;
    f->gm().Writer().Flush(); // on disk before the next is asked (a write not begun gives way to a later one)
    Step(*f, Choose(f->gm().m_Match));
    ASSERT_EQ(f->gm().m_Match.State, State::Game_Playing_BlockSelect);
    const fs::path file = Match_Path(*f);
    ASSERT_TRUE(fs::exists(file.string() + ".bak")) << "the match before it";
    std::string bytes = Bytes_Of(file);
    bytes[40] = static_cast<char>(bytes[40] ^ 0x01);
    Put(file, bytes);
    f = Relaunch(std::move(f));
    ASSERT_TRUE(f->gm().m_Resume_Match.has_value());
    Match expected = first;
    EXPECT_EQ(*f->gm().m_Resume_Match, expected);
    EXPECT_NE(f->scene().ui->Lobby->Notice->text.find("Continue resumes the stage from the turn before"),
              std::string::npos);
}

// The scenario that sets up `m` in the runner: its stage, grids, pivot, monsters and target.
scenario::Scenario Scenario_Of(const Match& m) {
    scenario::Scenario s;
    s.stage = m.Stage;
    auto rows = [](const auto& grid) {
        const int width = std::remove_cvref_t<decltype(grid)>::Width;
        std::vector<std::string> out;
        for (int i = 0; i < std::remove_cvref_t<decltype(grid)>::Size; i += width) {
            std::string row;
            for (int c = 0; c < width; ++c)
                row += scenario::Cell_Chars[grid[i + c]];
            out.push_back(row);
        }
        return out;
    };
    s.board = rows(m.Board);
    s.piece = rows(m.Piece);
    s.preview = rows(m.Preview);
    s.pivot = m.Pivot;
    std::vector<scenario::Monster> monsters;
    for (int k = 0; k < m.Monster_Count; ++k) {
        const Monster_Slot& slot = m.Monsters[static_cast<std::size_t>(k)];
        monsters.push_back({slot.Type, slot.Life, slot.Life_Max, slot.Skill, slot.Skill_Power,
                            slot.Skill_Turn, slot.Select_Number, slot.CoolTime});
    }
    s.monsters = monsters;
    s.target = m.Target;
    return s;
}

TEST(Resume, AResumedStageAndTheRunnersSetUpLookLikeTheStagePlayedToThatPoint) {
    // Stages with three monsters, played by the planner until monsters have died and acted: at every
    // point the game is ended and started again on its files, and the stage resumed; and the runner
    // sets up the same match in a game of its own. Each shows what the played stage showed.
    int dead_shown = 0, points = 0, runner_points = 0;
    for (const Config& c : {Config{2, 8, false}, Config{3, 35, false}}) {
        auto f = Start(c.seed, c.stage);
        for (int k = 0; k < 12 && f->gm().m_Match.State == State::Game_Playing_BlockSelect; ++k) {
            SCOPED_TRACE("seed " + std::to_string(c.seed) + ", point " + std::to_string(k));
            const Match played = f->gm().m_Match;
            f->backend.Run_Frames(1); // what each frame shows of the match (the skills' badges)
            const std::string shown = Play_Views(f->gm());
            ++points;
            for (int slot = 0; slot < played.Monster_Count; ++slot)
                if (played.Monsters[static_cast<std::size_t>(slot)].Life <= 0) ++dead_shown;

            // The runner finds the guides for the board it is given, and so does the played stage after
            // every monster's skill that changed the board.
            Match found = played;
            found.Guides.Clear();
            Match_Rules::Mark_Guides(found);
            EXPECT_TRUE(found.Guides == played.Guides) << "the guides of the board the skills left";
            {
                Game_Fixture runner(c.seed + 100);
                scenario::Set_Up(runner.gm(), Scenario_Of(played));
                runner.backend.Run_Frames(1);
                EXPECT_EQ(Play_Views(runner.gm()), shown) << "the runner's set-up";
                ++runner_points;
            }

            f = Relaunch(std::move(f));
            f->gm().Game_Start_Continue();
            Settle(*f);
            ASSERT_EQ(f->gm().m_Match, played);
            f->backend.Run_Frames(1);
            EXPECT_EQ(Play_Views(f->gm()), shown) << "the resumed stage";
            Step(*f, Choose(f->gm().m_Match));
        }
    }
    EXPECT_GT(points, 12);
    EXPECT_GT(runner_points, 8);
    EXPECT_GT(dead_shown, 0) << "a dead monster was among what was compared";
}

} // namespace
