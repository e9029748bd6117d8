#!/usr/bin/env python3
"""Writes the stage and monster tables (assets/data/*.tsv), content v3.

The tables are game content; this script is how their curve is drawn, so that it can be redrawn by
changing a number below. The life numbers between the marks "tuned: begin" and "tuned: end" are tuned
for the casual player by scripts/tune_curve.py (which plays the whole table with the bot); after changing
anything else, run it again, or at least the bot over the whole table (docs/balance/), and look at the
chart before shipping the result.

The curve:
  - monsters: one at first, two from stage 9, three from stage 36; every 25th stage is a boss stage with
    one tough monster, from stage 100 a pack of three of one kind;
  - kinds: circles only up to stage 12 (the gentle skills), triangles from stage 13, squares (the hardest
    skills) from stage 41, with their share growing to the last stage;
  - life: grows steadily with the stage, a little less per monster when there are more of them, times a
    curve (LIFE_CURVE) and a factor per board, both tuned so that a casual player wins nearly every run
    of the first stages and about 40 of 100 at the last;
  - time for one piece: 10 s at first, one second less every 30 stages, 4 s from stage 167 on;
  - boards: open boards first, then one obstacle row, obstacle columns and lids, checkerboards, and at the
    end boards of obstacles only; a board is new once, and then played again at once with less life;
    every 7th stage is a breather with a board from the tier before.
"""
import math
import os
import sys

STAGES = 201

# Layouts of the starting board (the board fill's Map_Property), easiest first.
TIERS = [
    [8, 0],
    [2, 1, 5, 18],
    [17, 3, 6, 7],
    [10, 4, 12, 16],
    [11, 15, 9, 13],
    [14, 11, 9, 15],
]
TIER_STARTS = [1, 16, 46, 86, 126, 166]

LAYOUT_NAMES = {
    0: "four open rows",
    1: "an obstacle row over three rows of shapes",
    2: "a broken obstacle row over three rows of shapes",
    3: "obstacle columns through four rows",
    4: "a four-row checkerboard of shapes and obstacles",
    5: "an obstacle row inside four rows of shapes",
    6: "an obstacle lid over four rows of shapes",
    7: "a buried obstacle row",
    8: "three open rows",
    9: "three rows of obstacles only",
    10: "a three-row checkerboard",
    11: "a five-row checkerboard with obstacle corners",
    12: "two obstacle rows between the shapes",
    13: "two rows of shapes over three rows of obstacles",
    14: "four rows of obstacles only",
    15: "a five-row checkerboard",
    16: "a three-row checkerboard",
    17: "obstacle columns through three rows",
    18: "an obstacle row between the shapes",
}

KIND_NAMES = ["circle", "triangle", "square"]

# The life curve and the corrections below are the ones scripts/tune_curve.py proposed for the casual
# player (shapefall bot --skill casual): it plays the whole table with several seeds and nudges each
# number towards a casual win rate that stays near 100 % over the first stages and falls smoothly to
# about 40 % at stage 201. Its values are written between the two marks; the rest of this file is by hand.
# tuned: begin
# Life at the stages of LIFE_CURVE relative to the steady growth (between two of them it runs straight).
LIFE_CURVE = {1: 0.98, 21: 1.085, 41: 1.665, 61: 1.66, 81: 1.458, 101: 1.414, 121: 1.357, 141: 1.173,
              161: 1.213, 181: 1.231, 201: 1.285}
# The share of the life of one monster each of two or three monsters gets.
COUNT_LIFE = {2: 0.8, 3: 0.7}
# A boss has the life of about this many of its stage's monsters (by its kind).
BOSS_LIFE = {1: 3, 2: 3}
# From PACK_FROM on a boss stage is a pack of three monsters of one kind, each with this share of the
# life of the stage's three monsters (by kind).
PACK_LIFE = {1: 2.2, 2: 0.66}
# Some boards are harder than their tier for the same life: their monsters get less life (the easy ones
# more).
LAYOUT_LIFE = {3: 1.039, 4: 1.002, 6: 0.796, 7: 0.993, 9: 0.794, 10: 0.989, 11: 1.069,
               12: 0.703, 13: 0.978, 14: 0.671, 15: 0.997, 16: 1.055, 17: 1.05}
# tuned: end

GENTLE_LIFE = 0.85
# From this stage on one monster, however tough, is no match for the player: a boss stage is a pack.
PACK_FROM = 100


