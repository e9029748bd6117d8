#!/usr/bin/env python3
"""Tunes the stage table's life numbers for a player of one skill (the casual bot by default).

Each round writes the tables of scripts/make_tables.py (with the current numbers) into a scratch copy of
assets/, lets `shapefall bot` play every stage with several seeds, and compares each stage's win rate
with the curve the game aims at: nearly every run of the first stages, falling smoothly to about 40 % at
stage 201. The difference is taken in log-odds (on the aim's slope), and a stage that is too easy or too
hard is blamed on what it has in common with others, never on the stage alone (a single stage's sample
is too small for that):

  - its board: a board whose stages lie under (over) their neighbours gets less (more) life;
  - its number of monsters: the step where a second or third monster comes should not be a cliff (only
    where the aim is under 95 %, so not with today's table, whose steps come at stages 9 and 36);
  - a boss stage by its kind (one monster, or from stage 100 a pack);
  - what is left, smoothed over the stages, moves the life curve's points (LIFE_CURVE).

A stage won in 97 % of its runs or more never gets more life: on a nearly empty board more life only
makes the stage longer.

Gentle stages (the one after something new) and breathers are meant to be easier and are left out of the
fit. Every round prints the curve by bands of stages and the walls (a stage more than 15 points under the
mean of its five neighbours on each side, as the balance report counts them). With --apply the last
numbers are written between the marks in make_tables.py and the tables are regenerated.

  scripts/tune_curve.py --rounds 4 --runs 50 --seeds 2 --apply
"""
import argparse
import importlib.util
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
STAGES = 201
NEIGHBOURS = 5
WALL = 0.15
# Log-odds of the win rate per unit of log-life (how much harder a stage gets for more life); the steps
# are divided by it, so a value a little too large only makes the rounds converge more slowly.
SENSITIVITY = 2.0
# A win rate this high is as good as the aim: no stage won this often gets more life.
FLOOR = 0.97
# Stages aimed at this win rate or more tell nothing about their board or their number of monsters.
SATURATED = 0.95


def load_tables():
    spec = importlib.util.spec_from_file_location("make_tables", os.path.join(HERE, "make_tables.py"))
    m = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(m)
    return m


def target(n):
    """The casual player's win rate the tables aim at: nearly every run of the first thirty stages, then a
    fall that steepens a little towards the end, to 40 % at the last stage."""
    return 1.0 - 0.6 * ((n - 1) / (STAGES - 1)) ** 1.6


def scratch_assets(tables, where):
    """A copy of assets/ (links, apart from data/) with the tables written from the current numbers."""
    os.makedirs(where, exist_ok=True)
    for name in os.listdir(os.path.join(ROOT, "assets")):
        if name == "data":
            continue
        link = os.path.join(where, name)
        if not os.path.exists(link):
            os.symlink(os.path.join(ROOT, "assets", name), link)
    # The game reads its settings from config/ beside assets/.
    config = os.path.join(os.path.dirname(where), "config")
    if not os.path.exists(config):
        os.symlink(os.path.join(ROOT, "config"), config)
    data = os.path.join(where, "data")
    os.makedirs(data, exist_ok=True)
    tables.write(os.path.join(data, "Stage_Property.tsv"), tables.stage_rows())
    tables.write(os.path.join(data, "Tile_Property.tsv"), tables.tile_rows())


def play(bot, assets, skill, seed, runs, jobs, out):
    env = dict(os.environ, SHAPEFALL_ASSET_DIR=assets)
    cmd = [bot, "bot", "--skill", skill, "--stages", "1-%d" % STAGES, "--runs", str(runs), "--seed", str(seed),
           "--jobs", str(jobs), "--report", out]
    subprocess.run(cmd, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(out, "balance.json")) as f:
        return json.load(f)


def walls(rates):
    out = []
    for i, r in enumerate(rates):
        near = [rates[j] for j in range(i - NEIGHBOURS, i + NEIGHBOURS + 1) if j != i and 0 <= j < len(rates)]
        mean = sum(near) / len(near)
        if r < mean - WALL - 1e-9:
            out.append((i + 1, r, mean))
    return out


def bands(rates, width=20):
    out = []
    for a in range(0, len(rates), width):
        chunk = rates[a:a + width]
        out.append(("%d-%d" % (a + 1, a + len(chunk)), sum(chunk) / len(chunk)))
    return out


def regular(m, n):
    return not m.is_boss(n) and not m.is_gentle(n) and not m.is_breather(n)


def group_effect(m, e, members, reg):
    """How far the stages of a group lie from their neighbours outside it (in log-odds). Only stages whose
    aim is under SATURATED count: where nearly every run is won, a sample says nothing about a board."""
    diffs = []
    for n in members:
        if target(n) >= SATURATED:
            continue
        near = [e[k] for k in range(n - 8, n + 9)
                if k in reg and k not in members and k != n and target(k) < SATURATED]
        if near:
            diffs.append(e[n] - sum(near) / len(near))
    return sum(diffs) / len(diffs) if diffs else 0.0, len(diffs)


