/*
 * Turns the program's argument list into a filled Command_Line, or into one message saying what is
 * wrong with it. Parse walks the arguments once from left to right; an option that takes a value
 * also consumes the argument after it, and numbers go through one strict reader. The first bad
 * argument ends the walk. Rules that tie two options together are checked after it, so the order
 * of those options does not matter. A caller has to look at the error text before using the
 * result, because a failed parse still returns the options read so far.
 */
#include "app/Command_Line.h"

#include <charconv>

#include "platform/net/Http.h"
#include "services/Server_Api.h"

namespace {
// Accepts text only when the whole of it is a decimal number that fits 64 bits. For an unsigned
// type from_chars takes no leading space, plus or minus, so "-5" fails, and a number too large for
// 64 bits comes back with an error code.
bool Parse_U64(const std::string& text, std::uint64_t& out) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Both tests are needed: for "12ab" from_chars succeeds with 12 and leaves p at the "a", and
    // only the comparison with the end turns that down.
    return ec == std::errc() && p == text.data() + text.size();
}
} // namespace

// error is emptied first, so an empty string after the call means that every argument was
// accepted. When an option with a value is repeated, the last one wins.
Command_Line Command_Line::Parse(const std::vector<std::string>& args, std::string& error) {
    Command_Line cl;
    error.clear();
    // frames is 1 by default, so its value cannot tell whether --frames was given; the check after
    // the loop needs this flag.
    bool frames_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i onto the option's value, so that the loop does not read the value as an option.
        // The next argument is taken as it stands, even when it begins with dashes. After the last
        // argument there is nothing to take: error is set, and the null result makes the branch
        // return.
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        // Help and version only set a flag and the walk goes on, so an unknown argument after
        // --help still sets error.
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
        } else if (a == "--no-analytics") {
            cl.no_analytics = true;
        } else if (a == "--test-stage") {
            const std::string* v = value("--test-stage");
            if (!v) return cl;
            std::uint64_t n = 0;
            // The tests run left to right, so n is compared only once it has been read. The upper
            // bound also keeps the cast to int in range.
            if (!Parse_U64(*v, n) || n < 1 || n > 100000) {
                error = "--test-stage needs a stage number from 1, not '" + *v + "'";
                return cl;
            }
            cl.test_stage = static_cast<int>(n);
        } else if (a == "--gallery") {
            cl.gallery = true;
        } else if (a == "--screenshot") {
            const std::string* v = value("--screenshot");
            if (!v) return cl;
            if (v->empty()) {
                error = "--screenshot needs a file name";
                return cl;
            }
            cl.screenshot = *v;
        } else if (a == "--frames") {
            const std::string* v = value("--frames");
            if (!v) return cl;
            std::uint64_t n = 0;
            if (!Parse_U64(*v, n) || n < 1 || n > 1000000) {
                error = "--frames needs a whole number from 1 to 1000000, not '" + *v + "'";
                return cl;
            }
            cl.frames = static_cast<int>(n);
            frames_given = true;
        } else if (a == "--exit-after-first-frame") {
            // Shares its field with --exit-after-frames; when both are given, the later one
            // decides.
            cl.exit_after_frames = 1;
        } else if (a == "--exit-after-frames") {
            const std::string* v = value("--exit-after-frames");
            if (!v) return cl;
            std::uint64_t n = 0;
            if (!Parse_U64(*v, n) || n < 1 || n > 100000000) {
                error = "--exit-after-frames needs a whole number from 1, not '" + *v + "'";
                return cl;
            }
            cl.exit_after_frames = static_cast<int>(n);
        } else if (a == "--start-game") {
            cl.start_game = true;
        } else if (a == "--continue-game") {
            cl.continue_game = true;
        } else if (a == "--pause-game") {
            cl.pause_game = true;
        } else if (a == "--window") {
            const std::string* v = value("--window");
            if (!v) return cl;
            const std::size_t x = v->find('x');
            std::uint64_t w = 0, h = 0;
            // The search for the "x" must be tested first: for "720", npos + 1 wraps to 0, both
            // substr calls would return "720", and the size would pass as 720x720. For "720x1280"
            // x is 3 and the halves are "720" and "1280". "720x" leaves an empty second half,
            // which Parse_U64 refuses.
            if (x == std::string::npos || !Parse_U64(v->substr(0, x), w) || !Parse_U64(v->substr(x + 1), h) ||
                w < 90 || h < 160 || w > 8192 || h > 8192) {
                error = "--window needs a size such as 720x1280 (90x160 to 8192x8192), not '" + *v + "'";
                return cl;
            }
            cl.window_width = static_cast<int>(w);
            cl.window_height = static_cast<int>(h);
        } else if (a == "--server") {
            const std::string* v = value("--server");
            if (!v) return cl;
            std::string problem;
            // The address is parsed here only to check it; what is stored is the text as it was
            // typed.
            if (!host::Parse_Url(*v, &problem)) {
                error = "--server needs the games server's address: '" + *v + "' " + problem;
                return cl;
            }
            cl.server = *v;
        } else if (a == "--name") {
            const std::string* v = value("--name");
            if (!v) return cl;
            if (!Server_Api::Clean_Name(*v)) {
                error = "--name needs 1 to 20 printable characters, not '" + *v + "'";
                return cl;
            }
            cl.name = *v;
        } else if (a == "--open") {
            const std::string* v = value("--open");
            if (!v) return cl;
            if (*v != "ranking" && *v != "trophies") {
                error = "--open takes ranking or trophies, not '" + *v + "'";
                return cl;
            }
            cl.open = *v;
        } else {
            error = "unknown argument '" + a + "'";
            return cl;
        }
    }
    // Reaching this point means that error is still empty. If this rule and the next are both
    // broken, the message of the second replaces this one.
    if (frames_given && !cl.screenshot) error = "--frames goes with --screenshot";
    if (cl.pause_game && !cl.start_game && !cl.continue_game)
        error = "--pause-game goes with --start-game or --continue-game";
    return cl;
}

