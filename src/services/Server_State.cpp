// The games server's client state and the last copy of the boards (see Server_State.h).
#include "services/Server_State.h"

#include <nlohmann/json.hpp>

#include "base/Files.h"
#include "base/Json_Text.h"
#include "base/Log.h"

namespace {

using nlohmann::json;

// The largest field, the run's end_match, may take 512 << 10 = 524288 characters, which leaves as
// much again for the rest of the state file.
constexpr std::size_t Max_State_Bytes = 1u << 20;

// Reading a member of the wanted kind; the first problem stops the reading and is kept.
struct Reader {
    const json& j;
    // A reference to the caller's text, shared with the readers of nested objects, so that a
    // problem found in "run" also stops the reading of the members after it. It also lets const
    // methods record a problem.
    std::string& problem;
    std::string at = ""; // where j is, for the sentence ("run.")

    // Gives null both for a missing member and once a problem is kept, and the callers then leave
    // their target as it was. So a missing member keeps its default, while one that is present as
    // null is refused for its kind.
    const json* Find(const char* name) const {
        if (!problem.empty()) return nullptr;
        auto it = j.find(name);
        return it == j.end() ? nullptr : &*it;
    }
    void Text(const char* name, std::string& out, std::size_t max = 4096) const {
        const json* v = Find(name);
        if (!v) return;
        // The kind is tested first because get_ref throws on a value that is not a string. The
        // length counts bytes, so a name with accents reaches its limit in fewer characters.
        if (!v->is_string() || v->get_ref<const std::string&>().size() > max)
            problem = at + name + ": must be a text of at most " + std::to_string(max) + " bytes";
        else
            out = v->get<std::string>();
    }
    void Flag(const char* name, bool& out) const {
        const json* v = Find(name);
        if (!v) return;
        if (!v->is_boolean())
            problem = at + name + ": must be true or false";
        else
            out = v->get<bool>();
    }
    template <class T>
    void Number(const char* name, T& out, long long lo, long long hi) const {
        const json* v = Find(name);
        if (!v) return;
        // A value the parser holds as unsigned is compared with hi as unsigned:
        // 18446744073709551615 read as long long would turn into -1, which end_stage accepts.
        // Fractions such as 3.0 are refused, since only integers pass is_number_integer.
        const bool fits =
            v->is_number_integer() &&
            (v->is_number_unsigned() ? v->get<unsigned long long>() <= static_cast<unsigned long long>(hi)
                                     : v->get<long long>() >= lo && v->get<long long>() <= hi);
        if (!fits)
            problem = at + name + ": must be a whole number from " + std::to_string(lo) + " to " +
                      std::to_string(hi);
        else
            out = static_cast<T>(v->get<long long>());
    }
};

// The keys must stay the same as those Read_Entries looks for: a key renamed on one side only is
// taken there as missing, and the field silently falls back to its default.
json Entry_Json(const Server_Api::Board_Entry& e) {
    return {{"rank", e.rank}, {"name", e.name},     {"stage", e.stage},
            {"date", e.date}, {"replay", e.replay}, {"me", e.me}};
}

// Appends the rows to out and stops at the first bad one, leaving those before it in place.
// Parse_Copy ignores the result, because the problem left behind makes it refuse the whole copy.
bool Read_Entries(const json& list, std::vector<Server_Api::Board_Entry>& out, std::string& problem,
                  const char* at) {
    if (!list.is_array() || list.size() > 100) {
        problem = std::string(at) + ": must be a list of at most 100 entries";
        return false;
    }
    for (const json& e : list) {
        if (!e.is_object()) {
            problem = std::string(at) + ": an entry must be an object";
            return false;
        }
        Server_Api::Board_Entry b;
        // The prefix places the fault for the log: a bad rank in the weekly list reads
        // "weekly_top.rank: must be ...".
        Reader r{e, problem, std::string(at) + "."};
        r.Number("rank", b.rank, 0, 2000000000);
        r.Text("name", b.name, 200);
        r.Number("stage", b.stage, 0, 100000);
        r.Text("date", b.date, 64);
        r.Text("replay", b.replay, 64);
        r.Flag("me", b.me);
        if (!problem.empty()) return false;
        out.push_back(std::move(b));
    }
    return true;
}

// Reads a file through parse and sorts the outcome into three: a value, a default value that may
// be saved over the file's place, or unreadable, which forbids saving. The word in `what`
// completes the sentence shown to the player, as in "Your account for the games server ...".
template <class T, class Parse>
Server_Load<T> Load_File(const std::filesystem::path& file, Parse parse, const char* what) {
    Server_Load<T> load;
    host::Remove_Stale_Temporaries(file);
    host::File_Read r = host::Read_Regular_File(file, Max_State_Bytes);
    // No file is the normal first start: the default value goes back with no notice and nothing
    // marked unreadable.
    if (r.status == host::Read_Status::Missing) return load;
    // The contents were never seen here, so they may still be good. The file is left where it is
    // rather than moved aside, and unreadable keeps a later save from replacing it.
    if (r.status == host::Read_Status::Not_Regular || r.status == host::Read_Status::Cannot_Read) {
        host::Log::Warning(std::string("games server: ") + r.error);
        load.unreadable = r.error;
        load.notice = std::string("Your ") + what + " for the games server cannot be read:\n" +
                      file.filename().string() + ". Nothing is saved over it until the game starts again.";
        return load;
    }
    // For a status other than Ok the reader's error is the reason; otherwise parse clears it and
    // puts its own. Both cases then go on to the moving aside below.
    std::string problem = r.error;
    if (r.status == host::Read_Status::Ok) {
        if (std::optional<T> v = parse(r.bytes, problem)) {
            load.value = std::move(*v);
            return load;
        }
    }
    host::Log::Warning("games server: " + file.string() + ": " + problem);
    std::optional<std::filesystem::path> moved = host::Move_Aside(file);
    // Once the damaged file is moved, its place is free and a fresh default may be saved there. If
    // the move fails it still sits under its own name, so saving must be blocked, and the notice
    // names that file instead of a copy.
    if (!moved) load.unreadable = file.string() + " is damaged and cannot be moved aside";
    load.notice = std::string("Your ") + what +
                  " for the games server could not be read.\nA copy was kept at\n" +
                  (moved ? *moved : file).string();
    return load;
}

} // namespace

