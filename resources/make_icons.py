#!/usr/bin/env python3
"""Draws the setup's two icons and writes them as .ico files beside this script.

kelvara.ico: the window icon (16, 24, 32 and 48 pixels, for 96 to 144 pixels per inch): a blue tile with a white "K".
plug.ico:    the picture beside the caption, 32 x 32 at 96 pixels per inch (40 and 48 for 120 and 144): a plug on an amber disc.
Run it again after changing a drawing; the .ico files are committed.
"""
import os
import struct
import zlib


def tile_with_k(size):
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    margin = max(1, size // 16)
    radius = size // 5
    for y in range(size):
        for x in range(size):
            inside = margin <= x < size - margin and margin <= y < size - margin
            cx = min(max(x, margin + radius), size - margin - radius - 1)
            cy = min(max(y, margin + radius), size - margin - radius - 1)
            if inside and (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2:
                shade = 160 + (95 * y) // size
                px[y][x] = (30, 70, shade, 255)
    stroke = max(2, size // 8)
    left = size * 5 // 16
    top, bottom = size * 4 // 16, size * 12 // 16
    for y in range(top, bottom):
        for x in range(left, left + stroke):
            px[y][x] = (255, 255, 255, 255)
        # the two arms of the K meet at the middle of the stem
        middle = (top + bottom) // 2
        reach = abs(y - middle) * (size * 6 // 16) // (middle - top)
        for x in range(left + stroke + reach - stroke // 2, left + stroke + reach + stroke // 2 + 1):
            if x < size - margin:
                px[y][x] = (255, 255, 255, 255)
    return px


def plug(size=32):
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            if (x - c) ** 2 + (y - c) ** 2 <= (size / 2 - 1) ** 2:
                px[y][x] = (250, 180, 40, 255)

    def at(n):  # a place drawn for 32 pixels, at this size
        return n * size // 32

    dark = (60, 60, 70, 255)
    for y in range(at(9), at(20)):          # the plug's body
        for x in range(at(10), at(22)):
            px[y][x] = dark
    for y in range(at(4), at(9)):           # two pins
        for x in [*range(at(12), at(14)), *range(at(18), at(20))]:
            px[y][x] = (200, 200, 210, 255)
    for y in range(at(20), at(28)):         # the cable
        for x in range(at(15), at(17)):
            px[y][x] = dark
    return px


def indexed_bitmap_entry(px):
    """The image as a bitmap of palette indexes (4 bits for up to 16 colours, else
    8) with its transparency mask: exact for these drawings, whose pixels are
    either opaque or clear, and a tenth of a 32-bit bitmap. Loaded without
    decoding, unlike PNG, whose decoder costs a start of the setup time."""
    size = len(px)
    colours = sorted({p[:3] for row in px for p in row if p[3]})
    if len(colours) > 256:
        raise ValueError("too many colours for a palette")
    bits = 4 if len(colours) <= 16 else 8
    index = {c: i for i, c in enumerate(colours)}
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, 0, 0, 0, len(colours), 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    pixels = b""
    mask = b""
    for row in reversed(px):
        indexes = [index[p[:3]] if p[3] else 0 for p in row]
        if bits == 4:
            indexes += [0] * (len(indexes) % 2)
            line = bytes((indexes[i] << 4) | indexes[i + 1] for i in range(0, len(indexes), 2))
        else:
            line = bytes(indexes)
        pixels += line + b"\0" * (-len(line) % 4)
        clear = 0
        for x, p in enumerate(row):
            if not p[3]:
                clear |= 1 << (size - 1 - x)
        line = clear.to_bytes((size + 7) // 8, "big")
        mask += line + b"\0" * (-len(line) % 4)
    return header + palette + pixels + mask, bits


def png_entry(px):
    """The image as PNG, which icons hold since Windows Vista: far smaller than a bitmap."""
    size = len(px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(v for pixel in px[y] for v in pixel) for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def write_ico(path, images):
    # The sizes shown at 96 pixels per inch (16 and 32) and at 120 (24) as
    # palette bitmaps, the larger ones as PNG, which is smaller still there.
    entries = [indexed_bitmap_entry(px) if len(px) <= 32 else (png_entry(px), 32) for px in images]
    blobs = [blob for blob, _ in entries]
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for px, (blob, bits) in zip(images, entries):
        out += struct.pack("<BBBBHHII", len(px) % 256, len(px) % 256, 0, 0, 1, bits, len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(blobs))


here = os.path.dirname(os.path.abspath(__file__))
write_ico(os.path.join(here, "kelvara.ico"), [tile_with_k(16), tile_with_k(24), tile_with_k(32), tile_with_k(48)])
write_ico(os.path.join(here, "plug.ico"), [plug(32), plug(40), plug(48)])
