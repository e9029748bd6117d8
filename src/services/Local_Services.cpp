/*
 * Keeps achievements, scores and analytics events in files on the device. Initialize loads the
 * state, from its backup if need be; sign-in, sign-out and the two reports then change the copy in
 * memory and pass through Save, which turns the whole state into JSON and writes it, on the
 * writer's thread when there is one. Initialize has to come first, since a save before it would
 * replace the file with a state that was never loaded. Answers reach the caller through a routine
 * that waits for the next frame. The analytics log shares nothing with this state and appends a
 * line per event to its own file.
 */
#include "services/Local_Services.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Files.h"
#include "base/Json_Text.h"
#include "base/Log.h"
#include "platform/Routine.h"

namespace {

// Answers of the service come on the main thread at the next frame, as a platform service's callbacks
// would, never inside the call that asked.
host::Routine Deliver_Next_Frame(Games_Service::Answer answer, bool success) {
    // Both parameters are held by value because the routine goes on after its caller has returned;
    // a reference would dangle by then.
    co_await host::Next_Frame();
    if (answer) answer(success);
}

} // namespace

// Starts the routine without waiting for it. An empty answer may be passed: it is checked just
// before the call.
void Answer_Next_Frame(Games_Service::Answer answer, bool success) {
    host::Let_Run(Deliver_Next_Frame(std::move(answer), success));
}

namespace {

using nlohmann::json;

// 1,048,576 bytes, the limit for reading the state file and its backup; Read_State treats a larger
// file as damaged.
constexpr std::size_t Max_State_Bytes = 1 << 20;

} // namespace

// The text is 20 characters long, to the second and with a final Z, which is the layout Short_Date
// cuts by position. gmtime_r fills a local tm, so no static buffer is shared between threads.
std::string Utc_Now_Text() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Takes characters 0 to 9 and 11 to 15: "2031-02-03T04:05:06Z" becomes "2031-02-03 04:05". Dates
// loaded from the file are only checked to be strings, so one under 16 characters comes back
// unchanged; substr(11, 5) could throw on it.
std::string Short_Date(const std::string& iso) {
    if (iso.size() < 16) return iso;
    return iso.substr(0, 10) + " " + iso.substr(11, 5);
}

namespace {

// One member of an object, of the wanted kind; a sentence naming it otherwise.
const json* Member(const json& parent, const std::string& name, const std::string& where,
                   std::string& problem, bool (json::*is_kind)() const noexcept, const char* kind) {
    // The first problem found is the one reported, so nothing is looked up once there is one. The
    // pointer returned points into `parent` and is good only while that document lives.
    if (!problem.empty()) return nullptr;
    auto it = parent.find(name);
    if (it == parent.end()) {
        problem = where + ": missing";
        return nullptr;
    }
    // `is_kind` is a pointer to one of json's own tests, which lets the same lookup serve numbers,
    // strings, lists and objects.
    if (!((*it).*is_kind)()) {
        problem = where + ": must be " + kind;
        return nullptr;
    }
    return &*it;
}

// A score: a whole number that fits the leaderboard's 64 bits (a float such as 1e300 is refused, never
// cast).
bool Score(const json& parent, const std::string& name, const std::string& where, std::int64_t& out,
           std::string& problem) {
    const json* v = Member(parent, name, where, problem, &json::is_number_integer, "a whole number");
    if (!v) return false;
    // is_number_integer also accepts unsigned values, in which the parser keeps whole numbers
    // without a minus sign. 9223372036854775807 passes; 9223372036854775808 would turn negative in
    // the conversion below, so it is refused here. Negative scores are accepted.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        problem = where + ": is out of range";
        return false;
    }
    out = v->get<std::int64_t>();
    return true;
}

