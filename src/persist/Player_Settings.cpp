/*
 * Turns player settings into JSON text and back, and loads and stores that text as a file. Reading
 * starts from a default Player_Settings and replaces only what passes its checks, so one bad
 * member does not cost the others, and the complaints gather in a single string through Note.
 * Setting_Rows drives the plain settings in both directions, while flags, stars and the turn count
 * have code of their own. The star methods treat Stars as a list indexed by stage that grows when
 * a result needs it.
 */
#include "persist/Player_Settings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "persist/Setting_Table.h"

namespace {

using nlohmann::json;

// A settings file is a few hundred bytes; anything near this is not one.
constexpr std::size_t Max_Settings_Bytes = 64 * 1024;

void Note(std::string* problem, const std::string& what) {
    if (!problem) return;
    if (!problem->empty()) *problem += "; ";
    *problem += what;
}

// One setting's member of the file, when it is there and of its kind and range.
void Read_Setting(const json& j, const Setting_Row& row, Player_Settings& s, std::string* problem) {
    // A key that is absent keeps its default without a complaint; only a value that is present and
    // wrong is noted.
    auto it = j.find(row.Key);
    if (it == j.end()) return;
    const std::string key(row.Key);
    switch (row.Kind) {
    case Setting_Kind::Percent:
        // The kind is tested before the range, so 50.0 or "50" is refused although its value would
        // fit.
        if (it->is_number_integer() && *it >= 0 && *it <= 100)
            s.*row.Number = it->get<int>();
        else
            Note(problem, key + " is not a percentage from 0 to 100");
        return;
    case Setting_Kind::Choice:
        if (it->is_number_integer() &&
            std::find(row.Choices.begin(), row.Choices.end(), *it) != row.Choices.end())
            s.*row.Number = it->get<int>();
        else
            Note(problem, key + " is not one of " + std::string(row.Choices_Are));
        return;
    case Setting_Kind::Switch:
        if (it->is_boolean())
            s.*row.On = it->get<bool>();
        else
            Note(problem, key + " is not true or false");
        return;
    }
}

} // namespace

void Player_Settings::Set_Flag(std::string_view name, bool on) {
    if (on)
        Flags.emplace(name);
    else if (auto it = Flags.find(name); it != Flags.end())
        Flags.erase(it);
}

// A stage outside the list counts as 0 stars, so the list may end before the last stage.
int Player_Settings::Stars_Of(int stage) const {
    return stage >= 0 && stage < static_cast<int>(Stars.size()) ? Stars[static_cast<std::size_t>(stage)] : 0;
}

// True only when something was stored: an equal or lower result changes nothing, so a best result
// is never lost.
bool Player_Settings::Keep_Stars(int stage, int stars) {
    if (stage < 0 || static_cast<std::size_t>(stage) >= Max_Stages || stars < 1 || stars > 3 ||
        stars <= Stars_Of(stage))
        return false;
    // The gap is filled with zeros: with 2 entries, a result for stage 4 grows the list to 5 and
    // leaves stages 2 and 3 at 0. The Max_Stages test above bounds this growth.
    if (Stars.size() <= static_cast<std::size_t>(stage)) Stars.resize(static_cast<std::size_t>(stage) + 1, 0);
    Stars[static_cast<std::size_t>(stage)] = stars;
    return true;
}

int Player_Settings::Stars_Won() const {
    int won = 0;
    for (int s : Stars)
        won += s;
    return won;
}

