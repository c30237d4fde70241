#!/usr/bin/env python3
"""Writes a copy of an MP4 file with its index (the moov box) after the media data.

    python3 demo/moov_to_end.py IN.mp4 OUT.mp4

Many encoders write files this way; a player reading one over http has to ask the server for the
end of the file before it can play the start. The chunk offsets (stco, co64) are moved with the
media data, so the copy plays the same pictures and sound.
"""

import struct
import sys

# Boxes that hold other boxes on the way from moov to the chunk offset tables.
CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"stbl", b"edts", b"dinf", b"udta"}


def boxes(data, start, end):
    """(type, start, header size, size) of each box in data[start:end]."""
    at = start
    while at < end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        header = 8
        if size == 1:
            size = struct.unpack(">Q", data[at + 8:at + 16])[0]
            header = 16
        elif size == 0:
            size = end - at
        if size < header or at + size > end:
            sys.exit("moov_to_end.py: a box runs past its container at %d" % at)
        yield kind, at, header, size
        at += size


def shift_offsets(moov, delta):
    """Adds delta to every chunk offset in the moov box (a bytearray, changed in place)."""
    def walk(start, end):
        for kind, at, header, size in boxes(moov, start, end):
            body = at + header
            if kind in CONTAINERS:
                walk(body, at + size)
            elif kind in (b"stco", b"co64"):
                count = struct.unpack(">I", moov[body + 4:body + 8])[0]
                wide = kind == b"co64"
                step = 8 if wide else 4
                for i in range(count):
                    p = body + 8 + i * step
                    if wide:
                        value = struct.unpack(">Q", moov[p:p + 8])[0] + delta
                        moov[p:p + 8] = struct.pack(">Q", value)
                    else:
                        value = struct.unpack(">I", moov[p:p + 4])[0] + delta
                        if not 0 <= value < 1 << 32:
                            sys.exit("moov_to_end.py: an offset does not fit in 32 bits")
                        moov[p:p + 4] = struct.pack(">I", value)
    walk(0, len(moov))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    data = open(sys.argv[1], "rb").read()
    top = list(boxes(data, 0, len(data)))
    kinds = [kind for kind, _, _, _ in top]
    if kinds.count(b"moov") != 1 or kinds.count(b"mdat") != 1:
        sys.exit("moov_to_end.py: expected one moov and one mdat box")
    moov_at = kinds.index(b"moov")
    if moov_at > kinds.index(b"mdat"):
        sys.exit("moov_to_end.py: the index is already after the media data")
    _, start, _, size = top[moov_at]
    moov = bytearray(data[start:start + size])
    # Everything after the index moves forward by its size.
    shift_offsets(moov, -size)
    rest = [data[at:at + n] for kind, at, _, n in top if kind != b"moov"]
    with open(sys.argv[2], "wb") as out:
        out.write(b"".join(rest) + bytes(moov))


if __name__ == "__main__":
    main()
