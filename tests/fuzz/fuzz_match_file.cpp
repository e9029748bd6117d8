// The match in progress (Match.dat next to the record), with the round trip: bytes are refused with a
// Match_Bytes_Error or give a match that writes back and reads again unchanged. The input is read twice:
// as it is, and with its length field and checksum made to agree, so that the fuzzer reaches the fields
// behind the checksum.
//
// And the check that counts for a player: every match the reader accepts is one the game can play on.
// The input is read a third time with the shipped tables' hash in its header, and each match accepted
// so is resumed in the headless game, as Continue resumes it, and played for a whole turn: the piece
// dropped where it stands, the turn, the monsters' turn, until the piece is the player's again or the
// stage has ended (a match kept at a loss first takes its continue). An exception out of a frame, a
// sanitizer's report, or a turn that does not end within Turn_Seconds of game time is a fault.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "Fuzz_Support.h"
#include "app/Game_App.h"
#include "base/Log.h"
#include "game/GM_ControlCenter.h"
#include "persist/Match_Bytes.h"
#include "platform/Engine.h"
#include "platform/backend/headless/Headless_Backend.h"

namespace {

constexpr Match_Expect Expect{0x6675'7a7a'6d61'7463ULL, 201}; // the corpus's tables
constexpr std::size_t Header = 24, Sum = 8;
// The longest a turn may take: a chain that clears the board many times over, then three monsters'
// skills, each with its own resolution, take well under a minute.
constexpr double Turn_Seconds = 120;

std::uint64_t Fnv(std::string_view b) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : b) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

void Read(const std::string& bytes) {
    Match m;
    if (!fuzz::Accepts<Match_Bytes_Error>([&] { m = Match_From_Bytes(bytes, Expect); })) return;
    Match again;
    if (!fuzz::Accepts<Match_Bytes_Error>(
            [&] { again = Match_From_Bytes(Match_To_Bytes(m, Expect.tables_hash), Expect); }))
        fuzz::Fault("a match read was written back as bytes that are refused");
    if (!(again == m)) fuzz::Fault("the match written back read differently");
}

// The header's tables hash, length and checksum made those of a file of these tables.
void Make_Agree(std::string& bytes, std::uint64_t tables) {
    const std::size_t length = bytes.size() - Header - Sum;
    for (int k = 0; k < 8; ++k)
        bytes[12 + static_cast<std::size_t>(k)] = static_cast<char>(tables >> (8 * k));
    for (int k = 0; k < 4; ++k)
        bytes[20 + static_cast<std::size_t>(k)] = static_cast<char>(length >> (8 * k));
    const std::uint64_t sum = Fnv(std::string_view(bytes).substr(0, Header + length));
    for (int k = 0; k < 8; ++k)
        bytes[Header + length + static_cast<std::size_t>(k)] = static_cast<char>(sum >> (8 * k));
}

// The headless game, made once: no services, no sound, nothing kept on disk.
struct Game {
    host::Engine engine{host::Engine_Config{}};
    host::Headless_Backend backend{engine};
    std::unique_ptr<Game_App> app;
    long accepted = 0, played = 0;

    Game() {
        Game_Options options;
        options.data_dir = std::filesystem::temp_directory_path() / "shapefall-fuzz-match-file";
        options.services = false;
        options.sounds = false;
        options.keep_match = false;
        options.writes_in_frames = true;
        app = std::make_unique<Game_App>(engine, options);
        GM_ControlCenter& gm = app->Controller();
        gm.Release_Version_Game = false; // nothing saved
        backend.Run_Frames(1);           // the game starts: its record is read
        gm.m_PlayerProperty.Tutorial_Idx = "Tutorial_Idx_01";
    }
    ~Game() {
        std::fprintf(stderr,
                     "fuzz match_file: %ld matches accepted with the game's tables, %ld played a whole "
                     "turn\n",
                     accepted, played);
    }
    Match_Expect Expect_Here() {
        const GM_DataLoad& data = app->Data();
        return {Tables_Hash(data), static_cast<int>(data.Stage_PropertyList.size())};
    }
};

Game& The_Game() {
    static Game game;
    return game;
}

using State = GM_ControlCenter::GameState;

void Run_Until(Game& g, const char* what, const std::function<bool()>& done) {
    try {
        if (!g.backend.Run_Until(done, Turn_Seconds))
            fuzz::Fault(std::string("the game never came to ") + what);
    } catch (const std::exception& e) {
        fuzz::Fault(std::string("a frame threw: ") + e.what());
    }
}

// Resumes `m` and plays one whole turn of it.
void Play_A_Turn(Game& g, const Match& m) {
    GM_ControlCenter& gm = g.app->Controller();
    const host::Log::Capture quiet;
    auto ended = [&gm] {
        return gm.m_Match.State == State::Game_Result_Lose || gm.m_Match.State == State::Game_Result_Win;
    };
    auto in_hand = [&gm] { return gm.m_Match.State == State::Game_Playing_BlockSelect; };
    gm.m_Resume_Match = m;
    gm.Game_Start_Continue(); // Continue with a match to resume: Match_Resume
    if (gm.m_Match.State == State::Game_Result_Lose) gm.Select_RewardAD("Retry_Continue");
    Run_Until(g, "the piece in hand", in_hand);
    gm.Block_Move(GM_ControlCenter::Piece_Command::Down);
    Run_Until(g, "the end of the turn", [&] { return in_hand() || ended(); });
    ++g.played;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(fuzz::Text(data, size));
    Read(bytes);
    if (bytes.size() < Header + Sum || bytes.size() > Max_Match_Bytes) return 0;
    Make_Agree(bytes, Expect.tables_hash);
    Read(bytes);

    Game& g = The_Game();
    const Match_Expect here = g.Expect_Here();
    Make_Agree(bytes, here.tables_hash);
    Match m;
    if (!fuzz::Accepts<Match_Bytes_Error>([&] { m = Match_From_Bytes(bytes, here); })) return 0;
    ++g.accepted;
    Play_A_Turn(g, m);
    return 0;
}