namespace {

void Read_Stars(const json& j, Player_Settings& s, std::string* problem) {
    auto it = j.find("stars");
    if (it == j.end()) return;
    if (!it->is_array()) return Note(problem, "stars is not a list");
    for (const json& e : *it) {
        if (s.Stars.size() == Player_Settings::Max_Stages) return Note(problem, "stars has too many stages");
        const bool ok = e.is_number_integer() && e >= 0 && e <= 3;
        // A bad entry is stored as 0 rather than skipped, since position is the stage: [3, 9, 2]
        // reads as 3, 0, 2.
        if (!ok) Note(problem, "a stage's stars are not 0 to 3");
        s.Stars.push_back(ok ? e.get<int>() : 0);
    }
}

void Read_Turns(const json& j, Player_Settings& s, std::string* problem) {
    auto it = j.find("turns_in_stage");
    if (it == j.end()) return;
    const json* match = it->is_object() && it->contains("match") ? &(*it)["match"] : nullptr;
    const json* turns = it->is_object() && it->contains("turns") ? &(*it)["turns"] : nullptr;
    std::uint64_t hash = 0;
    const std::string hex = match && match->is_string() ? match->get<std::string>() : "";
    const bool hash_ok = hex.size() == 16 && hex.find_first_not_of("0123456789abcdef") == std::string::npos;
    // The hash and the count are taken together or not at all, so a count is never tied to the
    // wrong match.
    if (!hash_ok || !turns || !turns->is_number_integer() || *turns < 0 ||
        *turns > Player_Settings::Max_Turns)
        return Note(problem, "turns_in_stage is not a match's hash and a number of turns");
    // Each digit shifts the earlier ones up by four bits: "1f" gives 1 * 16 + 15 = 31. Sixteen
    // digits fill the 64 bits exactly.
    for (char c : hex)
        hash = hash * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    s.Turns_Match = hash;
    s.Turns_In_Stage = turns->get<int>();
}

// Fills from the last digit backwards and keeps leading zeros, because Read_Turns accepts exactly
// 16 lowercase digits.
std::string Hex16(std::uint64_t v) {
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4)
        out[static_cast<std::size_t>(i)] = "0123456789abcdef"[v & 15];
    return out;
}

} // namespace

Player_Settings Settings_From_Json(std::string_view text, std::string* problem) {
    Player_Settings s;
    if (problem) problem->clear();
    // The false turns parse exceptions off; broken text comes back as a discarded value, tested
    // next.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Note(problem, "not a JSON object");
        return s;
    }
    for (const Setting_Row& row : Setting_Rows)
        Read_Setting(j, row, s, problem);
    if (auto it = j.find("flags"); it != j.end()) {
        if (!it->is_array()) {
            Note(problem, "flags is not a list");
        } else {
            for (const json& f : *it)
                if (f.is_string())
                    s.Flags.insert(f.get<std::string>());
                else
                    Note(problem, "a flag is not a name");
        }
    }
    Read_Stars(j, s, problem);
    Read_Turns(j, s, problem);
    return s;
}

std::string Settings_To_Json(const Player_Settings& s) {
    json j = {{"flags", json(s.Flags)}};
    for (const Setting_Row& row : Setting_Rows)
        if (row.Kind == Setting_Kind::Switch)
            j[std::string(row.Key)] = s.*row.On;
        else
            j[std::string(row.Key)] = s.*row.Number;
    if (!s.Stars.empty()) j["stars"] = s.Stars;
    // One nonzero value is enough to write both, as the reader refuses half a pair.
    if (s.Turns_Match != 0 || s.Turns_In_Stage != 0)
        j["turns_in_stage"] = {{"match", Hex16(s.Turns_Match)}, {"turns", s.Turns_In_Stage}};
    return j.dump(2) + "\n";
}

Player_Settings Read_Settings_File(const std::filesystem::path& path, std::string* unreadable) {
    host::Remove_Stale_Temporaries(path); // what writes cut short left behind
    const host::File_Read read = host::Read_Regular_File(path, Max_Settings_Bytes);
    // Only a failed read sets this, so a caller can tell it from a missing file, which also yields
    // defaults.
    if (read.status == host::Read_Status::Cannot_Read && unreadable) *unreadable = read.error;
    if (read.status != host::Read_Status::Ok) {
        if (read.status != host::Read_Status::Missing)
            host::Log::Warning("the settings cannot be read (" + read.error +
                               "); the game uses its defaults");
        return {};
    }
    std::string problem;
    Player_Settings s = Settings_From_Json(read.bytes, &problem);
    if (!problem.empty())
        host::Log::Warning(path.string() + ": " + problem + "; the defaults stand for what is wrong");
    return s;
}

// The text is built from the settings alone, so unknown members of an older file are not carried
// over.
host::File_Result Write_Settings_File(const std::filesystem::path& path, const Player_Settings& settings) {
    return host::Write_File_Atomic(path, Settings_To_Json(settings));
}
