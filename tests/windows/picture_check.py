#!/usr/bin/env python3
"""Checks that a PNG holds a drawn window, not a blank or one-colour area:
at least the given size and a number of distinct colours. Reads the PNG
with the standard library alone (8-bit RGB or RGBA, as Qt writes them).
Usage: picture_check.py FILE.png MIN_WIDTH MIN_HEIGHT MIN_COLOURS"""
import struct
import sys
import zlib


def pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise SystemExit(f"{path}: depth {depth} colour type {colour} interlace {interlace} not read here")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b = previous[x]
            c = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, step, rows


def main():
    path, min_width, min_height, min_colours = sys.argv[1], *map(int, sys.argv[2:5])
    width, height, step, rows = pixels(path)
    colours = set()
    for row in rows:
        for x in range(0, len(row), step):
            colours.add(row[x:x + 3])
    print(f"{path}: {width}x{height}, {len(colours)} colours")
    if width < min_width or height < min_height or len(colours) < min_colours:
        raise SystemExit(f"{path}: expected at least {min_width}x{min_height} and {min_colours} colours")


main()
