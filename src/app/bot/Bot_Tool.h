#pragma once
// The bot, a subcommand of the game's binary, on the headless backend:
//
//   shapefall bot --stages A-B --runs N --seed S --report DIR [--jobs J] [--skill K] [--beside FILE]
//       plays each stage from A to B (from 1; one number plays one stage) N times, each prepared fresh,
//       and writes DIR/balance.json and DIR/balance.svg; a progress line on stderr shows the stages done
//       and the time left; a summary (stages per second, the curve's breaks) goes to stdout. J worker
//       processes share the stages (default 2); the report does not depend on J. K is the player's
//       skill (novice, casual, expert; default expert, see Bot::Level); FILE, another run's
//       balance.json, puts its win rates beside this run's in both files.
//   shapefall bot --soak N --seed S [--skill K]
//       plays N turns across stages without stopping and checks the game after every turn; exit 0 when
//       clean, 1 with the faults on stderr.
//
// A wrong command line exits 2; a game that stops answering the bot exits 1.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

// `args` are the arguments after "bot"; the game's data is under `asset_root`.
int Run_Bot_Tool(const std::vector<std::string>& args, const std::filesystem::path& asset_root,
                 std::ostream& out, std::ostream& err);