// `at` is the dotted path of the board, extended for each member so that a problem reads like
// "leaderboards.x.entries.2.score: missing". On failure `b` may be partly filled, and the caller
// drops it.
bool Read_Board(const json& board, const std::string& at, Local_Games_State::Board& b, std::string& problem) {
    if (!board.is_object()) {
        problem = at + ": must be an object";
        return false;
    }
    // The best score is stored by itself and not worked out from the entries, because the entry
    // that set it may since have been dropped at the limit.
    if (!Score(board, "best", at + ".best", b.best, problem)) return false;
    const json* entries = Member(board, "entries", at + ".entries", problem, &json::is_array, "a list");
    if (!entries) return false;
    // The same limit Report_Score trims to, so a list it has trimmed can be read back. It is
    // checked before an entry is copied.
    if (entries->size() > Local_Games_State::Max_Entries) {
        problem =
            at + ".entries: has more than " + std::to_string(Local_Games_State::Max_Entries) + " entries";
        return false;
    }
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const json& e = (*entries)[i];
        const std::string ep = at + ".entries." + std::to_string(i);
        if (!e.is_object()) {
            problem = ep + ": must be an object";
            return false;
        }
        Leaderboard_Entry entry;
        if (!Score(e, "score", ep + ".score", entry.score, problem)) return false;
        const json* d = Member(e, "date", ep + ".date", problem, &json::is_string, "a date");
        if (!d) return false;
        entry.date = d->get<std::string>();
        // The file's order is kept: oldest first, which Report_Score relies on when it drops the
        // front entry.
        b.entries.push_back(std::move(entry));
    }
    return true;
}

} // namespace

// All or nothing: one bad member refuses the whole text, so a half-read state never reaches the
// caller. `problem` is cleared first because Member does nothing while it holds text.
std::optional<Local_Games_State> Parse_Local_Games_State(std::string_view text, std::string& problem) {
    problem.clear();
    host::Json_Failure failure;
    std::optional<json> parsed = host::Parse_Json(text, failure);
    if (!parsed) {
        problem = failure.Dotted() + ": " + failure.problem;
        return std::nullopt;
    }
    const json& j = *parsed;
    if (!j.is_object()) {
        problem = "(file): must hold a JSON object";
        return std::nullopt;
    }
    Local_Games_State s;
    const json* achievements =
        Member(j, "achievements", "achievements", problem, &json::is_object, "an object");
    if (!achievements) return std::nullopt;
    for (const auto& [id, date] : achievements->items()) {
        if (!date.is_string()) {
            problem = "achievements." + id + ": must be a date";
            return std::nullopt;
        }
        s.achievements[id] = date.get<std::string>();
    }
    const json* boards = Member(j, "leaderboards", "leaderboards", problem, &json::is_object, "an object");
    if (!boards) return std::nullopt;
    for (const auto& [id, board] : boards->items()) {
        Local_Games_State::Board b;
        if (!Read_Board(board, "leaderboards." + id, b, problem)) return std::nullopt;
        s.leaderboards[id] = std::move(b);
    }
    // This member may be absent, since Save writes it only when true; the two objects above are
    // required.
    if (auto it = j.find("signed_out"); it != j.end()) {
        if (!it->is_boolean()) {
            problem = "signed_out: must be true or false";
            return std::nullopt;
        }
        s.signed_out = it->get<bool>();
    }
    return s;
}

// The plain load: it neither tries the backup nor moves a file aside. Every failure gives an empty
// state, so the caller cannot tell it from a first run except by the log.
Local_Games_State Load_Local_Games_State(const std::filesystem::path& file) {
    std::string error;
    std::optional<std::string> text = host::Read_File(file, Max_State_Bytes, &error);
    if (!text) {
        if (!error.empty()) host::Log::Warning("games service: " + error);
        return {};
    }
    std::string problem;
    std::optional<Local_Games_State> s = Parse_Local_Games_State(*text, problem);
    if (!s) {
        host::Log::Warning("games service: " + file.string() + ": " + problem);
        return {};
    }
    return std::move(*s);
}

