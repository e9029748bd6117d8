#!/usr/bin/env python3
"""Runs every benchmark program of a build and prints a short table of the headline figures.

usage: scripts/bench_table.py BUILD_DIR [extra benchmark arguments]

The CPU per frame is also measured beside a packaged falling-block game (Debian's quadrapassel, with
xdotool to start its game); this script installs both when they are missing (as root, or through sudo).

Each program's full output goes to BUILD_DIR/bench/NAME.json (and its console table to the terminal as
it runs). The process benchmark needs a display: without DISPLAY it runs under xvfb-run when that is
installed (software OpenGL), else its rows are left out. Its windows are 720 x 1280, the design size.
"""
import json
import os
import shutil
import subprocess
import sys


def run(build, name, extra):
    exe = os.path.join(build, name)
    out = os.path.join(build, "bench", name + ".json")
    cmd = [exe, "--benchmark_out=" + out, "--benchmark_out_format=json"] + extra
    if name == "bench_process" and not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            print("== %s: skipped (no display and no xvfb-run)" % name)
            return {}
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 1600x1400x24"] + cmd  # holds a 720 x 1280 window
    print("== " + name, flush=True)
    subprocess.run(cmd, check=True)
    # A filter (ARGS=--benchmark_filter=...) that matches none of a program's benchmarks leaves no report.
    try:
        with open(out) as f:
            return {b["name"]: b for b in json.load(f)["benchmarks"]}
    except (OSError, ValueError):
        return {}


# The packaged falling-block game that the CPU per frame is measured beside, and the tool that starts its
# game with a click (Debian's packages; installed here rather than by scripts/bootstrap, as only the
# benchmark needs them).
PEER_PACKAGES = {"/usr/games/quadrapassel": "quadrapassel", "/usr/bin/xdotool": "xdotool"}


def ensure_peer():
    missing = [pkg for path, pkg in PEER_PACKAGES.items() if not os.access(path, os.X_OK)]
    if not missing:
        return
    cmd = ["apt-get", "install", "-y", "--no-install-recommends"] + missing
    if os.geteuid() != 0:
        if not shutil.which("sudo"):
            print("== the peer's packages are missing; to measure beside it: %s" % " ".join(cmd))
            return
        cmd = ["sudo"] + cmd
    print("== installing the peer: " + " ".join(cmd), flush=True)
    if subprocess.run(cmd).returncode != 0:
        print("== the peer could not be installed; its rows are left out")


