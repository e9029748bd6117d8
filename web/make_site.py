#!/usr/bin/env python3
"""Puts the browser build's site together: the page, the game's code (cut in two: what the lobby needs
first, the rest after its first frame) and data package from the emscripten build, the information pages, the icons (drawn by the desktop binary from the game's vector art), the web
app manifest and the service worker, whose cache is named after a hash of everything it keeps. Every file a
browser fetches as text or code is also kept compressed beside it, FILE.br (brotli at its best) and FILE.gz
(gzip -9), for a server to send as they are to a browser that accepts them (web/serve.py does)."""
import argparse
import gzip
import hashlib
import json
import pathlib
import shutil
import subprocess

# What is worth compressing (the icons are PNG, compressed already).
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest", ".json")


def precompress(path):
    """FILE.gz and FILE.br beside FILE (brotli where its tool is installed: scripts/bootstrap web does)."""
    data = path.read_bytes()
    # Each written under a temporary name and renamed: a server never sends half a file.
    gz = path.parent / (path.name + ".gz")
    (path.parent / (gz.name + ".tmp")).write_bytes(gzip.compress(data, 9, mtime=0))
    (path.parent / (gz.name + ".tmp")).replace(gz)
    brotli = shutil.which("brotli")
    br = path.parent / (path.name + ".br")
    if brotli:
        # -n: the copy's own time, not the file's (brotli copies it in whole seconds, which would make the
        # copy look older than its file to a server that compares them).
        subprocess.run([brotli, "-f", "-n", "-q", "11", "-o", str(br) + ".tmp", str(path)], check=True)
        pathlib.Path(str(br) + ".tmp").chmod(path.stat().st_mode & 0o777)  # -n leaves it the owner's only
        pathlib.Path(str(br) + ".tmp").replace(br)
    elif br.exists():
        br.unlink()  # an old one would not match the file


def split_code(src, build, out):
    """The game's code cut in two along what the lobby runs (web/split_code.mjs): true when it was. The build
    leaves the code instrumented to count the functions that run, and the same code plain beside it
    (shapefall.wasm.orig); where the cut cannot be made (no Chromium, no playwright-core) the plain code is
    the site's, whole."""
    deferred = out / "shapefall.deferred.wasm"
    if deferred.exists():
        deferred.unlink()
    original = build / "shapefall.wasm.orig"
    if not original.exists():
        return False
    if (out / "sw.js").exists():
        (out / "sw.js").unlink()  # an older build's worker would serve the visits that count
    try:
        subprocess.run(["node", str(src / "web" / "split_code.mjs"), str(out), str(original)], check=True)
        return True
    except (OSError, subprocess.CalledProcessError) as e:
        print("web: the code is not split (%s): shapefall.wasm holds all of it" % e)
        shutil.copyfile(original, out / "shapefall.wasm")
        if deferred.exists():
            deferred.unlink()
        return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True, help="the repository")
    ap.add_argument("--build", required=True, help="the emscripten build directory")
    ap.add_argument("--native", required=True, help="the desktop binary, which draws the icons")
    ap.add_argument("--out", required=True, help="the site")
    a = ap.parse_args()
    src, build, out = pathlib.Path(a.source), pathlib.Path(a.build), pathlib.Path(a.out)
    out.mkdir(parents=True, exist_ok=True)

    built = ["shapefall.js", "shapefall.wasm", "shapefall.data", "shapefall-sound.js", "shapefall-sound.wasm"]
    files = ["index.html", "sound-worker.js"] + built
    for name in files[:2]:
        shutil.copyfile(src / "web" / name, out / name)
    for name in built:
        shutil.copyfile(build / name, out / name)
    (out / "docs").mkdir(exist_ok=True)
    for page in sorted((src / "docs").glob("*.html")):
        shutil.copyfile(page, out / "docs" / page.name)
        files.append("docs/" + page.name)
    for size in (192, 512):
        name = "icon-%d.png" % size
        subprocess.run([a.native, "icon", str(size), str(out / name)], check=True)
        files.append(name)

    manifest = {
        "name": "shapefall",
        "short_name": "shapefall",
        "description": "A turn-based falling-block puzzle game for touch screens.",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "background_color": "#0a0b16",
        "theme_color": "#0a0b16",
        "icons": [
            {"src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
        ],
    }
    (out / "manifest.webmanifest").write_text(json.dumps(manifest, indent=2) + "\n")
    files.append("manifest.webmanifest")
    # The page asks v1/info whether it is served by shapefall-server, which answers that path itself; any
    # other web server serves this file, which says it is not (a 404 would show in the console). The
    # offline copy keeps whichever answer came, so that an offline visit knows its server too.
    (out / "v1").mkdir(exist_ok=True)
    (out / "v1" / "info").write_text(json.dumps({"service": "none"}) + "\n")
    files.append("v1/info")
    if split_code(src, build, out):
        files.append("shapefall.deferred.wasm")

    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (out / name).read_bytes())
    version = digest.hexdigest()[:12]
    worker = (src / "web" / "sw.js").read_text()
    worker = worker.replace("@VERSION@", version).replace("@FILES@", json.dumps(["./"] + files))
    (out / "sw.js").write_text(worker)
    for name in files + ["sw.js"]:
        if name.endswith(COMPRESSED):
            precompress(out / name)
    print("web: %s (cache shapefall-%s)" % (out, version))


if __name__ == "__main__":
    main()