namespace {

// `+=` adds to the file name itself, where `/` would start a new path component:
// games_service.json gives games_service.json.bak in the same directory.
std::filesystem::path Backup_Of(const std::filesystem::path& file) {
    std::filesystem::path bak = file;
    bak += ".bak";
    return bak;
}

// Damaged means the content was refused, and the file may be moved aside. Unreadable means its
// content is unknown and may be good, so it must be left alone.
enum class State_Read { Good, Missing, Damaged, Unreadable };

// `out` is assigned only on Good. `why` is set for Damaged and Unreadable and left as it was for
// Missing.
State_Read Read_State(const std::filesystem::path& file, Local_Games_State& out, std::string& why) {
    host::File_Read r = host::Read_Regular_File(file, Max_State_Bytes);
    switch (r.status) {
    case host::Read_Status::Missing:
        return State_Read::Missing;
    case host::Read_Status::Not_Regular:
    case host::Read_Status::Cannot_Read:
        why = r.error;
        return State_Read::Unreadable;
    case host::Read_Status::Too_Large:
        why = r.error;
        return State_Read::Damaged;
    case host::Read_Status::Ok:
        break;
    }
    std::string problem;
    std::optional<Local_Games_State> s = Parse_Local_Games_State(r.bytes, problem);
    if (!s) {
        why = file.string() + ": " + problem;
        return State_Read::Damaged;
    }
    out = std::move(*s);
    return State_Read::Good;
}

} // namespace

// Tries the file, then the backup, and sets `unreadable` when the file must not be written over,
// which later makes Save refuse. A good file returns at once with no notice.
Local_Games_Load Restore_Local_Games_State(const std::filesystem::path& file) {
    Local_Games_Load load;
    const std::filesystem::path bak = Backup_Of(file);
    host::Remove_Stale_Temporaries(file);
    host::Remove_Stale_Temporaries(bak);
    std::string why;
    const State_Read main = Read_State(file, load.state, why);
    if (main == State_Read::Good) return load;
    std::string told;
    if (main == State_Read::Unreadable) {
        host::Log::Warning("games service: " + why);
        load.unreadable = why;
        std::string shown = why; // the file by its name, to fit on one line
        if (std::size_t at = shown.find(file.string()); at != std::string::npos)
            shown.replace(at, file.string().size(), file.filename().string());
        told =
            "Your achievements and scores cannot be read:\n" + shown +
            "\nNothing was changed, and nothing is saved over them\nuntil the game starts again and can read "
            "them.";
    } else if (main == State_Read::Damaged) {
        host::Log::Warning("games service: " + why);
        std::string error;
        // The damaged file has to leave its name before the next save. Write_Games_State copies
        // only a good state to the backup, so the damaged bytes would otherwise be replaced
        // without a trace.
        std::optional<std::filesystem::path> moved = host::Move_Aside(file, &error);
        if (!moved) {
            host::Log::Warning("games service: " + error);
            load.unreadable = error; // it stays where it is, and is never saved over
        }
        told = "Your achievements and scores could not be read.\nA copy was kept at\n" +
               (moved ? *moved : file).string() + "\n";
    }
    // The backup is only read here: with the file unreadable nothing may change either of them.
    std::string bak_why;
    // Reached for a missing, damaged or unreadable file alike. A state taken from the backup lives
    // only in memory until the next Save; with the file unreadable it can be shown, but is not
    // saved.
    const bool restored = Read_State(bak, load.state, bak_why) == State_Read::Good;
    if (!restored) load.state = {};
    if (main == State_Read::Missing) {
        if (restored) host::Log::Info("games service: restored from " + bak.string());
        return load; // a first run, or a file gone with a good backup: nothing to tell
    }
    // The unreadable notice is already complete; only the damaged one still needs its ending.
    if (main == State_Read::Damaged)
        told += restored ? "They were restored from the backup." : "The games service starts afresh.";
    load.notice = told;
    return load;
}

// Only builds the path; the disk is first touched in Initialize. The clock is passed in, so the
// caller decides what dates are recorded.
Local_Games_Service::Local_Games_Service(std::filesystem::path data_dir, Clock_Text clock)
    : m_File(std::move(data_dir) / "games_service.json"), m_Clock(std::move(clock)) {}

