// The replay's text (see Replay_Format.h): written and read by mirror-image code, a line at a time.
// Numbers are decimal, hashes 16 hex digits, the start match hex bytes; the time for a piece is written
// with enough digits to read back the same float.
#include "persist/Replay_Format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Replay {

namespace {

// Parse relies on the space between the two words: it wants exactly three words on the first line,
// and gives the part before the space to Take as the keyword, with "replay" and the version as its
// two values.
constexpr std::string_view Magic = "shapefall replay";
// In the order of the enum Origin: a place in this array is cast to an Origin when reading and
// back when writing, so the two must change together.
constexpr std::array<const char*, 4> Origin_Names{"key", "touch", "timer", "command"};
constexpr const char* Hex_Digits = "0123456789abcdef";

// Splits at spaces only; a run of them counts as one, and a tab or carriage return stays inside
// its word. The words are views into the line, good only while the text behind it lives.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// True only when the whole word is a number that fits T: "12x" fails because the conversion stops
// before its end. A minus sign is taken for signed types alone, a plus sign or a leading space for
// none.
template <class T>
bool Number(std::string_view s, T& out, int base = 10) {
    // 20 characters hold the largest 64-bit value, 18446744073709551615.
    if (s.empty() || s.size() > 20) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && end == s.data() + s.size();
}

// Reads the header's lines in their order; each must begin with its keyword.
class Header_Reader {
public:
    // Keeps a reference, so the lines must outlive the reader.
    Header_Reader(const std::vector<std::string_view>& lines) : m_Lines(lines) {}

    // Gives back the whole line's words, the keyword at index 0 and the values from 1: "stage 17
    // fresh" is asked for with 2 and yields three words. The line count moves on before any check,
    // so an error, and Line() afterwards, name the line just taken.
    std::vector<std::string_view> Take(std::string_view keyword, std::size_t words) {
        ++m_Line;
        if (static_cast<std::size_t>(m_Line) > m_Lines.size())
            throw Format_Error(m_Line, "the file ends before the header does (\"" + std::string(keyword) +
                                           "\" is missing)");
        std::vector<std::string_view> w = Words(m_Lines[static_cast<std::size_t>(m_Line - 1)]);
        if (w.empty() || w[0] != keyword)
            throw Format_Error(m_Line, "\"" + std::string(keyword) + "\" was expected here");
        if (w.size() != words + 1)
            throw Format_Error(m_Line, "\"" + std::string(keyword) + "\" takes " + std::to_string(words) +
                                           (words == 1 ? " value" : " values"));
        return w;
    }
    int Line() const { return m_Line; }

private:
    const std::vector<std::string_view>& m_Lines;
    int m_Line = 0;
};

// The length is checked apart from the value, since Number would also take a shorter word; leading
// zeros must be written out.
std::uint64_t Hash_Word(std::string_view w, int line) {
    std::uint64_t v = 0;
    if (w.size() != 16 || !Number(w, v, 16))
        throw Format_Error(line, "not a hash of 16 hex digits: " + std::string(w));
    return v;
}

// Both bounds are allowed values. T comes from them, so a caller that needs 64 bits passes 64-bit
// bounds.
template <class T>
T Whole(std::string_view w, int line, const char* what, T lo, T hi) {
    T v{};
    if (!Number(w, v) || v < lo || v > hi)
        throw Format_Error(line, std::string("not ") + what + ": " + std::string(w));
    return v;
}

// Two digits make one byte: "5346" gives 0x53 and 0x46. With the odd length refused first, each
// pair is complete; an error names the pair's first digit, counted from 1, so the fourth byte is
// reported at digit 7.
std::string From_Hex(std::string_view hex, int line) {
    if (hex.size() % 2 != 0) throw Format_Error(line, "the start match has an odd number of hex digits");
    std::string out(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned byte = 0;
        if (!Number(hex.substr(2 * i, 2), byte, 16))
            throw Format_Error(line, "the start match is not hex at digit " + std::to_string(2 * i + 1));
        out[i] = static_cast<char>(byte);
    }
    return out;
}

// The line must hold at least one word, as w[0] is read unchecked; Parse refuses empty lines
// before calling.
Record Parse_Record(const std::vector<std::string_view>& w, int line) {
    // The count includes the record's letter, so the message gives one less. Each branch calls
    // this before it reads past w[0].
    const auto count = [&](std::size_t n, const char* what) {
        if (w.size() != n)
            throw Format_Error(line, std::string("a record of ") + what + " takes " + std::to_string(n - 1) +
                                         " values");
    };
    constexpr std::int64_t Max_Frame = std::int64_t{1} << 50;
    constexpr int Max_Steps = 1 << 30;
    Record r;
    if (w[0] == "i") {
        count(5, "input");
        r.kind = Record::Kind::Input;
        r.steps = Whole(w[2], line, "a number of steps", 0, Max_Steps);
        const std::optional<Act> act = Rules::Command_Named(w[3]);
        if (!act) throw Format_Error(line, "not an input: " + std::string(w[3]));
        r.act = *act;
        // The place of the name is the Origin's value: "touch" is found at 1 and becomes
        // Origin::Touch.
        std::size_t o = 0;
        while (o < Origin_Names.size() && w[4] != Origin_Names[o])
            ++o;
        if (o == Origin_Names.size())
            throw Format_Error(line, "not where an input comes from: " + std::string(w[4]));
        r.origin = static_cast<Origin>(o);
    } else if (w[0] == "l") {
        count(4, "the time for a piece");
        r.kind = Record::Kind::Limit;
        r.steps = Whole(w[2], line, "a number of steps", 0, Max_Steps);
        const std::string text(w[3]);
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // strtod also accepts "inf" and "nan", which the finite check refuses; the upper bound
        // keeps the value well within a float's range.
        if (end != text.c_str() + text.size() || !std::isfinite(v) || v < 0 || v > 1e6)
            throw Format_Error(line, "not a time for a piece: " + text);
        r.limit = static_cast<float>(v);
    } else if (w[0] == "t" || w[0] == "r" || w[0] == "k") {
        count(3, w[0] == "t" ? "a turn" : w[0] == "r" ? "a resume" : "a kept match");
        r.kind = w[0] == "t" ? Record::Kind::Turn : w[0] == "r" ? Record::Kind::Resume : Record::Kind::Kept;
        r.hash = Hash_Word(w[2], line);
    } else if (w[0] == "e") {
        count(4, "the end");
        r.kind = Record::Kind::End;
        if (w[2] != "win" && w[2] != "lose")
            throw Format_Error(line, "the end is \"win\" or \"lose\", not " + std::string(w[2]));
        r.win = w[2] == "win";
        r.hash = Hash_Word(w[3], line);
    } else {
        throw Format_Error(line, "not a record: " + std::string(w[0]));
    }
    // Read last, once for every kind: an unknown letter has thrown by now, and each known one has
    // made sure of at least three words.
    r.frame = Whole(w[1], line, "a frame", std::int64_t{0}, Max_Frame);
    return r;
}

} // namespace

