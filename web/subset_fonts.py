#!/usr/bin/env python3
"""Cuts the game's two fonts down to the characters the browser build can show, for a small data package.

usage: subset_fonts.py OUT_DIR FONT.ttf... --scan DIR...

Kept: the printable ASCII, Latin-1 and Latin Extended-A (the letters of names), the common punctuation,
arrows and symbols, and every other character that appears in a text file under the scanned directories
(the game's sources, tables and settings: whatever the game can write is there). The outlines, advances
and kerning of each kept character stay the font's own (hb-subset keeps them; hinting, which the game's
rasteriser never reads, goes). Without hb-subset the fonts are copied whole."""
import os
import shutil
import subprocess
import sys

RANGES = [(0x20, 0x7E), (0xA0, 0x17F), (0x2010, 0x2027), (0x2030, 0x203A), (0x2044, 0x2044),
          (0x20AC, 0x20AC), (0x2122, 0x2122), (0x2190, 0x2199), (0x2212, 0x2219), (0x221E, 0x221E),
          (0x2264, 0x2265), (0x25A0, 0x25FF), (0x2605, 0x2606), (0x2660, 0x2667), (0x266A, 0x266B),
          (0x2713, 0x2718), (0xFFFD, 0xFFFD)]
TEXT = {".cpp", ".h", ".json", ".tsv", ".txt", ".html", ".md"}


def used_characters(dirs):
    seen = set()
    for top in dirs:
        for root, _, names in os.walk(top):
            for name in names:
                if os.path.splitext(name)[1] not in TEXT:
                    continue
                with open(os.path.join(root, name), encoding="utf-8", errors="ignore") as f:
                    seen.update(ord(c) for c in f.read() if ord(c) > 0x7E)
    return seen


def main():
    args = sys.argv[1:]
    if "--scan" not in args or len(args) < 4:
        sys.exit(__doc__)
    at = args.index("--scan")
    out, fonts, scan = args[0], args[1:at], args[at + 1:]
    os.makedirs(out, exist_ok=True)
    codes = set(used_characters(scan))
    for lo, hi in RANGES:
        codes.update(range(lo, hi + 1))
    unicodes = os.path.join(out, "unicodes.txt")
    with open(unicodes, "w") as f:
        f.write(",".join("%X" % c for c in sorted(codes)) + "\n")
    tool = shutil.which("hb-subset")
    for font in fonts:
        target = os.path.join(out, os.path.basename(font))
        if not tool:
            print("subset_fonts: no hb-subset (Debian's libharfbuzz-bin): %s kept whole" % font)
            shutil.copyfile(font, target)
            continue
        subprocess.run([tool, "--font-file=" + font, "--unicodes-file=" + unicodes, "--no-hinting",
                        "--notdef-outline", "--layout-features=*", "--output-file=" + target], check=True)


if __name__ == "__main__":
    main()
