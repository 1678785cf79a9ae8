#!/usr/bin/python3
"""Draws the application icon (a calendar sheet) and writes icon-<n>.png and icon.ico.

Run by hand when the artwork changes; the build uses the committed files.
Usage: make_icons.py [output directory]   (default: this script's directory)
"""

import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 32, 48, 64, 128, 256)
SAMPLES = 4  # per axis, for smooth edges

BLUE = (0x21, 0x65, 0x83)
NAVY = (0x14, 0x2A, 0x3B)
SLATE = (0x28, 0x53, 0x6C)
WHITE = (0xFF, 0xFF, 0xFF)


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


# Shapes in unit coordinates, drawn back to front.
def shapes():
    yield rounded_rect(0.06, 0.12, 0.94, 0.94, 0.12), NAVY          # sheet outline
    yield rounded_rect(0.12, 0.18, 0.88, 0.88, 0.07), WHITE         # page
    yield rounded_rect(0.12, 0.18, 0.88, 0.38, 0.07), BLUE          # header band
    yield rounded_rect(0.12, 0.30, 0.88, 0.38, 0.0), BLUE           # square off the band's foot
    for x in (0.28, 0.64):                                          # binder rings
        yield rounded_rect(x, 0.04, x + 0.08, 0.26, 0.04), NAVY
    for row in range(2):                                            # days
        for col in range(3):
            x = 0.20 + col * 0.21
            y = 0.47 + row * 0.20
            colour = BLUE if (row, col) == (1, 2) else SLATE
            yield rounded_rect(x, y, x + 0.17, y + 0.15, 0.03), colour


def render(size):
    layers = list(shapes())
    pixels = bytearray()
    step = 1.0 / (size * SAMPLES)
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px * SAMPLES + sx + 0.5) * step
                    y = (py * SAMPLES + sy + 0.5) * step
                    for inside, colour in reversed(layers):
                        if inside(x, y):
                            for i in range(3):
                                acc[i] += colour[i]
                            acc[3] += 1.0
                            break
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha == 0:
                pixels += b"\0\0\0\0"
            else:
                pixels += bytes(round(acc[i] / acc[3]) for i in range(3))
                pixels.append(round(alpha * 255))
    return bytes(pixels)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(size, rgba):
    raw = b"".join(b"\0" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        side = 0 if size == 256 else size  # the format writes 256 as 0
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    out_dir = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    images = []
    for size in SIZES:
        data = png(size, render(size))
        (out_dir / f"icon-{size}.png").write_bytes(data)
        images.append((size, data))
    (out_dir / "icon.ico").write_bytes(ico(images))


if __name__ == "__main__":
    main()