// A value outside the enum throws std::out_of_range.
const char* Origin_Name(Origin origin) {
    return Origin_Names.at(static_cast<std::size_t>(origin));
}

// Fills from the right, lowest four bits first, always 16 digits as Hash_Word demands: 0x2b
// becomes 000000000000002b.
std::string Hex64(std::uint64_t value) {
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        s[static_cast<std::size_t>(i)] = Hex_Digits[value & 15];
    return s;
}

// Compares just the fields that the kind writes on its line; the others are ignored. The limits
// can be compared exactly because their text reads back to the same float.
bool Record::Same_Event(const Record& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
    case Kind::Input:
        return steps == o.steps && act == o.act && origin == o.origin;
    case Kind::Limit:
        return steps == o.steps && limit == o.limit;
    case Kind::Turn:
    case Kind::Resume:
    case Kind::Kept:
        return hash == o.hash;
    case Kind::End:
        return win == o.win && hash == o.hash;
    }
    return false;
}

// The order must stay that of the Take calls in Parse. The game's version must be a single word
// and the start match not empty, or Take would count the wrong number of values.
std::string Header_Text(const Header& h) {
    std::string s;
    s += std::string(Magic) + " " + std::to_string(Format_Version) + "\n";
    s += "game " + h.game_version + "\n";
    s += "tables " + Hex64(h.tables_hash) + "\n";
    s += "seed " + std::to_string(h.seed) + "\n";
    s += "stage " + std::to_string(h.stage) + (h.fresh ? " fresh\n" : " kept\n");
    s += "start ";
    // Unsigned, so that a byte of 0x80 or more doesn't become a negative index into the digits.
    for (unsigned char c : h.start) {
        s += Hex_Digits[c >> 4];
        s += Hex_Digits[c & 15];
    }
    s += "\n";
    return s;
}