def step(m, rates, damping):
    """One round's correction of the numbers (in place); returns what moved, for the log."""
    # The miss in log-odds, taken on the aim's slope (the log-odds of a sample of nearly all wins would
    # make its last lost run count for more than all the others).
    e = {}
    for n in range(1, STAGES + 1):
        t = min(max(target(n), 0.05), 0.95)
        e[n] = max(-3.0, min(3.0, (rates[n - 1] - t) / (t * (1 - t))))
        # A stage won in nearly every run gets no more life: more life does not make a nearly empty
        # board dangerous, it only makes the stage longer (the first stages may be won in every run).
        if rates[n - 1] >= FLOOR:
            e[n] = min(e[n], 0.0)
    reg = {n for n in range(1, STAGES + 1) if regular(m, n)}
    gain = damping / SENSITIVITY
    clamp = lambda x: max(-0.6, min(0.6, x))
    moved = []

    # Boards.
    layout_effect = {}
    for lay in sorted({m.layout(n) for n in reg}):
        members = {n for n in reg if m.layout(n) == lay}
        eff, count = group_effect(m, e, members, reg)
        layout_effect[lay] = eff
        if count >= 2:
            old = m.LAYOUT_LIFE.get(lay, 1.0)
            m.LAYOUT_LIFE[lay] = old * math.exp(gain * clamp(eff))
            moved.append("board %d %.3f->%.3f" % (lay, old, m.LAYOUT_LIFE[lay]))

    # Monsters per stage: the share of life each gets when there are two or three.
    for count in (2, 3):
        members = {n for n in reg if m.monsters(n) == count}
        eff, k = group_effect(m, e, members, reg)
        if k:
            old = m.COUNT_LIFE[count]
            m.COUNT_LIFE[count] = old * math.exp(gain * clamp(eff))
            moved.append("%d monsters %.3f->%.3f" % (count, old, m.COUNT_LIFE[count]))

    # Bosses, by kind and by whether they come as a pack.
    for pack, table in ((False, m.BOSS_LIFE), (True, m.PACK_LIFE)):
        for kind in sorted(table):
            members = [n for n in range(1, STAGES + 1) if m.is_boss(n) and m.is_pack(n) == pack
                       and m.boss_kind(n) == kind]
            if members:
                eff = sum(e[n] for n in members) / len(members)
                old = table[kind]
                table[kind] = old * math.exp(gain * clamp(eff))
                moved.append("%s %d %.3f->%.3f" % ("pack" if pack else "boss", kind, old, table[kind]))

    # The life curve: what is left after the boards, weighted towards the nearest points of the curve.
    knots = sorted(m.LIFE_CURVE)
    for i, k in enumerate(knots):
        lo = knots[i - 1] if i > 0 else k
        hi = knots[i + 1] if i + 1 < len(knots) else k
        num = den = 0.0
        for n in reg:
            if lo <= n <= hi:
                span = (k - lo) if n <= k else (hi - k)
                w = 1.0 - abs(n - k) / span if span else 1.0
                if w > 0:
                    num += w * (e[n] - layout_effect.get(m.layout(n), 0.0))
                    den += w
        if den:
            old = m.LIFE_CURVE[k]
            m.LIFE_CURVE[k] = old * math.exp(gain * clamp(num / den))
    moved.append("curve " + " ".join("%d:%.3f" % (k, m.LIFE_CURVE[k]) for k in knots))
    return moved


def tuned_block(m):
    def dict_text(d, per_line=8, indent=0):
        items = ["%d: %s" % (k, ("%.3f" % v).rstrip("0").rstrip(".")) for k, v in sorted(d.items())]
        lines, line = [], []
        for it in items:
            line.append(it)
            if len(line) == per_line:
                lines.append(", ".join(line))
                line = []
        if line:
            lines.append(", ".join(line))
        return "{" + (",\n" + " " * indent).join(lines) + "}"

    return "\n".join([
        "# tuned: begin",
        "# Life at the stages of LIFE_CURVE relative to the steady growth (between two of them it runs straight).",
        "LIFE_CURVE = " + dict_text(m.LIFE_CURVE, 8, 14),
        "# The share of the life of one monster each of two or three monsters gets.",
        "COUNT_LIFE = " + dict_text(m.COUNT_LIFE),
        "# A boss has the life of about this many of its stage's monsters (by its kind).",
        "BOSS_LIFE = " + dict_text(m.BOSS_LIFE),
        "# From PACK_FROM on a boss stage is a pack of three monsters of one kind, each with this share of the",
        "# life of the stage's three monsters (by kind).",
        "PACK_LIFE = " + dict_text(m.PACK_LIFE),
        "# Some boards are harder than their tier for the same life: their monsters get less life (the easy ones",
        "# more).",
        "LAYOUT_LIFE = " + dict_text(m.LAYOUT_LIFE, 7, 15),
        "# tuned: end",
    ])


def apply(m):
    path = os.path.join(HERE, "make_tables.py")
    with open(path) as f:
        text = f.read()
    a = text.index("# tuned: begin")
    b = text.index("# tuned: end") + len("# tuned: end")
    with open(path, "w") as f:
        f.write(text[:a] + tuned_block(m) + text[b:])
    subprocess.run([sys.executable, path], check=True)


