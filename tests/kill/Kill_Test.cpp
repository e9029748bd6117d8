// The kill test: nothing saved is lost when the game is killed at any moment.
//
//   kill_test [--trials N] [--seed S] [--max-delay-us U] [--dir DIR]
//
// Each trial forks a child that saves again and again, as the game does (the record, the games service's
// state and the match in progress through the game's writer of files off the frame), numbering what it
// saves: value n of every kind of saved data (the player record, the games service's state, the player's
// settings, the match in progress, a stage won (its match kept, then its end with the record's win and
// the match's removal), the games server's outbox), then an acknowledgement of n to the parent through a
// pipe. The parent kills it (SIGKILL) after a random delay, then loads each kind as the game loads it at
// start-up. What loads must be the last acknowledged value or the one after it (the one being written when
// the kill came): never an older one, never nothing, never a damaged file. The trials share one data
// directory, as the crashes of one player's game would, and each child goes on from what the previous load
// found. Exit 0 when nothing was lost, 1 otherwise, 2 for a bad command line.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/Files.h"
#include "base/Log.h"
#include "persist/File_Writer.h"
#include "persist/Match_File.h"
#include "persist/Player_Settings.h"
#include "persist/Save_File.h"
#include "platform/Routine.h"
#include "services/Local_Services.h"
#include "services/Outbox.h"

namespace fs = std::filesystem;

