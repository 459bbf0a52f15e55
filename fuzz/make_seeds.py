#!/usr/bin/env python3
"""Writes the hand-made binary seeds of the ".bmp" and clipboard corpora (run from fuzz/)."""

import struct


def bmp(width, height, bits, pixels, colors=None, compression=0, top_down=False):
    """A BMP file with a BITMAPINFOHEADER; pixels are the row bytes as stored, padded."""
    colors = colors if colors is not None else []
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colors)
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits,
                       compression, len(pixels), 0, 0, len(colors), 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + table + pixels


def padded(rows):
    out = b""
    for row in rows:
        out += row + b"\0" * (-len(row) % 4)
    return out


STATES = [(255, 255, 255), (255, 0, 0), (0, 0, 255), (0, 255, 0)]
GRAY = [(i, i, i) for i in range(256)]

seeds = {
    # As the program writes a field: 8 bits, 256 colours, bottom-up; states 0..3 and a foreign 7.
    "bmp/field-8bit.bmp": bmp(5, 3, 8, padded([b"\0\1\2\3\7", b"\1\1\1\0\0", b"\0\0\0\0\1"]),
                             STATES + GRAY[4:]),
    "bmp/top-down-8bit.bmp": bmp(3, 2, 8, padded([b"\1\0\1", b"\0\1\0"]), STATES, top_down=True),
    "bmp/mono-1bit.bmp": bmp(9, 2, 1, padded([b"\xa5\x80", b"\x5a\x00"]), [(0, 0, 0), (255, 255, 255)]),
    "bmp/nibbles-4bit.bmp": bmp(3, 2, 4, padded([b"\x01\x20", b"\x30\x10"]), STATES),
    "bmp/rle8.bmp": bmp(4, 2, 8, b"\x04\x01\x00\x00\x02\x00\x02\x03\x00\x01", STATES, compression=1),
    "bmp/truecolor-24bit.bmp": bmp(2, 2, 24, padded([b"\xff\xff\xff\x00\x00\xff",
                                                     b"\x00\xff\x00\xff\x00\x00"])),
    "bmp/short-pixels.bmp": bmp(64, 64, 8, b"\1" * 10, STATES),
}


def clip(field_w, field_h, left, top, w, h, cells):
    """Setup bytes of the clipboard target, then a CF_CELLS block."""
    return bytes([field_w - 1, field_h - 1, left & 0xFF, top & 0xFF]) + struct.pack("<ii", w, h) + cells


seeds.update({
    "clipboard/3x2-at-origin": clip(10, 10, 0, 0, 3, 2, b"\1\2\3\0\1\0"),
    "clipboard/5x5-at-right-edge": clip(8, 8, 6, 1, 5, 5, bytes(range(25))),
    "clipboard/clipped-left-top": clip(6, 6, -2, -1, 4, 3, bytes(range(1, 13))),
    "clipboard/wholly-left": clip(6, 6, -5, 0, 3, 1, b"\1\1\1"),
    "clipboard/target-beyond-field": clip(4, 4, 4, 0, 1, 1, b"\1"),
    "clipboard/block-too-short": clip(4, 4, 0, 0, 3, 3, b"\1\1"),
    "clipboard/negative-width": clip(4, 4, 0, 0, -1, 2, b"\1\1"),
    "clipboard/empty-region": clip(4, 4, 1, 1, 0, 5, b""),
    "clipboard/header-cut": bytes([3, 3, 0, 0]) + b"\3\0\0",
})

for name, data in seeds.items():
    with open("corpus/" + name, "wb") as f:
        f.write(data)
