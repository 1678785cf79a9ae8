#!/usr/bin/python3
"""Decodes the 16x16 image of an .ico file into C++ source holding its RGBA bytes.

Usage: embed_window_icon.py <icon.ico> <output.cpp>
Accepts PNG images of 8-bit RGBA without interlacing, which is what icon.ico holds.
"""

import struct
import sys
import zlib

SIDE = 16


def fail(message):
    sys.exit(f"embed_window_icon: {message}")


def entry_16(ico):
    reserved, kind, count = struct.unpack_from("<HHH", ico, 0)
    if reserved != 0 or kind != 1:
        fail("not an icon file")
    for i in range(count):
        width, height, _, _, _, _, length, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        if (width, height) == (SIDE, SIDE):
            return ico[offset:offset + length]
    fail("no 16x16 image")


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("16x16 image is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack_from(">I", data, pos)
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    if header != (SIDE, SIDE, 8, 6, 0, 0, 0):
        fail(f"unexpected PNG header {header}")
    raw = zlib.decompress(idat)
    stride = SIDE * 4
    rows, prev = [], bytes(stride)
    for y in range(SIDE):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 4] if x >= 4 else 0
            up = prev[x]
            up_left = prev[x - 4] if x >= 4 else 0
            predictor = (0, left, up, (left + up) // 2, paeth(left, up, up_left))[kind]
            line[x] = (line[x] + predictor) & 0xFF
        rows.append(bytes(line))
        prev = line
    return b"".join(rows)


def main():
    if len(sys.argv) != 3:
        fail("usage: embed_window_icon.py <icon.ico> <output.cpp>")
    with open(sys.argv[1], "rb") as f:
        pixels = decode_png(entry_16(f.read()))
    lines = ",\n".join(
        "    " + ", ".join(f"0x{b:02x}" for b in pixels[i:i + 16]) for i in range(0, len(pixels), 16))
    source = (
        "// Generated from icon.ico by embed_window_icon.py; do not edit.\n"
        '#include "config/window_icon.hpp"\n\n'
        "namespace lindvor::config {\n\n"
        "const std::array<std::uint8_t, 1024> window_icon_rgba = {\n"
        f"{lines}}};\n\n"
        "}  // namespace lindvor::config\n")
    with open(sys.argv[2], "w", encoding="ascii") as f:
        f.write(source)


if __name__ == "__main__":
    main()
