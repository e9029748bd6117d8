#pragma once
// The bot as a games server's client: one run, played by the real game signed in to the server, stage
// after stage, each finished stage sent to the run and answered before the next is played.
//
//   shapefall bot --server URL [--name NAME] --stages A-B [--seed S] [--skill K] [--tries T]
//                 [--data-dir DIR]
//
// The run begins at stage A from the seed S (the game's own: a run begun offline), as a new game does
// (A = 1) or as the lobby's Continue does (A > 1: the server takes that only from a player whose best
// stage there is A - 1 or more, so DIR keeps the account between runs). After a won stage the next one
// follows until B is won; after a lost one the bot takes the continue when it is offered, else it
// retries, up to T plays of a stage in all (default 3), and then the run ends there. Each stage's answer
// is one line on stdout:
//
//   stage 3 win accepted rank 2
//   stage 4 lose accepted
//   stage 5 win refused: line 41 has the piece handed over on match ...
//
// and the run's end one more: "run: seed S, stages A-B: reached stage R, W won, L lost, N accepted,
// F refused". Exit 0 when B was won and every stage was accepted; 1 otherwise (a refusal, a server that
// does not answer within a minute, a stage given up); 2 for a wrong command line.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

#include "game/bot/Planner.h"

namespace Bot {

struct Client_Run {
    std::string server;
    std::string name = "Bot";
    int first = 0, last = 0; // stage indices from 0, both included
    std::uint64_t seed = 1;
    Skill skill = Skill::Expert;
    int tries = 3;
    std::filesystem::path data_dir; // the account's home; a private temporary directory when empty
};

int Play_Client_Run(const std::filesystem::path& asset_root, const Client_Run& run, std::ostream& out,
                    std::ostream& err);

} // namespace Bot
