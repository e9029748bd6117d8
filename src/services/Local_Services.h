#pragma once
// The games service and the analytics service as they run without a network.
//
// Local_Games_Service signs in at once (the answer arrives on the main thread at the next frame), keeps
// the unlocked achievements and the leaderboard (best reached stage and the last entries, with dates) in
// games_service.json in the data directory, written whole and crash-safe, and shows them through the
// game's own screens (the scene sets the Show hook). Local_Analytics appends each event as one JSON line
// (token, name, time) to analytics.jsonl in the data directory.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/Games_Service.h"
#include "services/Service_Config.h"

// Wall-clock time as ISO 8601 text (UTC); tests pass a fixed clock instead.
using Clock_Text = std::function<std::string()>;
std::string Utc_Now_Text();

struct Leaderboard_Entry {
    std::int64_t score = 0;
    std::string date;
};

struct Local_Games_State {
    std::map<std::string, std::string> achievements; // identifier -> date unlocked
    struct Board {
        std::int64_t best = 0;
        std::vector<Leaderboard_Entry> entries; // newest last, at most Max_Entries
    };
    std::map<std::string, Board> leaderboards;
    static constexpr std::size_t Max_Entries = 20;
};

class Local_Games_Service : public Games_Service {
public:
    enum class Screen { Leaderboard, Achievements };

    Local_Games_Service(std::filesystem::path data_dir, Clock_Text clock = Utc_Now_Text);

    void Initialize() override;
    void Enable_Debug_Log(bool on) override { m_Debug = on; }
    void Activate() override;
    void Authenticate(Answer answer) override;
    void Report_Score(std::int64_t score, const std::string& leaderboard_id, Answer answer) override;
    void Report_Progress(const std::string& achievement_id, double percent, Answer answer) override;
    void Show_Leaderboard_UI() override;
    void Show_Achievements_UI() override;
    void Sign_Out() override;

    // For tests and the scenario runner: the answer the next sign-ins get (true by default).
    void Set_Sign_In_Result(bool success) { m_Sign_In_Result = success; }
    // The scene's screens; nothing is shown while unset.
    std::function<void(Screen)> show;

    const Local_Games_State& State() const { return m_State; }
    bool Signed_In() const { return m_Signed_In; }
    const std::filesystem::path& File() const { return m_File; }

private:
    bool Save();
    void Answer_Later(Answer answer, bool success);

    std::filesystem::path m_File;
    Clock_Text m_Clock;
    Local_Games_State m_State;
    bool m_Debug = false;
    bool m_Initialized = false;
    bool m_Signed_In = false;
    bool m_Sign_In_Result = true;
};

// Reads the state file; a missing file is an empty state, a damaged one too (with a warning in the log).
Local_Games_State Load_Local_Games_State(const std::filesystem::path& file);

class Local_Analytics : public Analytics_Service {
public:
    Local_Analytics(std::filesystem::path data_dir, const Analytics_Tokens& tokens, bool enabled,
                    Clock_Text clock = Utc_Now_Text);
    bool Is_Enabled() const override { return m_Enabled; }
    void Set_Enabled(bool on) { m_Enabled = on; }
    void Track_Event(const std::string& token) override;
    const std::filesystem::path& File() const { return m_File; }

private:
    std::filesystem::path m_File;
    std::map<std::string, std::string> m_Names; // token -> event name
    bool m_Enabled;
    Clock_Text m_Clock;
};
