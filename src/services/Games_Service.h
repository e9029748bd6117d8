#pragma once
// What the game asks of a games service (sign-in, leaderboard, achievements) and of an analytics service
// (events by token). A real platform service plugs in behind these; the game ships local ones
// (Local_Services.h) that keep everything on the device.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class Games_Service {
public:
    using Answer = std::function<void(bool success)>;
    virtual ~Games_Service() = default;

    // Configure with a default client configuration and initialise with it.
    virtual void Initialize() = 0;
    virtual void Enable_Debug_Log(bool on) = 0;
    // Make this service the platform's active social service.
    virtual void Activate() = 0;
    // Sign the local player in; the answer arrives later, on the main thread.
    virtual void Authenticate(Answer answer) = 0;
    virtual void Report_Score(std::int64_t score, const std::string& leaderboard_id, Answer answer) = 0;
    virtual void Report_Progress(const std::string& achievement_id, double percent, Answer answer) = 0;
    virtual void Show_Leaderboard_UI() = 0;
    virtual void Show_Achievements_UI() = 0;
    virtual void Sign_Out() = 0;
    // The player signed out and has not signed in since (kept across runs): start-up then does not
    // sign in by itself, and the lobby offers the sign-in.
    virtual bool Signed_Out_By_Player() const { return false; }
    // Something the player must hear of once (its kept state could not be read); nothing by default.
    virtual std::optional<std::string> Take_Notice() { return std::nullopt; }

    // Runs, for a service that ranks play it has checked itself (the games server); the local service
    // keeps none, and the game then plays exactly as without them.
    //
    // A new run begins at stage index `stage` (0: a new game, or back to the first stage; else the
    // lobby's Continue with no run to go on in): the seed the game's generator is to start it from, on a
    // new game's match; nothing leaves the match as it is.
    virtual std::optional<std::uint64_t> Begin_Run(int /*stage*/) { return std::nullopt; }
    // Play goes on from the lobby at stage index `stage` with no stage to resume: the match the run left
    // when its last stage ended (as bytes, persist/Match_Bytes.h) and the run's seed, when the run goes on
    // there; nothing otherwise, and the run has ended.
    struct Run_Carry {
        std::string match;
        std::uint64_t seed = 0;
    };
    virtual std::optional<Run_Carry> Carry_On(int /*stage*/) { return std::nullopt; }
    // A stage ended: the file of its replay, the match it left (as bytes) at stage index `next_stage`, and
    // whether it was won. What the result screen should say of it ("" for nothing).
    virtual std::string Report_Stage(const std::filesystem::path& /*replay*/,
                                     const std::string& /*end_match*/, int /*next_stage*/, bool /*win*/) {
        return {};
    }
    // The player's account on a server, for the settings' "Delete my account": whether there is one (the
    // local service keeps everything on the device and has none), and its deletion with everything of
    // it there. The answer comes later, on the main thread: whether the account is gone (the service is
    // then signed out), and a sentence for the player.
    using Deleted = std::function<void(bool deleted, const std::string& sentence)>;
    virtual bool Has_Account() const { return false; }
    virtual void Delete_Account(Deleted answer) { answer(false, "There is no account to delete."); }
    // The name the boards show for the player's account ("" without one), and its change for the
    // settings: the name trimmed, at once on the device and on its way to the server; false when the
    // name cannot be taken (nothing changes).
    static constexpr std::size_t Name_Limit = 20; // characters, once trimmed
    virtual std::string Player_Name() const { return {}; }
    virtual bool Rename(const std::string& /*name*/) { return false; }
    // Once a frame, on the main thread: the answers that came.
    virtual void Poll() {}
};

class Analytics_Service {
public:
    virtual ~Analytics_Service() = default;
    virtual bool Is_Enabled() const = 0;
    // `stage`: the stage in play, from 1 (0 in the lobby).
    virtual void Track_Event(const std::string& token, int stage = 0) = 0;
};