std::string Record_Line(const Record& r) {
    const std::string frame = std::to_string(r.frame);
    switch (r.kind) {
    case Record::Kind::Input:
        return "i " + frame + " " + std::to_string(r.steps) + " " + std::string(Rules::Command_Name(r.act)) +
               " " + Origin_Name(r.origin) + "\n";
    case Record::Kind::Limit: {
        char value[32];
        // Nine significant digits tell any two floats apart: 0.1f is written as 0.100000001.
        std::snprintf(value, sizeof value, "%.9g", static_cast<double>(r.limit));
        return "l " + frame + " " + std::to_string(r.steps) + " " + value + "\n";
    }
    case Record::Kind::Turn:
        return "t " + frame + " " + Hex64(r.hash) + "\n";
    case Record::Kind::Resume:
        return "r " + frame + " " + Hex64(r.hash) + "\n";
    case Record::Kind::Kept:
        return "k " + frame + " " + Hex64(r.hash) + "\n";
    case Record::Kind::End:
        return "e " + frame + (r.win ? " win " : " lose ") + Hex64(r.hash) + "\n";
    }
    return "";
}

// For people to read, never parsed back; the frame is left out, and a limit of 20 shows as
// 20.000000 s.
std::string Describe(const Record& r) {
    switch (r.kind) {
    case Record::Kind::Input:
        return std::string(Rules::Command_Name(r.act)) + " by " + Origin_Name(r.origin) + " at step " +
               std::to_string(r.steps);
    case Record::Kind::Limit:
        return "the time for a piece set to " + std::to_string(r.limit) + " s";
    case Record::Kind::Turn:
        return "the piece handed over on match " + Hex64(r.hash);
    case Record::Kind::Resume:
        return "play resumed on match " + Hex64(r.hash);
    case Record::Kind::Kept:
        return "the match kept for a resume, " + Hex64(r.hash);
    case Record::Kind::End:
        return std::string(r.win ? "a win" : "a loss") + " on match " + Hex64(r.hash);
    }
    return "";
}

// Cuts the text into lines, checks the first, takes the header in its fixed order, then reads one
// record from each line left. The first wrong line throws, so no partial File is returned.
File Parse(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break; // a last line cut short is left out
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (lines.empty() || Words(lines[0]).size() != 3 || lines[0].substr(0, Magic.size()) != Magic)
        throw Format_Error(1, "not a shapefall replay");
    const std::vector<std::string_view> first = Words(lines[0]);
    int version = 0;
    // Checked before the other header lines, so a replay of another format is reported as that and
    // not as a misplaced keyword.
    if (!Number(first[2], version) || version != Format_Version)
        throw Format_Error(1, "a replay of format " + std::string(first[2]) + "; this game reads format " +
                                  std::to_string(Format_Version));
    File f;
    Header_Reader read(lines);
    read.Take(Magic.substr(0, Magic.find(' ')), 2); // the first line again, already checked
    f.header.game_version = std::string(read.Take("game", 1)[1]);
    const std::string_view tables = read.Take("tables", 1)[1];
    f.header.tables_hash = Hash_Word(tables, read.Line());
    const std::string_view seed = read.Take("seed", 1)[1];
    // The bounds span the whole type, so only a word that is no unsigned 64-bit number is refused.
    f.header.seed = Whole(seed, read.Line(), "a seed", std::uint64_t{0}, ~std::uint64_t{0});
    const std::vector<std::string_view> stage = read.Take("stage", 2);
    f.header.stage = Whole(stage[1], read.Line(), "a stage", 0, 1 << 20);
    if (stage[2] != "fresh" && stage[2] != "kept")
        throw Format_Error(read.Line(),
                           "the stage's monsters are \"fresh\" or \"kept\", not " + std::string(stage[2]));
    f.header.fresh = stage[2] == "fresh";
    const std::string_view start = read.Take("start", 1)[1];
    f.header.start = From_Hex(start, read.Line());
    f.header_lines = read.Line();
    for (std::size_t k = static_cast<std::size_t>(read.Line()); k < lines.size(); ++k) {
        const std::vector<std::string_view> w = Words(lines[k]);
        // Skipping it instead would break the rule that records[k] stands on line header_lines + 1
        // + k.
        if (w.empty()) throw Format_Error(static_cast<int>(k + 1), "an empty line");
        f.records.push_back(Parse_Record(w, static_cast<int>(k + 1)));
    }
    return f;
}

} // namespace Replay
