#!/usr/bin/env python3
"""Static web server for the demo site, on loopback only.

    python3 demo/serve.py ROOT [--bind 127.0.0.1] [--port 6818] [--optional-port 80]

Serves the files under ROOT (the generated site's www folder). ".asp" pages are plain HTML files.
Byte ranges are answered as the site's web server answers them (206 with one range or several,
416 when none can be served, If-Range honoured), on connections kept open, so that the media
player can seek and can read a clip whose index is at its end. --port 0 takes a port the system
chooses; the address line printed names it. Every --bind address must be a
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

RANGE_SPEC = re.compile(r"^(\d*)-(\d*)$")


def wanted_ranges(header, size):
    """The byte ranges a Range header asks for, as (first, last) pairs within a file of that
    size: None when the header is to be ignored (not bytes, or not well formed), [] when no
    range can be satisfied."""
    unit, _, specs = header.partition("=")
    if unit.strip().lower() != "bytes" or not specs.strip():
        return None
    ranges = []
    for spec in specs.split(","):
        match = RANGE_SPEC.match(spec.strip())
        if not match or not (match.group(1) or match.group(2)):
            return None
        if match.group(1):
            first = int(match.group(1))
            last = int(match.group(2)) if match.group(2) else size - 1
            if match.group(2) and last < first:
                return None
        else:  # the last N bytes
            first = max(0, size - int(match.group(2)))
            last = size - 1
            if int(match.group(2)) == 0:
                continue
        if first < size:
            ranges.append((first, min(last, size - 1)))
    return ranges


class Handler(http.server.SimpleHTTPRequestHandler):
    # As the site's web server: connections are kept open between requests, and every file
    # answer carries its validators and "Accept-Ranges: bytes".
    protocol_version = "HTTP/1.1"
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".asp": "text/html; charset=utf-8",
        ".html": "text/html; charset=utf-8",
        ".mp4": "video/mp4",
        ".mp3": "audio/mpeg",
    }

    def send_head(self):
        path = self.translate_path(self.path)
        if self.path.endswith("/") or not os.path.isfile(path):
            return super().send_head()
        try:
            f = open(path, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        stat = os.fstat(f.fileno())
        size = stat.st_size
        etag = '"%x-%x"' % (stat.st_mtime_ns, size)
        modified = self.date_time_string(int(stat.st_mtime))
        ranges = None
        wanted = self.headers.get("Range")
        if wanted:
            ranges = wanted_ranges(wanted, size)
            # A range of another version of the file is not sent: the whole file is.
            validator = self.headers.get("If-Range")
            if validator and validator.strip() not in (etag, modified):
                ranges = None
        self._parts = None
        if ranges == []:
            f.close()
            self.send_response(416)
            self.send_header("Content-Range", "bytes */%d" % size)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        kind = self.guess_type(path)
        if ranges is None:
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(size))
            self._parts = [(0, size)]
        elif len(ranges) == 1:
            first, last = ranges[0]
            self.send_response(206)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, size))
            self.send_header("Content-Length", str(last - first + 1))
            self._parts = [(first, last - first + 1)]
        else:
            boundary = "siteclient-%s" % etag.strip('"')
            self._parts = []
            length = 0
            for first, last in ranges:
                head = ("--%s\r\nContent-Type: %s\r\nContent-Range: bytes %d-%d/%d\r\n\r\n"
                        % (boundary, kind, first, last, size)).encode("ascii")
                self._parts += [head, (first, last - first + 1), b"\r\n"]
                length += len(head) + last - first + 1 + 2
            tail = ("--%s--\r\n" % boundary).encode("ascii")
            self._parts.append(tail)
            length += len(tail)
            self.send_response(206)
            self.send_header("Content-Type", "multipart/byteranges; boundary=%s" % boundary)
            self.send_header("Content-Length", str(length))
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Last-Modified", modified)
        self.send_header("ETag", etag)
        self.end_headers()
        return f

    def copyfile(self, source, outputfile):
        parts, self._parts = getattr(self, "_parts", None), None
        if parts is None:
            return super().copyfile(source, outputfile)
        for part in parts:
            if isinstance(part, bytes):
                outputfile.write(part)
                continue
            first, remaining = part
            source.seek(first)
            while remaining > 0:
                chunk = source.read(min(64 * 1024, remaining))
                if not chunk:
                    break
                outputfile.write(chunk)
                remaining -= len(chunk)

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
