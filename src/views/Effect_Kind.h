#pragma once
// The kinds of particle effect an effect set plays (Controller_Effect), each an array of effects played by
// number from 1. Their names are what tools and traces show.

enum class Effect_Kind {
    Block, // at a board cell: a landing (code + 4), a run's cell clearing (its code), a burst (9)
    Tile,  // at a monster: its damage (its type), a skill starting (4)
    Tail,  // a flight from one place to another: a cleared cell to the target, a skill to its cells
    Stock, // a cleared cell arriving at the target
    Magic, // a cell changed by a skill
};

constexpr const char* Effect_Kind_Name(Effect_Kind kind) {
    switch (kind) {
    case Effect_Kind::Block:
        return "Block";
    case Effect_Kind::Tile:
        return "Tile";
    case Effect_Kind::Tail:
        return "Tail";
    case Effect_Kind::Stock:
        return "Stock";
    case Effect_Kind::Magic:
        return "Magic";
    }
    return "";
}