def round_half_up(x):
    return int(math.floor(x + 0.5))


def is_boss(n):
    # The last stages are the full game, three monsters: no boss among them.
    return n % 25 == 0 and n < STAGES - 10


def is_pack(n):
    return is_boss(n) and n >= PACK_FROM


def monsters(n):
    if is_pack(n):
        return 3
    if is_boss(n):
        return 1
    if n <= 8:
        return 1
    if n <= 35:
        return 2
    return 3


def kind_shares(n):
    """Percent of circles, triangles and squares among the drawn monsters."""
    if n <= 12:
        return [100]
    if n <= 40:
        tri = round_half_up(20 + 30 * (n - 13) / 27)
        return [100 - tri, tri]
    sq = round_half_up(15 + 30 * (n - 41) / (STAGES - 41))
    return [100 - 35 - sq, 35, sq]


def boss_kind(n):
    return 1 if (n // 25) % 2 == 1 else 2


def probability(n):
    if is_boss(n):
        # Every draw but the one in 100000 lands on the boss's kind.
        return [0] * boss_kind(n) + [100000]
    shares = kind_shares(n)
    thresholds, total = [], 0
    for s in shares[:-1]:
        total += s
        thresholds.append(total * 1000)
    thresholds.append(100000)
    return thresholds


def kinds_in_play(n):
    if is_boss(n):
        return [boss_kind(n)]
    return list(range(len(kind_shares(n))))


def life_ramp(n):
    """Life grows faster than the stage number towards the end, where the win rate must fall."""
    knots = sorted(LIFE_CURVE.items())
    for (a, fa), (b, fb) in zip(knots, knots[1:]):
        if a <= n <= b:
            return fa + (fb - fa) * (n - a) / (b - a)
    return knots[-1][1] if n > knots[-1][0] else knots[0][1]


def basic_life(n):
    base = (8 + 0.42 * (n - 1)) * life_ramp(n)
    if is_pack(n):
        return round_half_up(base * 0.7 * PACK_LIFE[boss_kind(n)])
    if is_boss(n):
        return round_half_up(base * BOSS_LIFE[boss_kind(n)])
    life = base * COUNT_LIFE.get(monsters(n), 1.0) * LAYOUT_LIFE.get(layout(n), 1.0)
    if is_gentle(n):
        life *= GENTLE_LIFE
    return round_half_up(life)


def time_limit(n):
    return max(4, int(math.floor(10.5 - (n - 1) / 30)))


def tier(n):
    t = 0
    for i, start in enumerate(TIER_STARTS):
        if n >= start:
            t = i
    return t


def is_breather(n):
    return n % 7 == 0 and tier(n) > 0 and not is_boss(n)


def board_schedule():
    """The board of every stage. A tier's boards come in turn; a board never seen before is played twice
    in a row the first time, the second time gentler, and a breather plays a board of the tier before."""
    boards = {}
    seen = set()
    for t, options in enumerate(TIERS):
        first = TIER_STARTS[t]
        last = TIER_STARTS[t + 1] - 1 if t + 1 < len(TIERS) else STAGES
        order = []
        for lay in options:
            order.append(lay)
            if LAYOUT_NAMES[lay] not in seen:
                order.append(lay)
                seen.add(LAYOUT_NAMES[lay])
        k = 0
        for n in range(first, last + 1):
            if is_boss(n):
                boards[n] = 0
            elif is_breather(n):
                before = TIERS[t - 1]
                boards[n] = before[(n - first) % len(before)]
            else:
                boards[n] = order[k] if k < len(order) else options[(k - len(order)) % len(options)]
                k += 1
    return boards


BOARDS = board_schedule()


def layout(n):
    return BOARDS[n]


def intro_text(n):
    """What stage n brings for the first time, or None."""
    if n == 1:
        return None
    earlier = range(1, n)
    if not is_boss(n) and monsters(n) > max(monsters(m) for m in earlier):
        return "%s monster" % ("a second" if monsters(n) == 2 else "a third")
    if len(kind_shares(n)) > len(kind_shares(n - 1)) and not is_boss(n):
        return "the %ss" % KIND_NAMES[len(kind_shares(n)) - 1]
    if LAYOUT_NAMES[layout(n)] not in {LAYOUT_NAMES[layout(m)] for m in earlier}:
        return "a new board"
    return None


def is_gentle(n):
    """The stage after something new is a little gentler, so that the new thing is learnt first."""
    return n > 2 and intro_text(n - 1) is not None and intro_text(n) is None and not is_boss(n)


def mix_text(n):
    names = [KIND_NAMES[k] + "s" for k in kinds_in_play(n)]
    if len(names) == 1:
        return names[0]
    return ", ".join(names[:-1]) + " and " + names[-1]


def note(n, seen_layouts):
    events = []
    if n == 1:
        events.append("First stage: learn to steer, turn and drop")
    if n == 9:
        events.append("Two monsters from here on: touch one to target it")
    if n == 36:
        events.append("Three monsters from here on")
    if n == 13:
        events.append("Triangles join: they wall up the column tops")
    if n == 41:
        events.append("Squares join: obstacle rows and stacks")
    if n > 1 and time_limit(n) != time_limit(n - 1):
        events.append("Time per piece down to %d s" % time_limit(n))
    lay = layout(n)
    board = LAYOUT_NAMES[lay]
    if board not in seen_layouts and n > 1:
        board = "new board: " + board
    seen_layouts.add(LAYOUT_NAMES[lay])
    if is_pack(n):
        kind = KIND_NAMES[boss_kind(n)]
        head = "Boss: a pack of three %ss on an open board, about %d life each" % (kind, basic_life(n))
    elif is_boss(n):
        kind = KIND_NAMES[boss_kind(n)]
        head = "Boss: one tough %s on an open board, about %d life" % (kind, basic_life(n))
    elif is_gentle(n):
        head = "Gentler, after %s: less life" % intro_text(n - 1)
    elif is_breather(n):
        head = "Breather: an easier board"
    else:
        count = monsters(n)
        head = "%d %s (%s)" % (count, "monster" if count == 1 else "monsters", mix_text(n))
    parts = [head] + events + ["%s, %d s per piece" % (board, time_limit(n))]
    return ". ".join(p[0].upper() + p[1:] for p in parts) + "."


def stage_rows():
    header = ["StageTile_Idx", "Tile_Monster_Number", "Tile_Probability", "Tile_Idx", "StageTile_BasicLife",
              "Limit_ControlTime", "Map_Property", "Note"]
    lines = ["\t".join(header)]
    seen = set()
    for n in range(1, STAGES + 1):
        cells = [
            str(n),
            str(monsters(n)),
            "/".join(str(p) for p in probability(n)),
            "/".join(str(k) for k in kinds_in_play(n)),
            str(basic_life(n)),
            str(time_limit(n)),
            str(layout(n)),
            note(n, seen),
        ]
        lines.append("\t".join(cells))
    return lines


# Monster kinds: row k is shape code k + 1. Skills by number; see the monsters' skill effects.
KINDS = [
    (0, 6, [1, 4, 5, 7], [3, 2, 10, 4], [2, 3, 3, 3],
     "Circle, the gentle one: three shape cells to obstacles, two spoilt cells of the next piece, heals 10, "
     "or recolours up to four cells; acts every 2 or 3 turns"),
    (1, 10, [3, 8, 2, 12], [3, 4, 3, 4], [2, 2, 3, 3],
     "Triangle: caps the three highest columns, buries four cells of one column, drops obstacles into three "
     "columns, or walls four rows of one column; acts every 2 or 3 turns"),
    (2, 14, [0, 6, 14, 15], [1, 4, 1, 4], [3, 2, 3, 3],
     "Square, the heavy one: a whole row of obstacles, a stack of four in one column, caps every column, "
     "or drops four cells that match nothing; acts every 2 or 3 turns"),
]


def tile_rows():
    header = ["Idx", "Life_Max", "Skill_Idx", "Skill_Power", "Skill_Turn_Max", "Note"]
    lines = ["\t".join(header)]
    for idx, life, skills, powers, turns, text in KINDS:
        lines.append("\t".join([str(idx), str(life), "/".join(map(str, skills)), "/".join(map(str, powers)),
                                "/".join(map(str, turns)), text]))
    return lines


def write(path, lines):
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    # The tables go to assets/data, or to the folder given (to try a change with the bot first:
    # SHAPEFALL_ASSET_DIR names a copy of assets/ for the game).
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "data")
    if len(sys.argv) > 1:
        root = sys.argv[1]
    write(os.path.join(root, "Stage_Property.tsv"), stage_rows())
    write(os.path.join(root, "Tile_Property.tsv"), tile_rows())


if __name__ == "__main__":
    main()
