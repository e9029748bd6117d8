#!/usr/bin/env python3
"""Serves the browser build (make serve): the site's files with the content types a browser insists on
(application/wasm for streaming compilation, the manifest's, JavaScript for the service worker), in the
best encoding the browser accepts (brotli, else gzip: the copies web/make_site.py keeps beside each file,
FILE.br and FILE.gz, sent as they are; a file without its copy is gzipped once and kept in memory), and
never cached by the browser's HTTP cache (the service worker keeps the offline copy). On 127.0.0.1 unless
HOST says otherwise (HOST=0.0.0.0 reaches it from a phone)."""
import email.utils
import gzip
import http.server
import io
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".json": "application/json",
}
COMPRESS = {".html", ".js", ".wasm", ".data", ".webmanifest", ".json"}


class Handler(http.server.SimpleHTTPRequestHandler):
    cache = {}

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def encodings(self):
        """The encodings the request accepts (q=0 refuses one), best first."""
        accepted = set()
        for part in self.headers.get("Accept-Encoding", "").split(","):
            name, _, params = part.strip().partition(";")
            q = params.strip()
            if q.startswith("q=") and q[2:].strip() in ("0", "0.0", "0.00", "0.000"):
                continue
            accepted.add(name.strip().lower())
        return [e for e in ("br", "gzip") if e in accepted]

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        ext = os.path.splitext(path)[1]
        if ext not in COMPRESS or not os.path.isfile(path) or not self.path.startswith("/") \
                or ".." in self.path:
            return super().send_head()
        encodings = self.encodings()
        if not encodings:
            return super().send_head()
        stamp = os.stat(path).st_mtime_ns
        modified = email.utils.formatdate(os.stat(path).st_mtime, usegmt=True)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if email.utils.parsedate_to_datetime(since).timestamp() >= int(os.stat(path).st_mtime):
                    self.send_response(304)
                    self.end_headers()
                    return None
            except (TypeError, ValueError):
                pass
        body, encoding = None, None
        for e in encodings:
            kept = path + (".br" if e == "br" else ".gz")
            if os.path.isfile(kept) and os.stat(kept).st_mtime_ns >= stamp:
                with open(kept, "rb") as f:
                    body, encoding = f.read(), e
                break
        if body is None:
            if "gzip" not in encodings:
                return super().send_head()
            hit = self.cache.get(path)
            if not hit or hit[0] != stamp:
                with open(path, "rb") as f:
                    hit = (stamp, gzip.compress(f.read(), 9))
                self.cache[path] = hit
            body, encoding = hit[1], "gzip"
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Last-Modified", modified)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("X-Decoded-Length", str(os.path.getsize(path)))  # for the page's progress bar
        self.end_headers()
        return io.BytesIO(body)

    def log_message(self, fmt, *args):
        if os.environ.get("QUIET") != "1":
            super().log_message(fmt, *args)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "build-web"
    host = os.environ.get("HOST", "127.0.0.1")
    port = int(os.environ.get("PORT", "8080"))
    os.chdir(root)
    server = http.server.ThreadingHTTPServer((host, port), Handler)
    print("shapefall: serving %s on http://%s:%d/" % (root, host, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