std::string Command_Line::Usage() {
    // The commands listed first, such as sim and save, are not options of Parse, which would
    // report the word "sim" as an unknown argument. The text is not derived from the parser, so a
    // new option has to be added in both places.
    return "usage: shapefall [options]\n"
           "       shapefall sim FILE.json [--trace] [--screenshot FILE.png]   play a scenario headless\n"
           "       shapefall save show|write|check FILE ...                    the save-file tool\n"
           "       shapefall bot --stages A-B --runs N --seed S --report DIR   balance report; --soak N\n"
           "       shapefall bot --server URL --name NAME --stages 1-B --seed S  one run against a server\n"
           "       shapefall icon SIZE FILE.png                                the game's icon as a PNG\n"
           "       shapefall replay FILE [--check HASH] [--window]              play a stage's replay back\n"
           "\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "  --data-dir DIR     keep the save file and other data in DIR\n"
           "                     (default $SHAPEFALL_DATA_DIR, else $XDG_DATA_HOME/shapefall,\n"
           "                     else ~/.local/share/shapefall); one game at a time: a second\n"
           "                     one on the same DIR says so and ends at once (exit status 3)\n"
           "  --seed N           seed of the random generator (replays the same game)\n"
           "  --no-analytics     record no analytics event (see README)\n"
           "  --server URL       play against the games server at URL (default: config/services.json)\n"
           "  --name NAME        your name on the games server's ranking\n"
           "  --open ranking|trophies   open the lobby's Ranking or Trophies after the first frame\n"
           "  --test-stage N     new games start at stage N and nothing is saved (for testing)\n"
           "  --gallery          show every cell, monster, text style and widget\n"
           "  --screenshot FILE  draw without a window and write the last frame to FILE (PNG)\n"
           "  --frames N         with --screenshot: draw N frames of 1/60 s first (default 1)\n"
           "  --start-game       start a new game at once, as the lobby's start control does\n"
           "  --continue-game    continue at once, as the lobby's Continue does (resumes the\n"
           "                     stage in progress)\n"
           "  --pause-game       with --start-game: pause on the option page once the piece is\n"
           "                     in hand, as P does\n"
           "  --window WxH       the window (or the screenshot) W x H pixels, such as 720x1280\n"
           "  --exit-after-frames N     end after the Nth frame shown in the window (timing)\n"
           "  --exit-after-first-frame  end after the first frame shown (start-up timing)\n"
           "\n"
           "keys: arrows steer (held: they repeat), left shift, up or space turns, 1 2 3 aim,\n"
           "P pauses, escape goes back; F11 full screen, F12 screenshot into the data\n"
           "directory, F3 frame times\n";
}