void Local_Games_Service::Initialize() {
    Local_Games_Load load = Restore_Local_Games_State(m_File);
    m_State = std::move(load.state);
    m_Notice = std::move(load.notice);
    m_Unreadable = std::move(load.unreadable);
    m_Initialized = true;
    if (m_Debug) host::Log::Info("games service: initialised (local, " + m_File.string() + ")");
}

void Local_Games_Service::Activate() {
    if (m_Debug) host::Log::Info("games service: active");
}

void Local_Games_Service::Answer_Later(Answer answer, bool success) {
    Answer_Next_Frame(std::move(answer), success);
}

// The signed-in flag changes at once, though the answer comes a frame later, so a score reported
// in between is already accepted. The kept sign-out mark is cleared, and saved, only by a sign-in
// that succeeds.
void Local_Games_Service::Authenticate(Answer answer) {
    m_Signed_In = m_Sign_In_Result;
    if (m_Signed_In && m_State.signed_out) {
        m_State.signed_out = false;
        Save();
    }
    Answer_Later(std::move(answer), m_Sign_In_Result);
}

std::optional<std::string> Local_Games_Service::Take_Notice() {
    std::optional<std::string> notice = std::move(m_Notice);
    // A moved-from optional still holds a value, so without the reset the next call would hand out
    // a second, hollow notice.
    m_Notice.reset();
    return notice;
}

namespace {

// The write of the state's text, with the state on disk, when it is a good one, kept as the backup first.
// It runs on the writer's thread: it works on the file and the text alone.
host::File_Result Write_Games_State(const std::filesystem::path& file, const std::string& text) {
    host::File_Read on_disk = host::Read_Regular_File(file, Max_State_Bytes);
    std::string problem;
    // The parse serves only as a test; the bytes themselves are copied. A damaged file fails it,
    // and the backup keeps the last good state.
    if (on_disk.status == host::Read_Status::Ok && Parse_Local_Games_State(on_disk.bytes, problem)) {
        // The backup is written before the file is replaced, so a good state exists throughout. If
        // this write fails, the save still goes ahead.
        host::File_Result w = host::Write_File_Atomic(Backup_Of(file), on_disk.bytes);
        if (!w.ok)
            host::Log::Warning("games service: the previous state was not kept as a backup: " + w.error);
    }
    return host::Write_File_Atomic(file, text);
}

} // namespace

void Local_Games_Service::Save(std::function<void(bool)> then) {
    // The file may hold good data that could not be read, so nothing is written until a later
    // Initialize can read it. Changes stay in memory and the caller hears false.
    if (m_Unreadable) {
        host::Log::Warning("games service: not saved, " + *m_Unreadable);
        if (then) then(false);
        return;
    }
    json j;
    // Set even when there is nothing to list: the parser requires both objects and would refuse a
    // file without them.
    j["achievements"] = json::object();
    for (const auto& [id, date] : m_State.achievements)
        j["achievements"][id] = date;
    j["leaderboards"] = json::object();
    for (const auto& [id, b] : m_State.leaderboards) {
        // A default json is null, which the parser would refuse as "must be a list" for a board
        // without entries.
        json entries = json::array();
        for (const auto& e : b.entries)
            entries.push_back({{"score", e.score}, {"date", e.date}});
        j["leaderboards"][id] = {{"best", b.best}, {"entries", entries}};
    }
    if (m_State.signed_out) j["signed_out"] = true;
    auto report = [then = std::move(then)](const host::File_Result& r) {
        if (!r.ok) host::Log::Warning("games service: could not save: " + r.error);
        if (then) then(r.ok);
    };
    // Without a writer the write and `then` both finish before Save returns.
    if (!m_Writer) return report(Write_Games_State(m_File, j.dump(2) + "\n"));
    // The job owns copies of the path and the finished text, so the writer's thread never reads
    // m_State while the game changes it.
    m_Writer->Submit(
        m_File.string(), [file = m_File, text = j.dump(2) + "\n"] { return Write_Games_State(file, text); },
        std::move(report));
}

