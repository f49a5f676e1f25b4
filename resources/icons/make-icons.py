#!/usr/bin/env python3
"""Writes the built-in listing icons (16 x 16 GIFs) into resources/data from the pictures
below: '.' transparent, 'k' black, 'g' grey, 'y' folder yellow, 'w' white, 'b' blue."""
import pathlib
import struct

PALETTE = {'.': (255, 255, 255), 'k': (0, 0, 0), 'g': (128, 128, 128), 'y': (240, 200, 80),
           'w': (255, 255, 255), 'b': (40, 80, 200), 'r': (200, 40, 40), 'G': (60, 160, 60)}
ORDER = '.kgywbrG'

PAGE = ["..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwwwwwwwkwk...", "..kwwwwwwwkkkk..",
        "..kwwwwwwwwwwk..", "..kw{0}{0}{0}{0}{0}{0}{0}{0}wk..", "..kwwwwwwwwwwk..", "..kw{0}{0}{0}{0}{0}{0}{0}{0}wk..",
        "..kwwwwwwwwwwk..", "..kw{0}{0}{0}{0}{0}{0}{0}{0}wk..", "..kwwwwwwwwwwk..", "..kw{0}{0}{0}{0}{0}wwwwk..",
        "..kwwwwwwwwwwk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..", "................"]

ICONS = {
    'Folder': ["................", "................", ".kkkkk..........", "kyyyyyk.........",
               "kyyyyyykkkkkkkk.", "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.",
               "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.",
               "kkkkkkkkkkkkkkk.", "................", "................", "................"],
    'Text': [row.format('g') for row in PAGE],
    'HTML': [row.format('b') for row in PAGE],
    'File': [row.format('w') for row in PAGE],
    'Image': ["................", ".kkkkkkkkkkkkkk.", ".kbbbbbbbbbbbbk.", ".kbbbbbbbbywbbk.",
              ".kbbbbbbbbwwbbk.", ".kbbbbbbbbbbbbk.", ".kbbbbGbbbbbbbk.", ".kbbbGGGbbbbbbk.",
              ".kbbGGGGGbbGbbk.", ".kbGGGGGGGGGGbk.", ".kGGGGGGGGGGGGk.", ".kGGGGGGGGGGGGk.",
              ".kkkkkkkkkkkkkk.", "................", "................", "................"],
    'Mov': ["................", ".kkkkkkkkkkkkkk.", ".kwkwkwkwkwkwkk.", ".kkkkkkkkkkkkkk.",
            ".kggggggggggggk.", ".kggggrrrrggggk.", ".kgggrrrrrrgggk.", ".kgggrrrrrrgggk.",
            ".kggggrrrrggggk.", ".kggggggggggggk.", ".kkkkkkkkkkkkkk.", ".kwkwkwkwkwkwkk.",
            ".kkkkkkkkkkkkkk.", "................", "................", "................"],
    'UpArrow': ["................", ".......kk.......", "......kkkk......", ".....kkkkkk.....",
                "....kkkkkkkk....", "...kkkkkkkkkk...", "......kkkk......", "......kkkk......",
                "......kkkk......", "......kkkk......", "......kkkk......", "......kkkk......",
                "................", "................", "................", "................"],
    'Divider': ["................", "................", "................", "................",
                "......k.........", ".......k........", "........k.......", ".........k......",
                ".........k......", "........k.......", ".......k........", "......k.........",
                "................", "................", "................", "................"],
}


def lzw_uncompressed(indexes, min_code_size):
    """LZW data that never grows its code size: a clear code before the table would grow."""
    clear = 1 << min_code_size
    end = clear + 1
    width = min_code_size + 1
    codes = []
    room = (1 << width) - (clear + 2) - 1
    for n, index in enumerate(indexes):
        if n % room == 0:
            codes.append(clear)
        codes.append(index)
    codes.append(end)
    bits = 0
    count = 0
    out = bytearray()
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return blocks + b'\x00'


def gif(rows):
    height, width = len(rows), len(rows[0])
    palette = b''.join(bytes(PALETTE[c]) for c in ORDER)
    header = b'GIF89a' + struct.pack('<HHBBB', width, height, 0xF2, 0, 0) + palette
    control = b'\x21\xF9\x04\x01\x00\x00\x00\x00'  # index 0 is transparent
    descriptor = b'\x2C' + struct.pack('<HHHHB', 0, 0, width, height, 0)
    pixels = [ORDER.index(c) for row in rows for c in row]
    return header + control + descriptor + bytes([3]) + lzw_uncompressed(pixels, 3) + b'\x3B'


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / 'data'
    for name, rows in ICONS.items():
        assert len(rows) == 16 and all(len(r) == 16 for r in rows), name
        (out / (name + '.gif')).write_bytes(gif(rows))


if __name__ == '__main__':
    main()
