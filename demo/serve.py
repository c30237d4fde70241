#!/usr/bin/env python3
"""Static web server for the demo site, on loopback only.

    python3 demo/serve.py ROOT [--bind 127.0.0.1] [--port 6818] [--optional-port 80]

Serves the files under ROOT (the generated site's www folder). ".asp" pages are plain HTML files.
Byte ranges are honoured so that the media player can seek. Every --bind address must be a
loopback address (127.0.0.0/8); anything else is refused. The first address and the first --port
must be free; an --optional-port or a further address that cannot be bound is skipped with a note.
"""

import argparse
import functools
import http.server
import ipaddress
import os
import re
import sys
import threading

RANGE = re.compile(r"bytes=(\d*)-(\d*)$")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".asp": "text/html; charset=utf-8",
        ".html": "text/html; charset=utf-8",
        ".mp4": "video/mp4",
        ".mp3": "audio/mpeg",
    }

    def send_head(self):
        path = self.translate_path(self.path)
        wanted = self.headers.get("Range")
        if not wanted or not os.path.isfile(path):
            return super().send_head()
        size = os.path.getsize(path)
        match = RANGE.match(wanted.strip())
        if not match or (not match.group(1) and not match.group(2)):
            return super().send_head()
        if match.group(1):
            start = int(match.group(1))
            end = int(match.group(2)) if match.group(2) else size - 1
        else:  # the last N bytes
            start = max(0, size - int(match.group(2)))
            end = size - 1
        end = min(end, size - 1)
        if start > end:
            self.send_response(416)
            self.send_header("Content-Range", "bytes */%d" % size)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        f = open(path, "rb")
        f.seek(start)
        self.send_response(206)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        self.send_header("Content-Length", str(end - start + 1))
        self.end_headers()
        self._remaining = end - start + 1
        return f

    def copyfile(self, source, outputfile):
        remaining = getattr(self, "_remaining", None)
        if remaining is None:
            return super().copyfile(source, outputfile)
        self._remaining = None
        while remaining > 0:
            chunk = source.read(min(64 * 1024, remaining))
            if not chunk:
                break
            outputfile.write(chunk)
            remaining -= len(chunk)

    def end_headers(self):
        if not self.headers.get("Range"):
            self.send_header("Accept-Ranges", "bytes")
        super().end_headers()

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (self.log_date_time_string(), format % args))


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A player that drops a connection mid-file is normal; keep the log short.
        error = sys.exc_info()[1]
        if isinstance(error, (BrokenPipeError, ConnectionResetError)):
            return
        super().handle_error(request, client_address)


def loopback(text):
    try:
        address = ipaddress.ip_address(text)
    except ValueError:
        raise argparse.ArgumentTypeError("%s is not an IP address" % text)
    if address.version != 4 or not address.is_loopback:
        raise argparse.ArgumentTypeError("%s is not a loopback address (127.0.0.0/8)" % text)
    return str(address)


def main():
    parser = argparse.ArgumentParser(description="Serves the demo site on loopback.")
    parser.add_argument("root", help="the folder to serve (the demo site's www)")
    parser.add_argument("--bind", type=loopback, action="append",
                        help="loopback address to listen on (repeatable; default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=6818)
    parser.add_argument("--optional-port", type=int, action="append", default=[],
                        help="another port to listen on when it can be bound (repeatable)")
    args = parser.parse_args()

    if not os.path.isdir(args.root):
        parser.error("no such folder: %s" % args.root)
    handler = functools.partial(Handler, directory=os.path.abspath(args.root))
    addresses = args.bind or ["127.0.0.1"]

    servers = []
    for i, address in enumerate(addresses):
        for j, port in enumerate([args.port] + args.optional_port):
            try:
                servers.append(Server((address, port), handler))
            except OSError as error:
                if i == 0 and j == 0:
                    sys.exit("serve.py: cannot listen on %s:%d: %s" % (address, port, error.strerror))
                print("serve.py: skipping %s:%d (%s)" % (address, port, error.strerror),
                      file=sys.stderr, flush=True)
    for server in servers:
        host, port = server.server_address[:2]
        print("serve.py: serving %s on http://%s:%d/" % (args.root, host, port), flush=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    finally:
        for server in servers:
            server.shutdown()
            server.server_close()


if __name__ == "__main__":
    main()