def main():
    build = sys.argv[1]
    extra = sys.argv[2:]
    os.makedirs(os.path.join(build, "bench"), exist_ok=True)
    ensure_peer()
    results = {}
    for name in sorted(os.listdir(build)):
        if name.startswith("bench_") and os.access(os.path.join(build, name), os.X_OK):
            results.update(run(build, name, extra))

    def get(bench, key, scale=1.0):
        b = results.get(bench)
        if not b or b.get("error_occurred"):
            return None
        v = b.get(key)
        return None if v is None else v * scale

    rows = []

    def row(label, value, fmt, note):
        rows.append((label, "-" if value is None else fmt % value, note))

    play = "Process_Cpu_Per_Play_Frame/iterations:3/manual_time"
    width, height = get(play, "width"), get(play, "height")
    window = "%.0f x %.0f window" % (width, height) if width and height else "window size unknown"
    row("play frame, whole process CPU", get(play, "cpu_ms_per_frame"), "%.1f ms",
        "Xvfb, software OpenGL: driver, SDL and game; " + window)
    beside = "Cpu_Per_Frame_Beside_Peer/iterations:2/manual_time"
    row("play frame CPU beside the peer, game", get(beside, "game_cpu_ms_per_frame"), "%.1f ms",
        "%.0f frames a second; from outside, frames counted alike" % (get(beside, "game_frames_per_s") or 0))
    row("  the peer (quadrapassel)", get(beside, "peer_cpu_ms_per_frame"), "%.1f ms",
        "%.0f frames a second; Debian's falling-block game, the same window and driver" %
        (get(beside, "peer_frames_per_s") or 0))
    row("  game over the peer", get(beside, "game_over_peer"), "%.2f x", "")
    row("at rest, whole process CPU", get("Process_Cpu_At_Rest/iterations:2/manual_time", "cpu_s_in_10_s"),
        "%.2f s in 10 s", "paused on the option page of stage 36; " + window)
    # The game and the bare window run by turns: fork to the first present (reported by each through a
    # pipe), fork to exit (shutdown included) and the CPU time of the whole process.
    paired = "Start_Game_And_Bare_Sdl/iterations:20/manual_time"
    for what, label, note in (("present", "exec to first present", "wall, by turns, no sound card"),
                              ("exit", "exec to exit after it", "wall, shutdown included"),
                              ("cpu", "CPU to exit after it", "user + system, whole process")):
        game = get(paired, "game_%s_ms" % what)
        bare = get(paired, "bare_%s_ms" % what)
        row(label + ", game", game, "%.0f ms", note)
        row(label + ", bare SDL2", bare, "%.0f ms", "a window opened and presented once")
        row("  ratio", game / bare if game and bare else None, "%.2f x", "")
        if what == "present":
            drawing = get(paired, "bare_draw_present_ms")
            row("  bare SDL2 drawing a triangle", drawing, "%.0f ms",
                "the driver's work for the first thing drawn at all")
            row("  game over it", game / drawing if game and drawing else None, "%.2f x",
                "the game's first frame is the whole lobby")
            second = get(paired, "game_second_present_ms")
            row("exec to second present, game", second, "%.0f ms", "")
    rss_game = get("Process_Cpu_Per_Play_Frame/iterations:3/manual_time", "peak_rss_MiB")
    rss_bare = get("Exec_To_First_Frame_Bare_Sdl/iterations:15/manual_time", "peak_rss_MiB")
    row("peak memory playing, over bare SDL2", rss_game - rss_bare if rss_game and rss_bare else None,
        "%+.1f MiB", "resident, after 6 s of play")
    rss_drawing = get("Exec_To_First_Frame_Bare_Sdl_Drawing/iterations:5/manual_time", "peak_rss_MiB")
    row("  over bare SDL2 drawing a triangle", rss_game - rss_drawing if rss_game and rss_drawing else None,
        "%+.1f MiB", "the driver's part of any drawing left out")
    real = "Frame_Play_Stage_36/iterations:1"
    real_window = "%.0f x %.0f" % (get(real, "width") or 0, get(real, "height") or 0)
    row("play frame fill, mean", get(real, "fill_mean"), "%.2f x",
        "pixels asked over the window's, %s; the bot's 8 turns of stage 36" % real_window)
    row("play frame fill, most", get(real, "fill_max"), "%.2f x", "the frame that asked for most")
    row("play frame triangles, median", get(real, "triangles_median"), "%.0f", "the same frames")
    row("play frame triangles, most", get(real, "triangles_max"), "%.0f", "")
    row("play scene batches", get("Frame_Play_Scene", "batches"), "%.0f",
        "draw calls; a made-up scene: every cell, 3 monsters, 20 effects")
    row("play scene allocations", get("Frame_Play_Scene", "allocations_per_frame"), "%.3f a frame",
        "operator new in a steady frame (frames that bake a new bitmap apart)")
    row("game at rest, allocations", get("Frame_Steady_Play/iterations:1", "allocations"), "%.0f",
        "operator new in 3,000 frames of stage 36 waiting for a move")
    row("play scene draw list", get("Draw_List_Play_Scene", "real_time"), "%.3f ms", "the game's own work")
    row("bot, one worker", get("Bot_Turns/iterations:5/real_time", "turns_per_s"), "%.0f turns/s",
        "whole headless game, every wait played")
    one = get("Bot_Report_Workers/1/iterations:2/manual_time", "real_time")
    for n in (2, 4, 8):
        many = get("Bot_Report_Workers/%d/iterations:2/manual_time" % n, "real_time")
        load = get("Bot_Report_Workers/%d/iterations:2/manual_time" % n, "load")
        cores = get("Bot_Report_Workers/%d/iterations:2/manual_time" % n, "cores")
        row("bot, %d workers over 1" % n, one / many if one and many else None, "%.2f x",
            "wall, 200 stages x 2; %.2f x per worker; load %.1f on %.0f cores" %
            ((one / many / n) if one and many else 0, load or 0, cores or 0))
    row("replay of 60 turns, process", get("Replay_60_Turns_Process/iterations:10/manual_time", "real_time"),
        "%.0f ms", "shapefall replay FILE headless, wall from outside")
    row("replay of 60 turns, size", get("Replay_60_Turns_Process/iterations:10/manual_time", "replay_bytes"),
        "%.0f bytes", "stage 175, casual bot, three monsters")
    row("one input recorded", get("Record_One_Input", "real_time"), "%.1f us", "a line appended, no sync")
    row("match kept, the frame's part", get("Match_Save_Frame_Part", "real_time"), "%.1f us",
        "at a turn boundary: copy, bytes, handed to the writer")
    row("match written, syncs included", get("Match_Write_Synced/iterations:100/real_time", "real_time"),
        "%.1f ms", "wall, the writer's thread: .bak and Match.dat, four fsyncs")
    row("match file", get("Match_Write_Synced/iterations:100/real_time", "file_bytes"), "%.0f bytes", "")
    width = max(len(r[0]) for r in rows)
    vwidth = max(len(r[1]) for r in rows)
    print()
    for label, value, note in rows:
        print("%-*s  %*s  %s" % (width, label, vwidth, value, note))


if __name__ == "__main__":
    main()
