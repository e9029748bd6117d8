#include "app/Command_Line.h"

#include <charconv>

namespace {
bool Parse_U64(const std::string& text, std::uint64_t& out) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}
} // namespace

Command_Line Command_Line::Parse(const std::vector<std::string>& args, std::string& error) {
    Command_Line cl;
    error.clear();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else if (a == "--data-dir") {
            const std::string* v = value("--data-dir");
            if (!v) return cl;
            if (v->empty()) {
                error = "--data-dir needs a directory";
                return cl;
            }
            cl.data_dir = *v;
        } else if (a == "--seed") {
            const std::string* v = value("--seed");
            if (!v) return cl;
            std::uint64_t s = 0;
            if (!Parse_U64(*v, s)) {
                error = "--seed needs a whole number, not '" + *v + "'";
                return cl;
            }
            cl.seed = s;
        } else {
            error = "unknown argument '" + a + "'";
            return cl;
        }
    }
    return cl;
}

std::string Command_Line::Usage() {
    return "usage: shapefall [options]\n"
           "\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "  --data-dir DIR     keep the save file and other data in DIR\n"
           "                     (default $SHAPEFALL_DATA_DIR, else $XDG_DATA_HOME/shapefall,\n"
           "                     else ~/.local/share/shapefall)\n"
           "  --seed N           seed of the random generator (replays the same game)\n";
}