namespace {

// The game's writer of files off the frame: the record and the games service's state go through it, as in
// the game, and a save counts as done when the writer reports it good. Each process makes its own: a
// fork's copy of the parent's has no thread behind it (the parent's is kept to the end, never ended).
File_Writer& Writer() {
    static pid_t owner = 0;
    static File_Writer* writer = nullptr;
    if (owner != ::getpid()) {
        owner = ::getpid();
        writer = new File_Writer();
    }
    return *writer;
}

// One kind of saved data. `save` writes value n and returns once it is on disk (false when the write
// failed); `load` reads it back as start-up does: the value found, or nothing with the reason in `why`.
// Each kind is one entry in Saved_Kinds().
struct Saved_Kind {
    std::string name;
    std::function<bool(const fs::path& dir, int n)> save;
    std::function<std::optional<int>(const fs::path& dir, std::string& why)> load;
};

// The player record of value n: every member follows from n, so a record torn between two saves shows.
Player_Property Record_Of(int n) {
    Player_Property r;
    r.Name = "player " + std::string(static_cast<std::size_t>(n % 97), '*'); // the size changes too
    r.Level_Max = n;
    r.Level_Continued_Current = n / 2;
    r.Score_Max = n * 3;
    r.Sound_Switch = n % 2 == 0;
    r.Push_Switch = n % 3 == 0;
    r.Tutorial_Idx = n % 5 == 0 ? "Tutorial_Idx_00" : "Tutorial_Idx_01";
    return r;
}

fs::path Record_Path(const fs::path& dir) {
    return dir / "Data" / "Test" / "PlayerData.dat";
}

fs::path Settings_Path(const fs::path& dir) {
    return dir / "Data" / "Test" / std::string(Settings_File_Name);
}

constexpr const char* Leaderboard = "kill.test.leaderboard";

fs::path Match_Path(const fs::path& dir) {
    return dir / "Data" / "Test" / std::string(Match_File_Name);
}

constexpr Match_Expect Kill_Tables{0x6b696c6c7465737bULL, 1000};

// The match in progress of value n: its fields follow from n, and its guides and skill lists change
// length with it, so a match torn between two saves shows.
Match Match_Of(int n) {
    Match m;
    for (int i = 0; i < Rules::Board_Cells; ++i)
        m.Board[i] = static_cast<std::uint8_t>((n + i) % 5);
    m.Piece[1] = static_cast<std::uint8_t>(1 + n % 3);
    m.Preview[0] = static_cast<std::uint8_t>(1 + n % 4);
    for (int g = 0; g < n % 4; ++g)
        m.Guides.Push({g, 80 + g, 1 + g % 3});
    m.Monster_Count = 1 + n % 3;
    m.Monsters[0] = {1 + n % 3,
                     50 + n,
                     1 + n,
                     std::vector<int>(1 + n % 5, 2),
                     std::vector<int>(1 + n % 5, 3),
                     std::vector<int>(1 + n % 5, 4),
                     0,
                     n % 4};
    for (int k = 1; k < m.Monster_Count; ++k)
        m.Monsters[static_cast<std::size_t>(k)] = {1 + k, 10 + k, 10, {-1}, {0}, {0}, 0, 0};
    m.Stage_Score = n;
    m.Total_Score = 3 * n;
    m.Stage = n % 200;
    m.Drop_Count = static_cast<float>(n % 7) * 0.02f;
    m.Random.Seed(static_cast<std::uint64_t>(n));
    return m;
}

std::vector<Saved_Kind> Saved_Kinds() {
    Saved_Kind record{"player record",
                      [](const fs::path& dir, int n) {
                          bool ok = false;
                          Submit_Player_File(Writer(), Record_Path(dir), Record_Of(n),
                                             [&ok](const host::File_Result& r) { ok = r.ok; });
                          Writer().Flush();
                          return ok;
                      },
                      [](const fs::path& dir, std::string& why) -> std::optional<int> {
                          Player_File_Load load = Restore_Player_File(Record_Path(dir));
                          if (load.notice) {
                              why = "start-up found a damaged file: " + *load.notice;
                              return std::nullopt;
                          }
                          if (load.source != Player_File_Load::Source::Save_File) {
                              why = "start-up did not load the save file itself";
                              return std::nullopt;
                          }
                          if (load.record != Record_Of(load.record.Level_Max)) {
                              why = "the record loaded is torn (its members belong to different saves)";
                              return std::nullopt;
                          }
                          return load.record.Level_Max;
                      }};
    Saved_Kind games{
        "games service state",
        [](const fs::path& dir, int n) {
            host::Scheduler scheduler; // the service answers on the next frame; the answer is dropped
            Local_Games_Service service(dir, [] { return std::string("2026-12-24T00:00:00Z"); });
            service.Use_Writer(&Writer());
            service.Initialize();
            service.Authenticate(nullptr);
            service.Report_Score(n, Leaderboard, nullptr);
            Writer().Flush();
            return Load_Local_Games_State(service.File()).leaderboards.count(Leaderboard) == 1;
        },
        [](const fs::path& dir, std::string& why) -> std::optional<int> {
            Local_Games_State state = Load_Local_Games_State(dir / "games_service.json");
            auto board = state.leaderboards.find(Leaderboard);
            if (board == state.leaderboards.end() || board->second.entries.empty()) {
                why = "the leaderboard is gone";
                return std::nullopt;
            }
            // Scores only grow here, so the best is the last one reported.
            if (board->second.best != board->second.entries.back().score) {
                why = "the best score and the last entry disagree";
                return std::nullopt;
            }
            return static_cast<int>(board->second.best);
        }};
    Saved_Kind settings{"player settings",
                        [](const fs::path& dir, int n) {
                            Player_Settings s;
                            s.Music_Volume = n % 11 * 10;
                            s.Set_Flag("kill.test." + std::to_string(n));
                            return Write_Settings_File(Settings_Path(dir), s).ok;
                        },
                        [](const fs::path& dir, std::string& why) -> std::optional<int> {
                            const Player_Settings s = Read_Settings_File(Settings_Path(dir));
                            if (s.Flags.size() != 1 || !s.Flags.begin()->starts_with("kill.test.")) {
                                why = "the settings hold no value (defaults: the file was not read)";
                                return std::nullopt;
                            }
                            const int n = std::stoi(s.Flags.begin()->substr(10));
                            if (s.Music_Volume != n % 11 * 10) {
                                why = "the settings loaded are torn";
                                return std::nullopt;
                            }
                            return n;
                        }};
    Saved_Kind match{"match in progress",
                     [](const fs::path& dir, int n) {
                         bool ok = false;
                         Submit_Match_File(Writer(), Match_Path(dir), Match_Of(n), Kill_Tables,
                                           [&ok](const host::File_Result& r) { ok = r.ok; });
                         Writer().Flush();
                         return ok;
                     },
                     [](const fs::path& dir, std::string& why) -> std::optional<int> {
                         Match_File_Load load = Restore_Match_File(Match_Path(dir), Kill_Tables);
                         if (load.notice) {
                             why = "start-up could not resume the match: " + *load.notice;
                             return std::nullopt;
                         }
                         if (!load.match) {
                             why = "start-up found no match to resume";
                             return std::nullopt;
                         }
                         if (*load.match != Match_Of(load.match->Stage_Score)) {
                             why = "the match loaded is torn (its fields belong to different saves)";
                             return std::nullopt;
                         }
                         return load.match->Stage_Score;
                     }};
    // Value 2k - 1: stage k in progress, its match kept (Match_Of(k)); value 2k: the end of stage k, won,
    // as the game ends it (Submit_Stage_End: the record of k wins, Record_Of(k), written, then the match
    // removed). What loads counts 2k for the record of k wins, or 2m - 1 for the match of a stage m not
    // yet won, whichever is more (a match of a stage won already is what a removal cut short left): a
    // win whose record is not there while its stage cannot be resumed either counts less than both.
    Saved_Kind won{"stage won",
                   [](const fs::path& dir, int n) {
                       const fs::path won_dir = dir / "won";
                       bool ok = false;
                       auto heard = [&ok](const host::File_Result& r) { ok = r.ok; };
                       if (n % 2 == 1)
                           Submit_Match_File(Writer(), Match_Path(won_dir), Match_Of((n + 1) / 2),
                                             Kill_Tables, heard);
                       else
                           Submit_Stage_End(Writer(), Record_Path(won_dir), Record_Of(n / 2),
                                            Match_Path(won_dir), heard);
                       Writer().Flush();
                       return ok;
                   },
                   [](const fs::path& dir, std::string& why) -> std::optional<int> {
                       const fs::path won_dir = dir / "won";
                       const Player_File_Load record = Restore_Player_File(Record_Path(won_dir));
                       const Match_File_Load match = Restore_Match_File(Match_Path(won_dir), Kill_Tables);
                       if (record.notice || match.notice) {
                           why = "start-up found a damaged file: " + record.notice.value_or(*match.notice);
                           return std::nullopt;
                       }
                       const int wins = record.record.Level_Max;
                       if (record.record != Record_Of(wins)) {
                           why = "the record loaded is torn";
                           return std::nullopt;
                       }
                       if (!match.match || match.match->Stage_Score <= wins) return 2 * wins;
                       if (*match.match != Match_Of(match.match->Stage_Score)) {
                           why = "the match loaded is torn";
                           return std::nullopt;
                       }
                       return 2 * match.match->Stage_Score - 1;
                   }};
    // The outbox keeps report n (three events: "k<n>a", "k<n>b", "k<n>") and lets the ones before it go as
    // the server answering them would: they are fixed as one batch (its key written into its first
    // item's file), then removed. The new items are written before the old ones are removed, so a kill
    // leaves n, or n with the ones before it, never fewer. And the first item of a batch goes last: a kill
    // in the middle of the removal leaves the batch's first item, with its key, at the front, never a
    // later item that a relaunch would send again in a new batch under a new key.
    Saved_Kind outbox{"games server outbox",
                      [](const fs::path& dir, int n) {
                          Outbox box(dir / "outbox", &Writer());
                          box.Load();
                          const std::size_t before = box.Size();
                          for (const char* part : {"a", "b", ""}) {
                              Outbox_Item item;
                              item.kind = Outbox_Item::Kind::Event;
                              item.key = Random_Key();
                              item.event = {"k" + std::to_string(n) + part, "2026-12-24T00:00:00Z", 0};
                              if (!box.Add(std::move(item))) return false;
                          }
                          const Outbox::Event_Batch batch = box.Front_Batch(before);
                          bool ok = true;
                          if (!batch.events.empty() && batch.key.empty()) {
                              box.Fix_Batch(batch, Random_Key(), [&ok](bool kept) { ok = kept; });
                              Writer().Flush();
                          }
                          box.Pop(batch.events.size());
                          Writer().Flush();
                          return ok;
                      },
                      [](const fs::path& dir, std::string& why) -> std::optional<int> {
                          // Every item as the next start reads it, in its order.
                          std::vector<fs::path> files;
                          std::error_code ec;
                          for (const auto& e : fs::directory_iterator(dir / "outbox", ec))
                              if (e.path().extension() == ".json") files.push_back(e.path());
                          std::sort(files.begin(), files.end());
                          std::optional<int> last;
                          for (const fs::path& file : files) {
                              std::string problem;
                              const std::optional<std::string> text =
                                  host::Read_File(file, Outbox::Max_Item_Bytes);
                              const std::optional<Outbox_Item> item =
                                  text ? Parse_Item(*text, problem) : std::nullopt;
                              if (!item) {
                                  why = "an item of the outbox is damaged: " + file.string() + ": " + problem;
                                  return std::nullopt;
                              }
                              const std::string& token = item->event.token;
                              if (token.back() >= '0' && token.back() <= '9')
                                  last = std::stoi(token.substr(1));
                          }
                          if (!last) {
                              why = "the outbox holds no report";
                              return std::nullopt;
                          }
                          Outbox box(dir / "outbox", nullptr);
                          box.Load();
                          const Outbox::Event_Batch batch = box.Front_Batch(Outbox::Max_Items);
                          if (batch.events.empty() || batch.events.front().event.token.back() != 'a') {
                              why = "the outbox's front is a later item of a batch whose first item is gone";
                              return std::nullopt;
                          }
                          return *last;
                      }};
    return {record, games, settings, match, won, outbox};
}

struct Options {
    long trials = 500;
    std::uint64_t seed = 1;
    long max_delay_us = 50000;
    std::optional<fs::path> dir;
};

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const std::string v = argv[++i];
        try {
            if (a == "--trials")
                o.trials = std::stol(v);
            else if (a == "--seed")
                o.seed = std::stoull(v);
            else if (a == "--max-delay-us")
                o.max_delay_us = std::stol(v);
            else if (a == "--dir")
                o.dir = v;
            else
                return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (o.trials < 1 || o.max_delay_us < 0) return std::nullopt;
    return o;
}

// The child: saves value n of every kind, acknowledges n, and goes on with n + 1 until it is killed.
[[noreturn]] void Save_Forever(const std::vector<Saved_Kind>& kinds, const fs::path& dir, int first,
                               int ack) {
    for (int n = first;; ++n) {
        for (const Saved_Kind& k : kinds)
            if (!k.save(dir, n)) {
                std::fprintf(stderr, "kill test: the child could not save the %s (%d)\n", k.name.c_str(), n);
                _exit(3);
            }
        if (::write(ack, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
    }
}

// Every acknowledgement the child sent; the last one counts.
std::optional<int> Last_Acknowledged(int fd) {
    std::optional<int> last;
    int n = 0;
    std::size_t got = 0;
    char* bytes = reinterpret_cast<char*>(&n);
    for (;;) {
        const ssize_t r = ::read(fd, bytes + got, sizeof n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
        if (got == sizeof n) {
            last = n;
            got = 0;
        }
    }
    return last;
}

struct Tally {
    long old_kept = 0, new_written = 0, lost = 0;
};

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: kill_test [--trials N] [--seed S] [--max-delay-us U] [--dir DIR]\n");
        return 2;
    }
    const fs::path dir = options->dir.value_or(fs::temp_directory_path() /
                                               ("shapefall-kill-test-" + std::to_string(::getpid())));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const host::Log::Capture quiet; // the loads' log lines; what matters is printed below

    const std::vector<Saved_Kind> kinds = Saved_Kinds();
    std::vector<Tally> tally(kinds.size());
    // Value 0 of everything, saved before the first trial: the value acknowledged before any child ran.
    for (const Saved_Kind& k : kinds)
        if (!k.save(dir, 0)) {
            std::fprintf(stderr, "kill test: cannot save the %s in %s\n", k.name.c_str(), dir.c_str());
            return 1;
        }
    // Per kind, the value known to be on disk: the last acknowledged, or what the last load found.
    std::vector<int> on_disk(kinds.size(), 0);
    int next = 1; // the first value the next child saves
    std::mt19937_64 random(options->seed);
    std::uniform_int_distribution<long> delay(0, options->max_delay_us);
    const auto start = std::chrono::steady_clock::now();
    long failed_trials = 0;

    for (long trial = 1; trial <= options->trials; ++trial) {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) {
            std::perror("kill test: pipe");
            return 1;
        }
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("kill test: fork");
            return 1;
        }
        if (child == 0) {
            ::close(pipe_fds[0]);
            Save_Forever(kinds, dir, next, pipe_fds[1]);
        }
        ::close(pipe_fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::optional<int> acknowledged = Last_Acknowledged(pipe_fds[0]);
        ::close(pipe_fds[0]);
        if (!WIFSIGNALED(status)) {
            std::fprintf(stderr, "kill test: trial %ld: the child stopped by itself (status %d)\n", trial,
                         status);
            return 1;
        }
        if (acknowledged) {
            std::fill(on_disk.begin(), on_disk.end(), *acknowledged);
            next = *acknowledged + 1;
        }

        bool trial_failed = false;
        int loaded_max = 0;
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            std::string why;
            const std::optional<int> found = kinds[k].load(dir, why);
            if (found && *found == on_disk[k]) {
                ++tally[k].old_kept;
            } else if (found && *found == next) {
                ++tally[k].new_written;
            } else {
                ++tally[k].lost;
                trial_failed = true;
                if (found) why = "found value " + std::to_string(*found);
                std::fprintf(stderr, "kill test: trial %ld: %s LOST: on disk %d, being written %d, %s\n",
                             trial, kinds[k].name.c_str(), on_disk[k], next, why.c_str());
                continue;
            }
            on_disk[k] = *found;
            loaded_max = std::max(loaded_max, *found);
        }
        failed_trials += trial_failed;
        // The next child goes on after everything that may be on disk, so no value is written twice.
        next = std::max(next, loaded_max + 1);
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("kill test: %ld trials in %.1f s (seed %llu, kills 0 to %ld us after the start), %d saves "
                "of each kind, in %s\n",
                options->trials, seconds, static_cast<unsigned long long>(options->seed),
                options->max_delay_us, next - 1, dir.c_str());
    long lost = 0;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        std::printf("  %-20s old kept %6ld   new written %6ld   lost %ld\n", kinds[k].name.c_str(),
                    tally[k].old_kept, tally[k].new_written, tally[k].lost);
        lost += tally[k].lost;
    }
    if (!options->dir) fs::remove_all(dir, ec);
    if (lost != 0) {
        std::printf("kill test: FAILED: %ld trials lost data\n", failed_trials);
        return 1;
    }
    return 0;
}
