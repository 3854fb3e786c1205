#!/usr/bin/env python3
"""Serves the browser page (build-web/page) over HTTP and prints its address.

    serve.py [--dir DIR] [--host 127.0.0.1] [--port 8080]

127.0.0.1 is this machine only; `--host 0.0.0.0` lets a phone on the same network open the
address with this machine's own network address instead of 127.0.0.1. Port 0 takes a free one.
"""
import argparse
import functools
import http.server
import os
import sys

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".html": "text/html; charset=utf-8",
    ".css": "text/css",
    ".png": "image/png",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        # The service worker keeps the page; the browser's own cache must not keep old builds.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("GF_SERVE_LOG"):
            super().log_message(fmt, *args)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="Serve the Glassfall page.")
    ap.add_argument("--dir", default=os.path.join(here, "..", "..", "build-web", "page"))
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=8080)
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        print("serve: no page in %s; build it with 'bash tools/setup.sh web'." % args.dir,
              file=sys.stderr)
        return 1
    handler = functools.partial(Handler, directory=os.path.abspath(args.dir))
    server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    host, port = server.server_address[:2]
    print("Glassfall is served at http://%s:%d/  (Ctrl+C stops it)" % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
