#pragma once
// The games server's API as the game speaks it (docs/server-api.md): the requests it makes and what it
// reads from the answers, as plain values. No sending here (services/Server_Games_Service.h does that),
// so that every answer can be read in a test from its text.
//
// An answer is read leniently (fields the game does not know are passed over: the API may grow) but
// every field it does read is checked for its kind and bounds; an answer that is not what it should be
// is refused with a sentence, as a file would be.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Http.h"

namespace Server_Api {

// The seeds the game makes itself stay below 2^53, so that any reader of the server's JSON (a page's
// JavaScript) reads them exactly.
inline constexpr std::uint64_t Max_Seed = (std::uint64_t(1) << 53) - 1;
// The server refuses a stage's replay beyond this.
inline constexpr std::size_t Max_Replay_Bytes = 256u << 10;
inline constexpr std::size_t Max_Name_Chars = 20;

struct Account {
    std::string player;
    std::string token;
};

struct Run {
    std::string id;
    std::uint64_t seed = 0;
    bool operator==(const Run&) const = default;
};

struct Stage_Answer {
    int stage = 0;           // the stage the server took, from 1
    std::optional<int> rank; // the player's rank on the board after it
    bool win = true;
};

struct Board_Entry {
    int rank = 0;
    std::string name;
    int stage = 0; // the best stage reached, from 1
    std::string date;
    std::string replay; // the id of the replay of its last stage ("" when the server gives none)
    bool me = false;    // the player's own entry
    bool operator==(const Board_Entry&) const = default;
};

struct Board {
    std::vector<Board_Entry> entries;
    std::optional<int> my_rank; // around/me: the player's rank (nothing before a ranked stage)
    bool operator==(const Board&) const = default;
};

struct Achievement {
    int stage = 0; // the milestone, 10 to 200
    std::string date;
    bool operator==(const Achievement&) const = default;
};

struct Info {
    std::string service;
    std::string game;   // the game's version the server plays back with
    std::string tables; // the hash of its tables, 16 hex digits
};

// The requests, against the server's base address (scheme://host:port[/path], no "/" at the end).
host::Http_Request Post_Player(const std::string& base, const std::string& key, const std::string& name);
// A run from stage `stage` (from 1); the server picks the seed when none is given.
host::Http_Request Post_Run(const std::string& base, const std::string& token, const std::string& key,
                            std::optional<std::uint64_t> seed, int stage);
host::Http_Request Post_Stage(const std::string& base, const std::string& token, const std::string& key,
                              const std::string& run, const std::string& replay);
struct Event {
    std::string token;
    std::string time;
    int stage = 0;
    bool operator==(const Event&) const = default;
};
host::Http_Request Post_Events(const std::string& base, const std::string& token, const std::string& key,
                               const std::vector<Event>& events);
host::Http_Request Patch_Name(const std::string& base, const std::string& token, const std::string& key,
                              const std::string& name);
// The account and everything of it (a repeat, the first answer lost, is 401: the token is gone).
host::Http_Request Delete_Player(const std::string& base, const std::string& token);
// The board of reached stages, or the week's (`weekly`: the stages accepted since Monday 00:00 UTC).
host::Http_Request Get_Top(const std::string& base, const std::string& token, int limit, bool weekly = false);
host::Http_Request Get_Around(const std::string& base, const std::string& token, int limit,
                              bool weekly = false);
host::Http_Request Get_Achievements(const std::string& base, const std::string& token);
host::Http_Request Get_Info(const std::string& base);

// The answers; nothing, with the reason in `problem`, when the text is not such an answer.
std::optional<Account> Read_Account(std::string_view body, std::string& problem);
std::optional<Run> Read_Run(std::string_view body, std::string& problem);
std::optional<Stage_Answer> Read_Stage_Answer(std::string_view body, std::string& problem);
std::optional<Board> Read_Board(std::string_view body, std::string& problem);
std::optional<std::vector<Achievement>> Read_Achievements(std::string_view body, std::string& problem);
std::optional<Info> Read_Info(std::string_view body, std::string& problem);

// What a refusal says: the server's own sentence ({"error": "..."}), else the status.
std::string Refusal(const host::Http_Response& response);

// A name the server takes: 1 to 20 printable ASCII characters once trimmed (the trimmed name, or nothing).
std::optional<std::string> Clean_Name(std::string_view name);

} // namespace Server_Api
