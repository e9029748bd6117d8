#pragma once
// What the bot's runs say about the stage table: per stage the wins, mean turns, mean damage dealt and
// losses by cause; the table's curve held against what a designer asks of it; and the two files a
// designer gets, balance.json and balance.svg (win rate and mean turns by stage, the stages where the
// curve breaks marked); and the star table, whose thresholds of turns come from the won runs.
//
// The curve: the first ten stages are won in at least 95 runs of 100; no stage falls more than 15 points
// of win rate below the mean of its five neighbours on each side (fewer at the ends of the table); and
// for the player the tables are tuned for, the casual one, the last ten stages are won in 30 to 50 runs
// of 100 (the other skills' curves end where they end). Another skill's curve may be drawn beside it:
// its walls are held to the same 15 points.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/bot/Bot_Player.h"

namespace Bot {

struct Stage_Stats {
    int Stage = 0; // from 0; shown from 1
    int Runs = 0;
    int Wins = 0;
    std::int64_t Turns = 0;     // over every run
    std::int64_t Win_Turns = 0; // over the won runs
    std::int64_t Damage = 0;    // over every run
    std::array<int, Loss_Cause_Count> Losses{};
    std::vector<int> Won_Turns; // the turns of each won run, in the order they came

    void Add(const Stage_Outcome& o);
    double Win_Rate() const { return Runs > 0 ? static_cast<double>(Wins) / Runs : 0; }
    double Mean_Turns() const { return Runs > 0 ? static_cast<double>(Turns) / Runs : 0; }
    double Mean_Damage() const { return Runs > 0 ? static_cast<double>(Damage) / Runs : 0; }
};

// Another player's curve drawn beside a report's: its win rates by stage, as read from its balance.json.
struct Other_Curve {
    std::string Skill;
    std::uint64_t Seed = 0;
    int Runs = 0;
    std::vector<Stage_Stats> Stages; // runs and wins only
};

struct Report {
    std::string Skill = "expert"; // the player's skill level
    std::vector<Other_Curve> Beside;
    std::uint64_t Seed = 0;
    int Runs = 0;         // runs per stage
    double Seconds = 0;   // wall time the runs took
    double Game_Time = 0; // game time they took, in seconds
    std::vector<Stage_Stats> Stages;
};

// One break of the curve.
struct Curve_Break {
    int Stage = 0;    // from 0
    std::string Rule; // "first_stages", "wall", "last_stages"
    std::string Text; // what is wrong, for a person
};

// What a skill's curve is held to at its two ends.
struct Curve_Aim {
    double First_Min = 0.95; // each of the first Curve_Ends stages
    bool Last_Band = false;  // whether the last Curve_Ends stages have a band
    double Last_Min = 0, Last_Max = 1;
};
Curve_Aim Aim_For(const std::string& skill);

// The first and last stretches the curve's rules name.
constexpr int Curve_Ends = 10;
constexpr int Curve_Neighbours = 5;

// The mean win rate of up to Curve_Neighbours stages on each side of entry i (i itself left out); -1
// when it has no neighbour.
double Neighbour_Mean(const std::vector<Stage_Stats>& stages, std::size_t i);
std::vector<Curve_Break> Curve_Breaks(const Report& r);

nlohmann::json To_Json(const Report& r);
// The chart: win rate (line and points, 0 to 100 %) and mean turns (bars, own scale) by stage, the
// curve's bands for the first and last stages, and each break marked in red.
std::string To_Svg(const Report& r);

// The curve of a balance.json written by To_Json; throws std::runtime_error when it cannot be read.
Other_Curve Read_Curve(const std::string& file);

// The star table (assets/data/Stage_Stars.tsv, data/GM_DataLoad.h) from the report's won runs: per stage,
// three stars for as few turns as the middle won run took (the median, by nearest rank), two for as few
// as nine won runs in ten took (the 90th percentile) and at least one turn more than three stars ask.
// Throws std::runtime_error for a stage never won.
std::string Stars_Table(const Report& r);

// Writes DIR/balance.json and DIR/balance.svg (the directory is made when missing); throws
// std::runtime_error when a file cannot be written.
void Write_Report(const Report& r, const std::string& dir);

} // namespace Bot
