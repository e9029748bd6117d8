// Reading a scenario file: every field checked, by name, before anything runs.
#include "app/Scenario_File.h"

#include <algorithm>
#include <iterator>
#include <sstream>

namespace scenario {

using json = nlohmann::json;

// Turns the parsed JSON of a scenario into a Scenario, or throws a Bad_Scenario at the first
// problem. Read_Scenario walks the top-level keys and hands the values to helpers, which return
// the converted value; each helper is given the path of its field, so an error can name
// monsters[1].life and not just monsters. Rules that tie several fields together run after the
// walk, when all the keys have been read. State_Names is searched by text and the index found is
// cast to GameState, so its order must be that of the enum.
const char* const State_Names[5] = {"Game_Playing_BlockSelect", "Game_Playing_BlockCheck", "Game_Pause",
                                    "Game_Result_Lose", "Game_Result_Win"};

// Works byte by byte: a newline (0x0A) comes out as \x0A, its high half 0 and its low half 10
// picking the two digits. Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
std::string Shown(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        // Where char is signed, a byte from 0x80 up would be negative, pass the test below 0x20
        // and index before the start of digits.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7f) {
            const char* digits = "0123456789ABCDEF";
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

namespace {

// Both bounds are included. A number written with a fraction, even 3.0, is refused. The range is
// tested on the wide value before narrowing, so 4294967297 is an error and not a 1.
int Int_Field(const json& v, const std::string& field, int lo, int hi) {
    if (!v.is_number_integer()) throw Bad_Scenario(field, "must be a whole number");
    const auto n = v.get<long long>();
    if (n < lo || n > hi)
        throw Bad_Scenario(field, "must be from " + std::to_string(lo) + " to " + std::to_string(hi) +
                                      ", not " + std::to_string(n));
    return static_cast<int>(n);
}

// An empty list is refused, so a skill list always has an entry for select to point at. A bad
// entry is named by its index, as in skill[2].
std::vector<int> Int_List(const json& v, const std::string& field) {
    if (!v.is_array() || v.empty()) throw Bad_Scenario(field, "must be a list of whole numbers");
    std::vector<int> out;
    for (std::size_t i = 0; i < v.size(); ++i)
        out.push_back(Int_Field(v[i], field + "[" + std::to_string(i) + "]", -1000000, 1000000));
    return out;
}

std::vector<std::string> Grid_Field(const json& v, const std::string& field, int width, int height) {
    if (!v.is_array() || v.size() != static_cast<std::size_t>(height))
        throw Bad_Scenario(field, "must be a list of " + std::to_string(height) + " strings");
    std::vector<std::string> rows;
    for (int r = 0; r < height; ++r) {
        const std::string where = field + "[" + std::to_string(r) + "]";
        if (!v[static_cast<std::size_t>(r)].is_string()) throw Bad_Scenario(where, "must be a string");
        std::string row;
        for (char ch : v[static_cast<std::size_t>(r)].get<std::string>()) {
            // Spaces only separate cells, so ". C T S X . ." and ".CTSX.." are the same row of 7;
            // the width is checked on what remains.
            if (ch == ' ') continue;
            // The view ends before the terminating NUL of Cell_Chars, so a NUL inside the text is
            // an unknown cell too.
            if (std::string_view(Cell_Chars).find(ch) == std::string_view::npos)
                throw Bad_Scenario(where, std::string("unknown cell '") + ch + "' (one of . C T S X)");
            row += ch;
        }
        if (row.size() != static_cast<std::size_t>(width))
            throw Bad_Scenario(where, "must have " + std::to_string(width) + " cells, not " +
                                          std::to_string(row.size()));
        rows.push_back(row);
    }
    return rows;
}

// Fields left out keep the defaults of Monster, whose three skill lists hold one entry each. A
// monster with only type and life therefore passes the length check below, while one that gives
// two skills must give two powers and two turns.
Monster Monster_Field(const json& v, const std::string& field) {
    if (!v.is_object()) throw Bad_Scenario(field, "must be an object");
    Monster m;
    for (const auto& [key, value] : v.items()) {
        const std::string f = field + "." + key;
        if (key == "type")
            m.type = Int_Field(value, f, 1, 3);
        else if (key == "life")
            m.life = Int_Field(value, f, 0, 1000000);
        else if (key == "life_max")
            m.life_max = Int_Field(value, f, 0, 1000000);
        else if (key == "skill")
            m.skill = Int_List(value, f);
        else if (key == "skill_power")
            m.skill_power = Int_List(value, f);
        else if (key == "skill_turn")
            m.skill_turn = Int_List(value, f);
        else if (key == "select")
            m.select = Int_Field(value, f, 0, 1000);
        else if (key == "cooltime")
            m.cooltime = Int_Field(value, f, 0, 1000000);
        else
            throw Bad_Scenario(f, "unknown field");
    }
    if (!v.contains("type")) throw Bad_Scenario(field + ".type", "missing");
    if (!v.contains("life")) throw Bad_Scenario(field + ".life", "missing");
    if (!v.contains("life_max")) m.life_max = m.life;
    if (m.skill_power.size() != m.skill.size() || m.skill_turn.size() != m.skill.size())
        throw Bad_Scenario(field, "skill, skill_power and skill_turn must have the same length");
    // The cast is sound because select was read with a lower bound of 0. With two skills, 0 and 1
    // are accepted.
    if (static_cast<std::size_t>(m.select) >= m.skill.size())
        throw Bad_Scenario(field + ".select",
                           "must be below the number of skills (" + std::to_string(m.skill.size()) + ")");
    return m;
}

// Reads the text word by word, so extra spaces between words do no harm. The first word picks the
// kind, each branch takes its own arguments, and the check at the end refuses leftovers.
Command Command_Field(const json& v, const std::string& field) {
    if (!v.is_string()) throw Bad_Scenario(field, "must be a string");
    Command c;
    c.text = v.get<std::string>();
    std::istringstream in(c.text);
    std::string word, rest;
    in >> word;
    // Numbers are read as doubles even where a whole one is wanted: "Target 1.5" then fails the
    // floor test with the message about slots, where reading an int would take 1 and leave ".5"
    // behind.
    auto number = [&](double& out) {
        if (!(in >> out) || !std::isfinite(out))
            throw Bad_Scenario(field, "\"" + c.text + "\": a number is missing");
    };
    if (word == "Left" || word == "Right" || word == "Rotation" || word == "Down") {
        c.kind = Command::Move;
        c.word = word;
    } else if (word == "Target") {
        c.kind = Command::Target;
        double k = 0;
        number(k);
        // The range is tested before the cast, since casting a double that does not fit an int is
        // undefined.
        if (k != std::floor(k) || k < 0 || k > 2)
            throw Bad_Scenario(field, "\"" + c.text + "\": the slot is 0, 1 or 2");
        c.n = static_cast<int>(k);
    } else if (word == "Key") {
        c.kind = Command::Key;
        in >> c.word;
        static const char* const keys[] = {"Right", "Left", "Down", "LeftShift", "Up",    "Space",
                                           "P",     "1",    "2",    "3",         "Escape"};
        // "Key" alone leaves the word empty, which matches no entry and so gets this same message.
        if (std::find(std::begin(keys), std::end(keys), c.word) == std::end(keys))
            throw Bad_Scenario(field,
                               "\"" + c.text +
                                   "\": the key is Right, Left, Down, LeftShift, Up, Space, P, 1, 2, 3 "
                                   "or Escape");
    } else if (word == "Touch") {
        c.kind = Command::Touch;
        in >> c.word;
        if (c.word != "began" && c.word != "moved" && c.word != "stationary" && c.word != "ended")
            throw Bad_Scenario(field, "\"" + c.text + "\": the phase is began, moved, stationary or ended");
        number(c.x);
        number(c.y);
    } else if (word == "Frames") {
        c.kind = Command::Frames;
        double n = 0;
        number(n);
        if (n != std::floor(n) || n < 0 || n > 1e6)
            throw Bad_Scenario(field, "\"" + c.text + "\": frames from 0 to 1000000");
        c.n = static_cast<int>(n);
    } else if (word == "Wait") {
        c.kind = Command::Wait;
        number(c.x);
        // Fractions of a second are allowed, so the value stays a double in x.
        if (c.x < 0 || c.x > 1e5) throw Bad_Scenario(field, "\"" + c.text + "\": seconds from 0 to 100000");
    } else if (word == "Settle") {
        c.kind = Command::Settle;
    } else if (word == "Skill") {
        c.kind = Command::Skill;
        double k = 0, n = 0, p = 0;
        number(k);
        number(n);
        number(p);
        if (k != std::floor(k) || k < 0 || k > 2)
            throw Bad_Scenario(field, "\"" + c.text + "\": the slot is 0, 1 or 2");
        // Negative numbers pass here; the limit of a million either way keeps both casts below in
        // range.
        if (n != std::floor(n) || p != std::floor(p) || std::abs(n) > 1e6 || std::abs(p) > 1e6)
            throw Bad_Scenario(field, "\"" + c.text + "\": the skill and its power are whole numbers");
        c.n = static_cast<int>(k);
        c.skill = static_cast<int>(n);
        c.power = static_cast<int>(p);
    } else {
        throw Bad_Scenario(field, "\"" + c.text + "\": unknown command");
    }
    // Catches a surplus argument: "Left 2" is refused with unexpected "2".
    if (in >> rest) throw Bad_Scenario(field, "\"" + c.text + "\": unexpected \"" + rest + "\"");
    return c;
}

} // namespace

// `stages` is a count and the stage is numbered from 0, so a game of 201 stages accepts 0 to 200.
Scenario Read_Scenario(const json& j, int stages) {
    if (!j.is_object()) throw Bad_Scenario("scenario", "must be a JSON object");
    Scenario s;
    for (const auto& [key, v] : j.items()) {
        if (key == "seed") {
            // The JSON parser stores a whole number without a minus sign as unsigned, so this
            // refuses -1 and 1.0 yet keeps the full 64-bit range. A json value built in code from
            // a plain int is signed and would be refused.
            if (!v.is_number_unsigned()) throw Bad_Scenario(key, "must be a whole number from 0");
            s.seed = v.get<std::uint64_t>();
        } else if (key == "stage") {
            s.stage = Int_Field(v, key, 0, stages - 1);
        } else if (key == "board") {
            s.board = Grid_Field(v, key, Rules::Board::Width, Rules::Board::Height);
        } else if (key == "piece") {
            s.piece = Grid_Field(v, key, Rules::Piece::Width, Rules::Piece::Height);
        } else if (key == "preview") {
            s.preview = Grid_Field(v, key, Rules::Preview::Width, Rules::Preview::Height);
        } else if (key == "pivot") {
            // The pivot is the board column under the piece's column 0. At -2 only column 2 of the
            // piece is over the board (-2 + 2 = 0), at 6 only column 0.
            s.pivot = Int_Field(v, key, -2, 6);
        } else if (key == "target") {
            s.target = Int_Field(v, key, 0, 2);
        } else if (key == "monsters") {
            if (!v.is_array() || v.empty() || v.size() > 3)
                throw Bad_Scenario(key, "must be a list of 1 to 3 monsters");
            std::vector<Monster> list;
            for (std::size_t i = 0; i < v.size(); ++i)
                list.push_back(Monster_Field(v[i], key + "[" + std::to_string(i) + "]"));
            s.monsters = list;
        } else if (key == "state") {
            if (!v.is_string()) throw Bad_Scenario(key, "must be a string");
            for (int i = 0; i < 5; ++i)
                if (v.get<std::string>() == State_Names[i]) s.state = static_cast<GameState>(i);
            // The state is still empty when no name matched, which is how an unknown one is
            // noticed.
            if (!s.state) throw Bad_Scenario(key, "unknown state \"" + v.get<std::string>() + "\"");
        } else if (key == "screen") {
            if (!v.is_array() || v.size() != 2) throw Bad_Scenario(key, "must be [width, height]");
            s.screen = {Int_Field(v[0], key + "[0]", 1, 16384), Int_Field(v[1], key + "[1]", 1, 16384)};
        } else if (key == "signed_in") {
            if (!v.is_boolean()) throw Bad_Scenario(key, "must be true or false");
            s.signed_in = v.get<bool>();
        } else if (key == "commands") {
            if (!v.is_array()) throw Bad_Scenario(key, "must be a list of strings");
            for (std::size_t i = 0; i < v.size(); ++i)
                s.commands.push_back(Command_Field(v[i], key + "[" + std::to_string(i) + "]"));
        } else {
            throw Bad_Scenario(key, "unknown field");
        }
    }
    // Scenario has defaults for seed and stage, but the file must give both.
    if (!j.contains("seed")) throw Bad_Scenario("seed", "missing");
    if (!j.contains("stage")) throw Bad_Scenario("stage", "missing");
    if (s.pivot) {
        // The piece's filled columns must stand over the board.
        const std::vector<std::string> piece = s.piece.value_or(std::vector<std::string>{});
        // Runs only when the file gives a piece too. With pivot -1 a piece whose column 0 is all
        // '.' passes, as its other columns stand at 0 and 1; a filled cell in column 0 would stand
        // at -1 and is refused.
        for (int c = 0; c < 3 && !piece.empty(); ++c)
            for (int r = 0; r < 3; ++r)
                if (piece[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != '.' &&
                    (*s.pivot + c < 0 || *s.pivot + c > 6))
                    throw Bad_Scenario("pivot", "puts column " + std::to_string(c) +
                                                    " of the piece outside the board");
    }
    if (s.target) {
        // Without a monster list in the file, any of the three slots may be named, and life is not
        // checked because it is not known here.
        const std::size_t count = s.monsters ? s.monsters->size() : 3;
        if (static_cast<std::size_t>(*s.target) >= count)
            throw Bad_Scenario("target", "names no monster slot in use");
        // A monster may be given with life 0, but it cannot be the target.
        if (s.monsters && (*s.monsters)[static_cast<std::size_t>(*s.target)].life <= 0)
            throw Bad_Scenario("target", "names a monster without life");
    }
    return s;
}

} // namespace scenario