def skill_effects(m, args, scratch):
    """What each monster skill costs the player on the stages STAGES_FROM on: the win rate gained when that
    skill alone is replaced by a heal of nothing (the rest of the table as it is)."""
    first = args.skill_effects
    assets = os.path.join(scratch, "assets")

    def rate():
        scratch_assets(m, assets)
        wins = runs = 0
        for s in range(args.seeds):
            env = dict(os.environ, SHAPEFALL_ASSET_DIR=assets)
            out = os.path.join(scratch, "effects")
            subprocess.run([args.bot, "bot", "--skill", args.skill, "--stages", "%d-%d" % (first, STAGES),
                            "--runs", str(args.runs), "--seed", str(args.seed_base + s), "--jobs",
                            str(args.jobs), "--report", out], env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(os.path.join(out, "balance.json")) as f:
                for st in json.load(f)["stages"]:
                    wins += st["wins"]
                    runs += st["runs"]
        return wins / runs

    base = rate()
    print("stages %d-%d, %d runs x %d seeds: won %.1f%% with every skill" % (
        first, STAGES, args.runs, args.seeds, 100 * base))
    kinds = list(m.KINDS)
    for k, (idx, life, skills, powers, turns, text) in enumerate(kinds):
        for i, skill in enumerate(skills):
            off_skills = list(skills)
            off_powers = list(powers)
            off_skills[i], off_powers[i] = 5, 0
            m.KINDS[k] = (idx, life, off_skills, off_powers, turns, text)
            r = rate()
            m.KINDS[k] = kinds[k]
            print("  %s skill %d (power %d, every %d turns) off: %.1f%% (%+.1f points)" % (
                m.KIND_NAMES[k], skill, powers[i], turns[i], 100 * r, 100 * (r - base)))
            sys.stdout.flush()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bot", default=os.path.join(ROOT, "build", "shapefall"))
    ap.add_argument("--skill", default="casual")
    ap.add_argument("--rounds", type=int, default=3, help="rounds of play and correction")
    ap.add_argument("--runs", type=int, default=50, help="runs per stage and seed")
    ap.add_argument("--seeds", type=int, default=2, help="seeds per round (a round uses fresh ones)")
    ap.add_argument("--seed-base", type=int, default=100)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--damping", type=float, default=0.8)
    ap.add_argument("--apply", action="store_true", help="write the last numbers into make_tables.py")
    ap.add_argument("--measure-only", action="store_true", help="play and report, change nothing")
    ap.add_argument("--skill-effects", type=int, metavar="FROM",
                    help="instead of tuning: what each monster skill costs on the stages FROM to the last")
    args = ap.parse_args()

    m = load_tables()
    scratch = tempfile.mkdtemp(prefix="shapefall-tune-")
    start = time.time()
    try:
        if args.skill_effects:
            skill_effects(m, args, scratch)
            print("took %.0f s" % (time.time() - start))
            return
        seed = args.seed_base
        rounds = 1 if args.measure_only else args.rounds
        for r in range(rounds + (0 if args.measure_only else 1)):
            last = r == rounds
            assets = os.path.join(scratch, "assets")
            scratch_assets(m, assets)
            wins = [0] * STAGES
            runs = [0] * STAGES
            seed_walls = []
            for s in range(args.seeds):
                report = play(args.bot, assets, args.skill, seed, args.runs, args.jobs,
                              os.path.join(scratch, "report-%d" % seed))
                rates = [st["win_rate"] for st in report["stages"]]
                seed_walls.append((seed, [w[0] for w in walls(rates)]))
                for st in report["stages"]:
                    wins[st["stage"] - 1] += st["wins"]
                    runs[st["stage"] - 1] += st["runs"]
                seed += 1
            rates = [w / n for w, n in zip(wins, runs)]
            rms = math.sqrt(sum((rates[n - 1] - target(n)) ** 2 for n in range(1, STAGES + 1)) / STAGES)
            print("round %d (%.0f s): distance from the aim %.3f" % (r + 1, time.time() - start, rms))
            print("  bands: " + "  ".join("%s %.0f%%" % (b, 100 * v) for b, v in bands(rates)))
            print("  aim:   " + "  ".join("%s %.0f%%" % (b, 100 * v)
                                          for b, v in bands([target(n) for n in range(1, STAGES + 1)])))
            print("  walls of the seeds together: %s" % [w[0] for w in walls(rates)])
            for s, w in seed_walls:
                print("  walls with seed %d alone: %s" % (s, w))
            worst = sorted(range(1, STAGES + 1), key=lambda n: rates[n - 1] - target(n))[:8]
            print("  furthest under the aim: " + ", ".join("%d (%.0f%% for %.0f%%)" % (
                n, 100 * rates[n - 1], 100 * target(n)) for n in worst))
            sys.stdout.flush()
            if last or args.measure_only:
                break
            for line in step(m, rates, args.damping):
                print("  " + line)
        print(tuned_block(m))
        if args.apply and not args.measure_only:
            apply(m)
            print("written into scripts/make_tables.py and assets/data/")
        print("tuning took %.0f s" % (time.time() - start))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
