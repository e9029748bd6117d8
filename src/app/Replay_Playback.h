#pragma once
// A replay played back on the real game: the controller, its routines and waits, the monsters' skills.
//
// The stage starts from the match written at its start, shown as the stage shows it, with its banner.
// Then the replay's inputs are fed in: each one when the player holds the piece and the drop timer has
// counted the fixed steps the input was given at (the feed runs at every fixed step and before every
// frame's input, so no count is passed by). The game records what it does as it always does, and each
// record is held against the file's next one: the drop timer's own drops, the match's hash each time the
// piece is handed over, the end. The first record that differs ends the playback there: the game went
// another way than it went when it was recorded (other rules, a fault).
//
// The frame rate does not matter: a playback headless runs long frames, one in a window real time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/GM_ControlCenter.h"
#include "persist/Replay_Format.h"

namespace Replay {

// Why a replay cannot be played on this game at all: another version, other tables, a start that is not
// a match of them.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws Refused unless `file` can be played by this game (its version, its tables).
void Check_Playable(const File& file, const GM_ControlCenter& gm);

class Playback {
public:
    enum class Result { Win, Lose, Unfinished };

    // Takes the controller's replay sink and input feed for as long as it lives. The game must have
    // started (its first frame run). Throws Refused as Check_Playable does.
    Playback(GM_ControlCenter& gm, File file);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Prepares the stage from the replay's start and begins its banner.
    void Start();
    // After each frame: whether the playback is over (the end reached, the records played out and the
    // turn settled, or a departure). A game that goes Stalled_After seconds of game time without a
    // record departs too.
    bool Done();

    Result Outcome() const { return m_Result; }
    // The hash of the match where the playback ended.
    std::uint64_t Final_Hash() const { return Hash(m_Game.m_Match); }
    // Set when the game went another way than the file: what was expected and what came, with the line.
    const std::optional<std::string>& Departure() const { return m_Departure; }
    // The file's end record, when it has one.
    std::optional<Record> Recorded_End() const;
    int Inputs_Played() const { return m_Inputs; }
    // The skills the monsters used, by skill number, in the order first used.
    const std::vector<int>& Skills_Used() const { return m_Skills; }
    int Turns_Played() const { return m_Turns; }
    const File& Replay() const { return m_File; }

    static constexpr double Stalled_After = 600; // seconds of game time without a record

private:
    class Sink;
    void Feed();
    void Seen(const Record& r);
    // The records of an interruption (a match kept for a resume, play resumed) are bookkeeping, not play:
    // an uninterrupted playback passes over them.
    void Skip_Resumes();
    void Depart(const std::string& what);
    int Line_Of(std::size_t k) const { return m_File.header_lines + 1 + static_cast<int>(k); }

    GM_ControlCenter& m_Game;
    File m_File;
    std::unique_ptr<Sink> m_Sink;
    std::size_t m_Next = 0; // the file's next record to be seen
    Result m_Result = Result::Unfinished;
    bool m_Ended = false;
    bool m_Feeding = false;
    std::optional<std::string> m_Departure;
    int m_Inputs = 0;
    int m_Turns = 0;
    double m_Last_Seen = 0; // game time of the last record seen
    std::vector<int> m_Skills;
};

const char* Result_Name(Playback::Result result);

} // namespace Replay
