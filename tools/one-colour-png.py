#!/usr/bin/env python3
"""A PNG of one colour: one-colour-png.py WIDTH HEIGHT > file.png

Compressed row by row, so that even 16000 x 16000 pixels (768 MB of RGB) need no more memory
than a row, and the file stays under a megabyte: what a picture bomb looks like on the wire.
"""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    out = sys.stdout.buffer
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
    row = b"\x00" + b"\x30\x60\x90" * width
    packer = zlib.compressobj(9)
    data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    out.write(chunk(b"IDAT", data))
    out.write(chunk(b"IEND", b""))


main()
