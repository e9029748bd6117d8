#pragma once
// The games service and the analytics service as they run without a network.
//
// Local_Games_Service signs in at once (the answer arrives on the main thread at the next frame), keeps
// the unlocked achievements, the leaderboard (best reached stage and the last entries, with dates) and
// whether the player signed out in games_service.json in the data directory, written whole and crash-safe,
// and shows them through the game's own screens (the scene sets the Show hook). Local_Analytics appends each
// event as one JSON line (token, name, time) to analytics.jsonl in the data directory.
//
// The state file is kept as the player record is: each save keeps the previous good state as
// games_service.json.bak; a file that is not a good state (one wrongly typed field is enough) is moved
// aside to .damaged, never overwritten, and the backup is used; a file that cannot be read at all is left
// as it is and nothing is saved over it. The player is told once.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "persist/File_Writer.h"
#include "services/Games_Service.h"
#include "services/Service_Config.h"

// A service's answer handed to `answer` on the main thread at the next frame, never inside the call.
void Answer_Next_Frame(Games_Service::Answer answer, bool success);

// Wall-clock time as ISO 8601 text (UTC); tests pass a fixed clock instead.
using Clock_Text = std::function<std::string()>;
std::string Utc_Now_Text();
// Such a time as the screens show it: "2026-12-23T11:20:05Z" -> "2026-12-23 11:20".
std::string Short_Date(const std::string& iso);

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
    bool signed_out = false; // the player signed out; cleared by the next sign-in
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
    bool Signed_Out_By_Player() const override { return m_State.signed_out; }

    // For tests and the scenario runner: the answer the next sign-ins get (true by default).
    void Set_Sign_In_Result(bool success) { m_Sign_In_Result = success; }
    // The scene's screens; nothing is shown while unset.
    std::function<void(Screen)> show;

    const Local_Games_State& State() const { return m_State; }
    // What Initialize found wrong with the file, for the lobby to show once; cleared when taken.
    std::optional<std::string> Take_Notice() override;
    bool Signed_In() const { return m_Signed_In; }
    const std::filesystem::path& File() const { return m_File; }
    // The game's writer (persist/File_Writer.h): with one, saves are written off the frame and a report's
    // answer waits for its write; without one (tools, tests) each save is written before the call returns.
    // The writer outlives the service.
    void Use_Writer(File_Writer* writer) { m_Writer = writer; }

private:
    // Writes the state as above; `then` hears whether it is on disk (at once without a writer).
    void Save(std::function<void(bool)> then = {});
    File_Writer* m_Writer = nullptr;
    std::optional<std::string> m_Notice;
    std::optional<std::string> m_Unreadable; // why the file cannot be read: nothing is saved over it
    void Answer_Later(Answer answer, bool success);

    std::filesystem::path m_File;
    Clock_Text m_Clock;
    Local_Games_State m_State;
    bool m_Debug = false;
    bool m_Initialized = false;
    bool m_Signed_In = false;
    bool m_Sign_In_Result = true;
};

// The state in a file's text; nothing, and what is wrong in *problem ("leaderboards.board.best: must be a
// whole number"), for anything but a good state.
std::optional<Local_Games_State> Parse_Local_Games_State(std::string_view text, std::string& problem);

// Reads the state file; a missing file is an empty state, a damaged one too (with a warning in the log).
// Nothing is moved or written.
Local_Games_State Load_Local_Games_State(const std::filesystem::path& file);

// Start-up's reading of the state: the temporaries of interrupted saves removed, then the file, else its
// backup (the file moved aside when it is damaged), as described above.
struct Local_Games_Load {
    Local_Games_State state;
    std::optional<std::string> notice;     // for the player, once
    std::optional<std::string> unreadable; // the file is there but cannot be read: why
};
Local_Games_Load Restore_Local_Games_State(const std::filesystem::path& file);

class Local_Analytics : public Analytics_Service {
public:
    Local_Analytics(std::filesystem::path data_dir, const Analytics_Tokens& tokens, bool enabled,
                    Clock_Text clock = Utc_Now_Text);
    bool Is_Enabled() const override { return m_Enabled; }
    void Set_Enabled(bool on) { m_Enabled = on; }
    // The local log keeps the token, its name and the time (the stage is not written).
    void Track_Event(const std::string& token, int stage = 0) override;
    const std::filesystem::path& File() const { return m_File; }

private:
    std::filesystem::path m_File;
    std::map<std::string, std::string> m_Names; // token -> event name
    bool m_Enabled;
    Clock_Text m_Clock;
};