// Signed out, the score is not recorded and the answer is false. Otherwise the answer tells
// whether the save succeeded; after a failed one the score stays in memory and goes out with the
// next save.
void Local_Games_Service::Report_Score(std::int64_t score, const std::string& leaderboard_id, Answer answer) {
    if (!m_Signed_In) return Answer_Later(std::move(answer), false);
    Local_Games_State::Board& b = m_State.leaderboards[leaderboard_id];
    if (score > b.best) b.best = score;
    b.entries.push_back({score, m_Clock()});
    // One entry is added per call, so dropping one is enough: a full list of Max_Entries grows by
    // one and loses its oldest. `best` is untouched by this.
    if (b.entries.size() > Local_Games_State::Max_Entries) b.entries.erase(b.entries.begin());
    Save([this, answer = std::move(answer)](bool ok) mutable { Answer_Later(std::move(answer), ok); });
}

void Local_Games_Service::Report_Progress(const std::string& achievement_id, double percent, Answer answer) {
    if (!m_Signed_In) return Answer_Later(std::move(answer), false);
    // Only completion is kept: 99.9 records nothing, though it still saves and answers. An
    // achievement already held keeps its first date.
    if (percent >= 100.0 && !m_State.achievements.count(achievement_id))
        m_State.achievements[achievement_id] = m_Clock();
    Save([this, answer = std::move(answer)](bool ok) mutable { Answer_Later(std::move(answer), ok); });
}

// `show` is a hook that may be unset, in which case the request does nothing.
void Local_Games_Service::Show_Leaderboard_UI() {
    if (show) show(Screen::Leaderboard);
}

void Local_Games_Service::Show_Achievements_UI() {
    if (show) show(Screen::Achievements);
}

// Achievements and scores stay; only the mark is added and saved, so that the next run knows the
// player chose to sign out.
void Local_Games_Service::Sign_Out() {
    m_Signed_In = false;
    m_State.signed_out = true;
    Save();
    if (m_Debug) host::Log::Info("games service: signed out");
}

Local_Analytics::Local_Analytics(std::filesystem::path data_dir, const Analytics_Tokens& t, bool enabled,
                                 Clock_Text clock)
    : m_File(std::move(data_dir) / "analytics.jsonl"), m_Enabled(enabled), m_Clock(std::move(clock)) {
    // Tokens mapped to readable names, used only to label the lines of the log.
    m_Names = {{t.run_start, "run_start"}, {t.stage_10, "stage_10"},
               {t.stage_20, "stage_20"},   {t.stage_40, "stage_40"},
               {t.stage_60, "stage_60"},   {t.stage_80, "stage_80"},
               {t.stage_200, "stage_200"}, {t.leaderboard_opened, "leaderboard_opened"}};
}

// The stage is ignored here. A token not in the table is still logged, under the name "unknown".
void Local_Analytics::Track_Event(const std::string& token, int) {
    if (!m_Enabled) return;
    auto it = m_Names.find(token);
    json line = {
        {"token", token}, {"name", it == m_Names.end() ? "unknown" : it->second}, {"time", m_Clock()}};
    // dump() without an indent stays on one line and escapes line breaks inside strings, so each
    // event is exactly one line.
    std::string text = line.dump() + "\n";
    std::error_code ec;
    // The error is not looked at here: if the directory is missing, the open below fails and is
    // logged.
    std::filesystem::create_directories(m_File.parent_path(), ec);
    // One write of a whole line with O_APPEND: a crash never leaves half a line in the middle of the log.
    // Non-blocking, and only a regular file is written: a FIFO in the log's place would stall the game.
    int fd = ::open(m_File.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        host::Log::Warning("analytics: cannot open " + m_File.string() + ": " + std::strerror(errno));
        return;
    }
    struct stat st {};
    // The check is made on the open descriptor, so it concerns the very file about to be written.
    // A FIFO without a reader already fails to open in non-blocking mode; one with a reader opens
    // and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        host::Log::Warning("analytics: " + m_File.string() + " is not a regular file; the event is not kept");
        ::close(fd);
        return;
    }
    // A short write counts as a failure too; it is logged and not tried again.
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        host::Log::Warning("analytics: cannot write " + m_File.string());
    ::close(fd);
}
