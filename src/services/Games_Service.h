#pragma once
// What the game asks of a games service (sign-in, leaderboard, achievements) and of an analytics service
// (events by token). A real platform service plugs in behind these; the game ships local ones
// (Local_Services.h) that keep everything on the device.
#include <cstdint>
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
};

class Analytics_Service {
public:
    virtual ~Analytics_Service() = default;
    virtual bool Is_Enabled() const = 0;
    virtual void Track_Event(const std::string& token) = 0;
};
