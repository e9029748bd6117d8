#pragma once
// What the games server's client keeps between runs, in the server's own folder of the data directory
// (server-<hash of its address>/, so that two servers never mix): the account, the runs, and the last
// copy of the boards.
//
// account.json holds the account (its token is a secret: the file is its owner's alone, written whole
// and crash-safe, never logged), whether the player signed out, the run being played (with the match its
// last stage left, so that play that goes on from the lobby after a restart goes on in the same run), a
// spare run the server opened ahead, and which of the game's runs the server knows by which name.
// boards.json holds the last boards and achievements the server sent, with when, for the screens to show
// while the server cannot be reached.
//
// A file that is not such a state (damaged from outside) is moved aside to .damaged and the client starts
// afresh (a new account is made); one that cannot be read at all is left alone and nothing is saved over
// it in this run.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/Server_Api.h"

struct Server_Run {
    std::string local;      // the game's own name of the run (the outbox's items name it)
    std::uint64_t seed = 0; // the seed it was started with
    int end_stage = -1;     // the stage index its last finished stage left the match at (-1: none yet)
    std::string end_match;  // that match as bytes, in hex ("" before a stage has ended)
    bool operator==(const Server_Run&) const = default;
};

struct Server_State {
    std::string server; // the address these belong to (for people: the folder's name is its hash)
    std::string player; // the account ("" before one is made)
    std::string token;
    std::string name;
    bool signed_out = false;
    std::optional<Server_Run> run;        // the run being played
    std::optional<Server_Api::Run> spare; // a run the server opened ahead, not played yet
    std::string spare_key;                // the key of the request for the next spare
    std::string account_key;              // the key of the request that makes the account
    // The game's name of a run and the server's ("" refused), the newest last; the last Runs_Named are
    // kept (an outbox that still holds a stage of an older run drops it).
    std::vector<std::pair<std::string, std::string>> runs;
    static constexpr std::size_t Runs_Named = 200;
    bool operator==(const Server_State&) const = default;
};

// The server's name of the game's run `local`, if known.
const std::string* Run_Name(const Server_State& state, const std::string& local);
void Name_Run(Server_State& state, const std::string& local, const std::string& server_id);

struct Server_Copy {
    std::string fetched; // when the server sent the boards (UTC text); "" when it never has
    std::vector<Server_Api::Board_Entry> top;
    Server_Api::Board around;
    std::vector<Server_Api::Board_Entry> weekly_top; // the week's board, fetched with the other
    Server_Api::Board weekly_around;
    std::string achievements_fetched;
    std::vector<Server_Api::Achievement> achievements;
    bool operator==(const Server_Copy&) const = default;
};

// The player's own rows on the copy's boards named `name`: the name the device knows shows there at
// once, before the server has it.
void Name_Own_Rows(Server_Copy& copy, const std::string& name);

std::string State_Text(const Server_State& state);
std::optional<Server_State> Parse_State(std::string_view text, std::string& problem);
std::string Copy_Text(const Server_Copy& copy);
std::optional<Server_Copy> Parse_Copy(std::string_view text, std::string& problem);

// The server's folder under the data directory.
std::filesystem::path Server_Folder(const std::filesystem::path& data_dir, const std::string& server);

// Start-up's reading of a file of the folder: the value, or the default (a first start, or a damaged file
// moved aside, with `notice` for the player); `unreadable` says why nothing may be saved over it.
template <class T>
struct Server_Load {
    T value{};
    std::optional<std::string> notice;
    std::optional<std::string> unreadable;
};
Server_Load<Server_State> Load_State(const std::filesystem::path& file);
Server_Load<Server_Copy> Load_Copy(const std::filesystem::path& file);

// Bytes as hex and back (nothing for text that is not hex).
std::string Hex_Of(const std::string& bytes);
std::optional<std::string> Bytes_Of_Hex(std::string_view hex);