std::string Hex_Of(const std::string& bytes) {
    static const char* Hex = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The unsigned char matters: where char is signed, a byte such as 0xAF would be negative and c
    // >> 4 would index before the table. As it is, 0xAF gives "af".
    for (unsigned char c : bytes) {
        out += Hex[c >> 4];
        out += Hex[c & 15];
    }
    return out;
}

// The reverse of Hex_Of, and as strict as its output: an odd length, a capital "A" or any other
// character gives nothing. An empty text is valid and gives empty bytes, so callers must tell the
// two apart by the optional.
std::optional<std::string> Bytes_Of_Hex(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For "4a", hi is 4 and lo is 10, so the byte is 4 * 16 + 10 = 74.
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// Nothing is checked here: each field must fit the limit Parse_State sets for it, or the next load
// refuses the whole file. Texts must be UTF-8, since dump throws on anything else; the match's raw
// bytes therefore have to be in hex already.
std::string State_Text(const Server_State& s) {
    json j = {{"server", s.server},
              {"player", s.player},
              {"token", s.token},
              {"name", s.name},
              {"signed_out", s.signed_out}};
    if (s.run)
        j["run"] = {{"local", s.run->local},
                    {"seed", s.run->seed},
                    {"end_stage", s.run->end_stage},
                    {"end_match", s.run->end_match}};
    if (s.spare) j["spare"] = {{"run", s.spare->id}, {"seed", s.spare->seed}};
    if (!s.spare_key.empty()) j["spare_key"] = s.spare_key;
    if (!s.account_key.empty()) j["account_key"] = s.account_key;
    // Made an array first so that an empty list is written as [] and not left out or null. Each
    // run becomes a pair, the game's name first, and the order is kept because Name_Run drops from
    // the front.
    j["runs"] = json::array();
    for (const auto& [local, id] : s.runs)
        j["runs"].push_back({local, id});
    return j.dump(1) + "\n";
}

std::optional<Server_State> Parse_State(std::string_view text, std::string& problem) {
    // Needed before any reading: Load_File may pass in a text, and Reader finds nothing while
    // problem is not empty.
    problem.clear();
    host::Json_Failure failure;
    std::optional<json> parsed = host::Parse_Json(text, failure);
    if (!parsed || !parsed->is_object()) {
        problem = parsed ? "(file): must hold a JSON object" : failure.Dotted() + ": " + failure.problem;
        return std::nullopt;
    }
    Server_State s;
    Reader r{*parsed, problem};
    r.Text("server", s.server, 300);
    r.Text("player", s.player, 64);
    r.Text("token", s.token, 512);
    r.Text("name", s.name, 200);
    r.Flag("signed_out", s.signed_out);
    r.Text("spare_key", s.spare_key, 64);
    r.Text("account_key", s.account_key, 64);
    if (const json* run = r.Find("run")) {
        if (!run->is_object()) {
            problem = "run: must be an object";
        } else {
            Server_Run v;
            Reader rr{*run, problem, "run."};
            rr.Text("local", v.local, 64);
            rr.Number("seed", v.seed, 0, static_cast<long long>(Server_Api::Max_Seed));
            rr.Number("end_stage", v.end_stage, -1, 100000);
            rr.Text("end_match", v.end_match, 512u << 10);
            // An empty end_match passes, as Bytes_Of_Hex returns empty bytes for it. The decoding
            // is only a test; the state keeps the hex text. Testing problem first keeps an
            // earlier, more exact sentence from being replaced.
            if (problem.empty() && (v.local.empty() || !Bytes_Of_Hex(v.end_match)))
                problem = "run: must name the run and hold its match in hex";
            s.run = std::move(v);
        }
    }
    if (const json* spare = r.Find("spare")) {
        Server_Api::Run v;
        if (spare->is_object()) {
            Reader rs{*spare, problem, "spare."};
            rs.Text("run", v.id, 64);
            rs.Number("seed", v.seed, 0, static_cast<long long>(Server_Api::Max_Seed));
        }
        if (!spare->is_object() || (problem.empty() && v.id.empty())) problem = "spare: must name a run";
        s.spare = std::move(v);
    }
    if (const json* runs = r.Find("runs")) {
        // The same limit as in Name_Run, so a list kept by it can be read back. Lowering
        // Runs_Named would make files holding a longer list be refused.
        if (!runs->is_array() || runs->size() > Server_State::Runs_Named) {
            problem = "runs: must be a list of at most " + std::to_string(Server_State::Runs_Named);
        } else {
            for (const json& pair : *runs) {
                // The order of the tests matters: size and kind are settled before get_ref, which
                // would throw on a pair of anything but strings.
                const bool good = pair.is_array() && pair.size() == 2 && pair[0].is_string() &&
                                  pair[1].is_string() && pair[0].get_ref<const std::string&>().size() <= 64 &&
                                  pair[1].get_ref<const std::string&>().size() <= 64;
                if (!good) {
                    problem = "runs: each must be the game's name of a run and the server's";
                    break;
                }
                s.runs.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
            }
        }
    }
    // All or nothing: s may be half filled by now, and a state with, say, a token but no run must
    // not pass for the whole one.
    if (!problem.empty()) return std::nullopt;
    return s;
}

std::string Copy_Text(const Server_Copy& c) {
    json top = json::array(), around = json::array(), achievements = json::array();
    json weekly_top = json::array(), weekly_around = json::array();
    for (const auto& e : c.top)
        top.push_back(Entry_Json(e));
    for (const auto& e : c.around.entries)
        around.push_back(Entry_Json(e));
    for (const auto& e : c.weekly_top)
        weekly_top.push_back(Entry_Json(e));
    for (const auto& e : c.weekly_around.entries)
        weekly_around.push_back(Entry_Json(e));
    for (const auto& a : c.achievements)
        achievements.push_back({{"stage", a.stage}, {"date", a.date}});
    json j = {{"fetched", c.fetched},
              {"top", top},
              {"around", around},
              {"achievements_fetched", c.achievements_fetched},
              {"achievements", achievements},
              {"weekly_top", weekly_top},
              {"weekly_around", weekly_around}};
    // A rank is written only when there is one, so a missing "rank" reads back as an unset my_rank
    // and not as rank 0.
    if (c.around.my_rank) j["rank"] = *c.around.my_rank;
    if (c.weekly_around.my_rank) j["weekly_rank"] = *c.weekly_around.my_rank;
    return j.dump(1) + "\n";
}

std::optional<Server_Copy> Parse_Copy(std::string_view text, std::string& problem) {
    problem.clear();
    host::Json_Failure failure;
    std::optional<json> parsed = host::Parse_Json(text, failure);
    if (!parsed || !parsed->is_object()) {
        problem = parsed ? "(file): must hold a JSON object" : failure.Dotted() + ": " + failure.problem;
        return std::nullopt;
    }
    const json& j = *parsed;
    Server_Copy c;
    Reader r{j, problem};
    r.Text("fetched", c.fetched, 64);
    r.Text("achievements_fetched", c.achievements_fetched, 64);
    int rank = 0;
    // Find is asked first so that my_rank stays unset when the member is missing. If Number
    // refuses the value, my_rank is still set here, but the copy is thrown away at the end.
    if (r.Find("rank")) {
        r.Number("rank", rank, 1, 2000000000);
        c.around.my_rank = rank;
    }
    if (r.Find("weekly_rank")) {
        r.Number("weekly_rank", rank, 1, 2000000000);
        c.weekly_around.my_rank = rank;
    }
    if (const json* top = r.Find("top")) Read_Entries(*top, c.top, problem, "top");
    if (const json* around = r.Find("around")) Read_Entries(*around, c.around.entries, problem, "around");
    if (const json* top = r.Find("weekly_top")) Read_Entries(*top, c.weekly_top, problem, "weekly_top");
    if (const json* around = r.Find("weekly_around"))
        Read_Entries(*around, c.weekly_around.entries, problem, "weekly_around");
    if (const json* list = r.Find("achievements")) {
        if (!list->is_array() || list->size() > 100) {
            problem = "achievements: must be a list";
        } else {
            for (const json& a : *list) {
                Server_Api::Achievement one;
                if (!a.is_object()) {
                    problem = "achievements: an entry must be an object";
                    break;
                }
                // A bad field does not leave the loop, but Reader reads nothing more after it and
                // the check at the end refuses the copy.
                Reader ra{a, problem, "achievements."};
                ra.Number("stage", one.stage, 1, 100000);
                ra.Text("date", one.date, 64);
                c.achievements.push_back(std::move(one));
            }
        }
    }
    if (!problem.empty()) return std::nullopt;
    return c;
}

// Returns a pointer into state.runs, or null for a run with no server name yet. Use it before the
// next Name_Run, which may move or erase the entries.
const std::string* Run_Name(const Server_State& state, const std::string& local) {
    for (const auto& [name, id] : state.runs)
        if (name == local) return &id;
    return nullptr;
}

// Changes just the name in the rows marked as the player's, so the last copy can show a new name
// without another answer from the server; ranks and dates stay as fetched.
void Name_Own_Rows(Server_Copy& copy, const std::string& name) {
    for (std::vector<Server_Api::Board_Entry>* rows :
         {&copy.top, &copy.around.entries, &copy.weekly_top, &copy.weekly_around.entries})
        for (Server_Api::Board_Entry& row : *rows)
            if (row.me) row.name = name;
}

// A run already listed gets its new id in place and does not move to the end, so it keeps its age.
// A new one goes last, and past Runs_Named the oldest, at the front, is forgotten: Run_Name then
// returns null for it.
void Name_Run(Server_State& state, const std::string& local, const std::string& server_id) {
    for (auto& [name, id] : state.runs)
        if (name == local) {
            id = server_id;
            return;
        }
    state.runs.emplace_back(local, server_id);
    if (state.runs.size() > Server_State::Runs_Named) state.runs.erase(state.runs.begin());
}

std::filesystem::path Server_Folder(const std::filesystem::path& data_dir, const std::string& server) {
    // FNV-1a of the address: a folder name of fixed shape, whatever the address holds.
    std::uint64_t h = 1469598103934665603ULL;
    // Taken as unsigned char so that a byte over 127 gives the same folder on every platform. Any
    // difference in the address, even a final "/", leads to another folder and so to another saved
    // account.
    for (unsigned char c : server) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    static const char* Hex = "0123456789abcdef";
    std::string name = "server-";
    // From the top four bits down to the lowest, zeros included: always 16 digits, so the name is
    // 23 characters long. Changing the hash or this order would leave existing folders unfound.
    for (int i = 60; i >= 0; i -= 4)
        name += Hex[(h >> i) & 15];
    return data_dir / name;
}

Server_Load<Server_State> Load_State(const std::filesystem::path& file) {
    return Load_File<Server_State>(file, Parse_State, "account");
}

Server_Load<Server_Copy> Load_Copy(const std::filesystem::path& file) {
    return Load_File<Server_Copy>(file, Parse_Copy, "copy of the boards");
}
