/*
 * Turns the words after a save command into one read or one write of a player record file, and
 * reports the outcome as an exit status. The entry point picks the command; showing and checking
 * share one read path, while writing builds a whole record in memory before it touches the file.
 * Parsing, printing and the help text all walk the same member table, so a member's type there
 * decides how its value is read. Results go to the output stream and problems to the error stream.
 */
#include "app/Save_Tool.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <type_traits>

#include "persist/Nrbf.h"
#include "persist/Save_File.h"

namespace {

constexpr int Exit_Ok = 0;
constexpr int Exit_Bad_File = 1;
constexpr int Exit_Usage = 2;

std::string Usage() {
    std::string members;
    for (const Player_Member& m : Player_Property_Members)
        members += (members.empty() ? "" : ", ") + std::string(m.name);
    return "usage: shapefall save show FILE\n"
           "       shapefall save write FILE [MEMBER=VALUE ...]\n"
           "       shapefall save check FILE\n"
           "members: " +
           members +
           "\n"
           "(integers are decimal, switches true or false, texts UTF-8)\n";
}

// A decimal 32-bit integer with an optional sign, nothing around it.
bool Parse_Int32(const std::string& text, int& out) {
    std::string_view digits = text;
    const bool plus = !digits.empty() && digits[0] == '+';
    // "+5" is parsed as "5"; "+-5" must be refused here, since from_chars would accept the "-5"
    // left after the plus.
    if (plus) digits.remove_prefix(1); // from_chars takes a minus sign only
    if (digits.empty() || (plus && digits[0] == '-')) return false;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    // Both tests are needed: "2147483648" fails on range, while "12x" parses as 12 but stops
    // before the end.
    return ec == std::errc() && p == digits.data() + digits.size();
}

bool Parse_Bool(const std::string& text, bool& out) {
    if (text == "true" || text == "1") return out = true, true;
    // The comma keeps the parsed value apart from the success flag: "false" stores false and still
    // returns true.
    if (text == "false" || text == "0") return out = false, true;
    return false;
}

// Sets one member from "Name=value"; an error message when the member or the value is wrong.
std::optional<std::string> Assign(Player_Property& record, const std::string& assignment,
                                  std::set<std::string>& seen) {
    // Splits at the first equals sign, so a text value may itself contain more of them.
    std::size_t eq = assignment.find('=');
    if (eq == std::string::npos) return "'" + assignment + "' is not MEMBER=VALUE";
    const std::string name = assignment.substr(0, eq);
    const std::string value = assignment.substr(eq + 1);
    for (const Player_Member& m : Player_Property_Members) {
        if (m.name != name) continue;
        if (!seen.insert(name).second) return name + " is given twice";
        // The visit yields a pointer to member, and the type it points to selects the parser at
        // compile time; anything neither text nor int is read as a switch.
        return std::visit(
            [&](auto field) -> std::optional<std::string> {
                using T = std::remove_cvref_t<decltype(record.*field)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    if (nrbf::First_Invalid_Utf8(value)) return name + " is not valid UTF-8";
                    record.*field = value;
                } else if constexpr (std::is_same_v<T, int>) {
                    if (!Parse_Int32(value, record.*field))
                        return name + " needs a 32-bit integer, not '" + value + "'";
                } else {
                    if (!Parse_Bool(value, record.*field))
                        return name + " needs true or false, not '" + value + "'";
                }
                return std::nullopt;
            },
            m.field);
    }
    return "'" + name + "' is not a member of the player record";
}

// The ordered JSON object keeps insertion order, so members print in table order rather than
// alphabetically.
nlohmann::ordered_json To_Json(const Player_Property& record) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const Player_Member& m : Player_Property_Members)
        std::visit([&](auto field) { j[std::string(m.name)] = record.*field; }, m.field);
    return j;
}

// With print false this is the check command: the file is read in full just the same, and success
// shows only in the exit status.
int Show(const std::string& file, std::ostream& out, std::ostream& err, bool print) {
    try {
        std::optional<Player_Property> record = Read_Player_File(file);
        if (!record) {
            err << "shapefall save: " << file << ": no such file\n";
            return Exit_Bad_File;
        }
        if (print) out << To_Json(*record).dump(2) << "\n";
        return Exit_Ok;
    } catch (const Save_File_Error& e) {
        err << "shapefall save: " << e.what() << "\n";
        return Exit_Bad_File;
    }
}

// Starts from a default record, not from what the file holds, so members not named get their
// defaults. One bad assignment returns before the file is written.
int Write(const std::string& file, const std::vector<std::string>& assignments, std::ostream& err) {
    Player_Property record;
    std::set<std::string> seen;
    for (const std::string& a : assignments) {
        if (std::optional<std::string> problem = Assign(record, a, seen)) {
            err << "shapefall save write: " << *problem << "\n\n" << Usage();
            return Exit_Usage;
        }
    }
    host::File_Result written = Write_Player_File(file, record);
    if (!written.ok) {
        err << "shapefall save write: " << written.error << "\n";
        return Exit_Bad_File;
    }
    return Exit_Ok;
}

} // namespace

int Run_Save_Tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string command = args.empty() ? "" : args[0];
    // The size test comes first because begin() + 2 needs two arguments; with exactly two, the
    // assignment list is empty and a default record is written.
    if (args.size() >= 2 && command == "write")
        return Write(args[1], std::vector<std::string>(args.begin() + 2, args.end()), err);
    if (args.size() == 2 && (command == "show" || command == "check"))
        return Show(args[1], out, err, command == "show");
    if (command == "help" || command == "--help") {
        out << Usage();
        return Exit_Ok;
    }
    err << "shapefall save: "
        << (command.empty() ? "a command is needed" : "cannot do '" + command + "' like that") << "\n\n"
        << Usage();
    return Exit_Usage;
}
