#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<name>/.

Small files of every structure the readers know, made here rather than taken
from anywhere: run it again after changing it and commit what it writes.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- bitmaps -----------------------------------------------------------------

def info40(w, h, bpp, compression=0, used=0):
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, compression, 0, 2835, 2835, used, 0)


def info_large(size, w, h, bpp, compression, masks, alpha=0xFF000000):
    head = struct.pack("<IiiHHIIiiII", size, w, h, 1, bpp, compression, 0, 2835, 2835, 0, 0)
    head += struct.pack("<IIII", *masks, alpha)
    if size >= 108:
        head += b"BGRs" + bytes(36 + 12)
    if size == 124:
        head += struct.pack("<IIII", 4, 0, 0, 0)
    return head


def core12(w, h, bpp):
    return struct.pack("<IHHHH", 12, w, h, 1, bpp)


def table(entries, size=4):
    out = b""
    for i in range(entries):
        entry = bytes([(i * 3) & 255, (255 - i) & 255, (i * 17) & 255])
        out += entry + (b"\0" if size == 4 else b"")
    return out


def rows(w, h, bpp, seed=1):
    stride = ((w * bpp + 31) // 32) * 4
    return bytes(((x * 7 + y * 13 + seed) & 255) for y in range(h) for x in range(stride))


def bmp(info, rest, gap=0, offset=None):
    before = len(rest[0])
    body = rest[0] + b"\xEE" * gap + rest[1]
    true_offset = 14 + len(info) + before + gap
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(body), 0, 0,
                               true_offset if offset is None else offset) + info + body


def bitmaps():
    masks565 = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    rle8 = bytes([3, 1, 0, 3, 2, 3, 4, 0, 0, 2, 1, 1, 2, 5, 0, 0, 0, 1])
    rle4 = bytes([5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 2, 1, 0, 3, 0x77, 0, 1])
    return {
        "1bit.bmp": bmp(info40(9, 3, 1), (table(2), rows(9, 3, 1))),
        "4bit.bmp": bmp(info40(5, 3, 4), (table(16), rows(5, 3, 4))),
        "4bit_used.bmp": bmp(info40(5, 2, 4, 0, 5), (table(5), rows(5, 2, 4))),
        "8bit.bmp": bmp(info40(3, 3, 8, 0, 20), (table(20), rows(3, 3, 8))),
        "8bit_topdown.bmp": bmp(info40(3, -2, 8, 0, 9), (table(9), rows(3, 2, 8))),
        "16bit_555.bmp": bmp(info40(3, 2, 16), (b"", rows(3, 2, 16))),
        "16bit_565.bmp": bmp(info40(3, 2, 16, 3), (masks565, rows(3, 2, 16))),
        "24bit.bmp": bmp(info40(3, 2, 24), (b"", rows(3, 2, 24))),
        "24bit_short.bmp": bmp(info40(3, 4, 24), (b"", rows(3, 1, 24))),
        "32bit.bmp": bmp(info40(2, 2, 32), (b"", rows(2, 2, 32))),
        "32bit_fields.bmp": bmp(info40(2, 2, 32, 3), (struct.pack("<III", 0xFF, 0xFF00, 0xFF0000), rows(2, 2, 32))),
        "32bit_alphafields.bmp": bmp(info40(2, 1, 32, 6),
                                     (struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000), rows(2, 1, 32))),
        "v4_565.bmp": bmp(info_large(108, 2, 2, 16, 3, (0xF800, 0x07E0, 0x001F)), (b"", rows(2, 2, 16))),
        "v5_masks_gap.bmp": bmp(info_large(124, 2, 1, 32, 3, (0xFF000000, 0xFF0000, 0xFF00)),
                                (struct.pack("<III", 0xFF000000, 0xFF0000, 0xFF00), rows(2, 1, 32))),
        "core_short_table.bmp": bmp(core12(3, 2, 8), (table(7, 3), rows(3, 2, 8))),
        "core_1bit.bmp": bmp(core12(4, 1, 1), (table(2, 3), rows(4, 1, 1))),
        "gap_24bit.bmp": bmp(info40(2, 2, 24), (b"", rows(2, 2, 24)), gap=6),
        "offset_zero.bmp": bmp(info40(2, 1, 24), (b"", rows(2, 1, 24)), offset=0),
        "rle8.bmp": bmp(info40(6, 3, 8, 1, 6), (table(6), rle8)),
        "rle8_gap.bmp": bmp(info40(6, 3, 8, 1, 6), (table(6), rle8), gap=3),
        "rle4.bmp": bmp(info40(5, 3, 4, 2), (table(16), rle4)),
    }


def alpha_bitmaps():
    """Bitmaps whose header declares an alpha mask: the picture keeps the
    opacity of their pixels."""
    bgr = (0xFF0000, 0xFF00, 0xFF)
    fields1555 = struct.pack("<IIII", 0x7C00, 0x03E0, 0x001F, 0x8000)
    return {
        "v4_alpha.bmp": bmp(info_large(108, 3, 2, 32, 3, bgr), (b"", rows(3, 2, 32))),
        "v4_alpha_short.bmp": bmp(info_large(108, 3, 4, 32, 3, bgr), (b"", rows(3, 1, 32))),
        "v4_alpha_opaque.bmp": bmp(info_large(108, 2, 1, 32, 3, bgr),
                                   (b"", bytes([16, 32, 48, 255, 64, 80, 96, 255]))),
        "v5_rgba.bmp": bmp(info_large(124, 2, -2, 32, 3, (0xFF, 0xFF00, 0xFF0000)), (b"", rows(2, 2, 32))),
        "v3_alpha_low_byte.bmp": bmp(info_large(56, 2, 2, 32, 3, (0xFF000000, 0xFF0000, 0xFF00), 0xFF),
                                     (b"", rows(2, 2, 32))),
        "v4_1555.bmp": bmp(info_large(108, 3, 2, 16, 3, (0x7C00, 0x03E0, 0x001F), 0x8000), (b"", rows(3, 2, 16))),
        "v4_4444.bmp": bmp(info_large(108, 2, 2, 16, 3, (0x0F00, 0x00F0, 0x000F), 0xF000), (b"", rows(2, 2, 16))),
        "alphafields_1555_short.bmp": bmp(info40(3, -3, 16, 6), (fields1555, rows(3, 1, 16))),
    }


def sets(grid, picture):
    return struct.pack("<7i", *grid, len(picture)) + picture


# --- PNG -----------------------------------------------------------------------

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(w, h, depth, colour, extra=b"", interlace=0, plte=None):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bits = depth * channels

    def raw(pw, ph, seed):
        stride = (pw * bits + 7) // 8
        out = b""
        for y in range(ph):
            out += bytes([y % 5]) + bytes(((x * 11 + y * 5 + seed) & 255) for x in range(stride))
        return out

    if interlace:
        data = b""
        for i, (x0, y0, dx, dy) in enumerate(ADAM7):
            pw = (w - x0 + dx - 1) // dx if w > x0 else 0
            ph = (h - y0 + dy - 1) // dy if h > y0 else 0
            if pw and ph:
                data += raw(pw, ph, i)
    else:
        data = raw(w, h, 0)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace))
    if colour == 3:
        out += chunk(b"PLTE", plte if plte is not None else table(1 << depth, 3))
    out += extra + chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b"")
    return out


def alpha_pngs():
    """Files that mark pixels transparent with a tRNS chunk (each key is a
    pixel of the first row), and interlaced alpha channels."""
    return {
        "grey_key2.png": png(5, 2, 2, 0, extra=chunk(b"tRNS", b"\0\0")),
        "grey_key8.png": png(3, 2, 8, 0, extra=chunk(b"tRNS", struct.pack(">H", 11))),
        "grey_key16.png": png(2, 2, 16, 0, extra=chunk(b"tRNS", struct.pack(">H", 0x000B))),
        "rgb_key8.png": png(3, 2, 8, 2, extra=chunk(b"tRNS", struct.pack(">HHH", 0, 11, 22))),
        "rgb_key16.png": png(2, 2, 16, 2, extra=chunk(b"tRNS", struct.pack(">HHH", 0x000B, 0x1621, 0x2C37))),
        "palette8_alpha.png": png(4, 3, 8, 3, extra=chunk(b"tRNS", bytes([0, 64, 128, 255, 7])), plte=table(20, 3)),
        "palette1_alpha.png": png(9, 2, 1, 3, extra=chunk(b"tRNS", b"\0")),
        "interlaced_rgba.png": png(7, 6, 8, 6, interlace=1),
        "interlaced_grey_alpha16.png": png(3, 5, 16, 4, interlace=1),
    }


def pngs():
    text = chunk(b"tEXt", b"Comment\0seed")
    return {
        "grey1.png": png(9, 2, 1, 0),
        "grey2.png": png(5, 3, 2, 0),
        "grey4.png": png(3, 2, 4, 0),
        "grey8.png": png(3, 2, 8, 0, extra=text),
        "grey16.png": png(2, 2, 16, 0),
        "grey_alpha8.png": png(2, 2, 8, 4),
        "grey_alpha16.png": png(2, 1, 16, 4),
        "rgb8.png": png(3, 3, 8, 2, extra=chunk(b"gAMA", struct.pack(">I", 45455))),
        "rgb16.png": png(2, 2, 16, 2),
        "rgba8.png": png(2, 3, 8, 6),
        "rgba16.png": png(2, 1, 16, 6),
        "palette1.png": png(10, 2, 1, 3),
        "palette2.png": png(5, 2, 2, 3),
        "palette4.png": png(3, 3, 4, 3, extra=chunk(b"tRNS", b"\0\x80")),
        "palette8_short.png": png(3, 2, 8, 3, plte=table(5, 3)),
        "interlaced_rgb.png": png(9, 9, 8, 2, interlace=1),
        "interlaced_palette4.png": png(5, 7, 4, 3, interlace=1),
        # A palette image with a transparent entry, which is written indexed
        # again, and the same file cut short in its image data.
        "palette2_transparent_entry.png": png(6, 3, 2, 3, extra=chunk(b"tRNS", b"\xff\0")),
        "palette2_cut_short.png": png(6, 3, 2, 3, extra=chunk(b"tRNS", b"\xff\0"))[:-20],
    }


# --- INI and clipboard --------------------------------------------------------

INIS = {
    "written.setPre": b"[ColorsTS]\r\nForegroundColor_A=255\r\nForegroundColor_R=18\r\nForegroundColor_G=52\r\n"
                      b"ForegroundColor_B=86\r\nBackgroundColor_A=0\r\nBackgroundColor_R=255\r\n"
                      b"BackgroundColor_G=128\r\nBackgroundColor_B=1\r\n\r\n",
    "edited.setPre": b"; before any section\n[other]\nkey=value\nno equals sign here\n[colorsts]\n"
                     b"foregroundcolor_r=$FF\rForegroundColor_G = 3\nBackgroundColor_B=0x10\n"
                     b"BackgroundColor_A=-1\nForegroundColor_A=300\n[ColorsTS]\nForegroundColor_B=7\n",
    "empty.setPre": b"",
    # "[=]" reads as a section; written as the key "[" with the value "]" it
    # would read back as one.
    "section_header_key.setPre": b"[=]\r\n[ColorsTS]\r\nForegroundColor_R=255\r\n[=]\r\nBackgroundColor_R=255\r\n",
}


# The presets file: the shipped one, and lines that stop at each way a field
# can fail.
PRESETS = {
    "shipped.Conv5Pre": None,  # read from resources/ below
    "malformed.Conv5Pre": b"Short,1,2,3\r\nNotANumber," + b"1," * 12 + b"x," + b"1," * 12 + b"1\r\n"
                          b"NoDivider," + b"1," * 25 + b"\r\n\r\nSigns,+1,-1," + b"0," * 23 + b"-0\n"
                          b"Huge,99999999999," + b"0," * 24 + b"1\rEmptyName\r,\r\n",
    "empty.Conv5Pre": b"",
    # A field far longer than a message quotes.
    "long_field.Conv5Pre": b"Long," + b"7" * 4096 + b"x," + b"1," * 24 + b"1\r\n",
}


# --- recovery copies ------------------------------------------------------------

def recovery(name, grid, rect, cell, picture, version=1, tail=b""):
    """A recovery copy: the file name, grid, cell rectangle, the cell as
    (width, height) with patterned pixels, a bitmap file and the optional
    blocks after it."""
    w, h = cell
    encoded = name.encode("utf-8")
    payload = struct.pack("<I", len(encoded)) + encoded + struct.pack("<10i", *grid, *rect)
    payload += struct.pack("<ii", w, h) + b"".join(struct.pack("<I", (i * 2654435761) & 0xFFFFFFFF) for i in range(w * h))
    payload += struct.pack("<Q", len(picture)) + picture + tail
    return b"TSRECOV\x1a" + struct.pack("<IIQ", version, zlib.crc32(payload), len(payload)) + payload


def recoveries():
    b = bitmaps()
    return {
        "nothing.tsrecovery": recovery("", (16, 16, 16, 0, 30, 16), (0, 0, 0, 0), (0, 0), b""),
        "24bit.tsrecovery": recovery("/home/ana/tiles.sets", (2, 1, 2, 0, 1, 2), (0, 1, 2, 2), (2, 1), b["24bit.bmp"]),
        "8bit_unicode.tsrecovery": recovery("/tmp/\u00e9t\u00e9 \u65e5\u672c \U0001F600.sets", (1, 1, 1, 0, 3, 3),
                                            (2, 2, 3, 3), (1, 1), b["8bit.bmp"]),
        "rle8.tsrecovery": recovery("rle.sets", (3, 3, 3, 1, 1, 2), (4, -1, 7, 2), (3, 3), b["rle8.bmp"]),
        "1bit_extreme_grid.tsrecovery": recovery("x", (-2**31, 2**31 - 1, 0, -7, 1, 1), (2**31 - 1, -2**31, 0, 0),
                                                 (9, 1), b["1bit.bmp"]),
        "16bit_565_no_cell.tsrecovery": recovery("", (3, 2, 3, 0, 1, 1), (0, 0, 3, 2), (0, 0), b["16bit_565.bmp"]),
        "cell_without_picture.tsrecovery": recovery("new", (4, 4, 4, 0, 0, 0), (0, 0, 4, 4), (4, 4), b""),
        "scale_clean_cell_shown_file.tsrecovery": recovery(
            "", (2, 1, 2, 0, 1, 2), (0, 1, 2, 2), (2, 1), b["24bit.bmp"],
            tail=b"\x02" + struct.pack("<i", 1) + b"\x03" + struct.pack("<f", 13.31) + b"\x04\x00"
            + b"\x05" + struct.pack("<I", 12) + b"/tmp/cli.png"),
        "later_version.tsrecovery": recovery("", (1, 1, 1, 0, 1, 1), (0, 0, 1, 1), (1, 1), b["24bit.bmp"], version=2),
    }


# --- palette files ------------------------------------------------------------

def palettes():
    riff_data = struct.pack("<HH", 0x0300, 3) + bytes([255, 0, 0, 0, 17, 17, 17, 0, 0, 64, 255, 0])
    riff = b"RIFF" + struct.pack("<I", 4 + 8 + len(riff_data)) + b"PAL data" + struct.pack("<I", len(riff_data)) + riff_data
    act = bytes([255, 0, 0, 17, 17, 17, 0, 64, 255]) + bytes(768 - 9)
    return {
        "gimp": b"\0GIMP Palette\nName: Seed\nColumns: 3\n# comment\n255   0   0\tRed\n 17 17 17\n0 64 255 Blue\n",
        "gimp_crlf": b"\0\xef\xbb\xbfGIMP Palette\r\n1 2 3\r\n",
        "hex": b"\1ff0000\n#111111\n0040FF\n",
        # A bad line far longer than a message quotes.
        "hex_long_line": b"\1ff0000\n" + b"a" * 4096 + b"\n",
        "jasc": b"\2JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n17 17 17\r\n0 64 255\r\n",
        "riff": b"\2" + riff,
        "act": b"\3" + act,
        "act_counted": b"\3" + act + struct.pack(">HH", 3, 0xFFFF),
        "paint": b"\4; seed\nFFFF0000\nFF111111\nFF0040FF\n",
        "png_strip": b"\5" + pngs()["rgb8.png"],
        "bmp_strip": b"\6" + bitmaps()["24bit.bmp"],
    }


# --- Tiled tilesets -----------------------------------------------------------

def tiled():
    return {
        "tsx.tsx": b"\0<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   b"<tileset version=\"1.10\" name=\"level\" tilewidth=\"16\" tileheight=\"16\" spacing=\"1\" "
                   b"margin=\"2\" tilecount=\"12\" columns=\"4\">\n"
                   b" <image source=\"level.png\" width=\"71\" height=\"55\"/>\n"
                   b" <tile id=\"3\"><properties><property name=\"solid\" value=\"true\"/></properties></tile>\n"
                   b"</tileset>\n",
        "tsx_bare.tsx": b"\0<tileset tilewidth=\"8\" tileheight=\"4\"><image source=\"art/sheet.bmp\"/></tileset>",
        "tsx_collection.tsx": b"\0<tileset name=\"c\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"2\" columns=\"0\">"
                              b"<tile id=\"0\"><image source=\"a.png\" width=\"32\" height=\"32\"/></tile>"
                              b"<tile id=\"1\"><image source=\"b.png\" width=\"16\" height=\"32\"/></tile></tileset>",
        "tsx_entities.tsx": b"\0<tileset name=\"a&amp;b &#233;\" tilewidth=\"3\" tileheight=\"3\" tilecount=\"7\" columns=\"3\">"
                            b"<image source=\"x &amp; y.png\" width=\"9\" height=\"9\"/></tileset>",
        "tsj.tsj": b"\1{\"type\": \"tileset\", \"name\": \"level\", \"tilewidth\": 16, \"tileheight\": 16, "
                   b"\"spacing\": 1, \"margin\": 2, \"tilecount\": 12, \"columns\": 4, \"image\": \"level.png\", "
                   b"\"imagewidth\": 71, \"imageheight\": 55, \"tiles\": [{\"id\": 3}]}",
        "tsj_bare.tsj": b"\1{\"tilewidth\": 8, \"tileheight\": 4, \"image\": \"sheet.png\"}",
        "tsx_long_value.tsx": b"\0<tileset tilewidth=\"" + b"w" * 4096 + b"\" tileheight=\"4\">"
                              b"<image source=\"" + b"p" * 4096 + b".png\"/></tileset>",
        "tsj_collection.tsj": b"\1{\"type\": \"tileset\", \"tilewidth\": 32, \"tileheight\": 32, \"columns\": 0, "
                              b"\"tiles\": [{\"id\": 0, \"image\": \"a.png\"}]}",
        # Picture names that begin with a colon, hold spaces or letters
        # beyond ASCII: ordinary relative names.
        "tsx_colon_name.tsx": b"\0<tileset name=\":t\" tilewidth=\"4\" tileheight=\"4\" tilecount=\"4\" columns=\"2\">"
                              b"<image source=\":art/:b\xc3\xa4ume \xe3\x82\xbf.png\" width=\"8\" height=\"8\"/></tileset>",
        "tsj_colon_name.tsj": b"\1{\"type\": \"tileset\", \"tilewidth\": 4, \"tileheight\": 4, "
                              b"\"image\": \":pic two.png\", \"imagewidth\": 8, \"imageheight\": 8}",
        "tsj_escapes.tsj": b"\1{\"name\": \"tab\\tq\\\"\\u0001\\ud83d\\ude00\", \"tilewidth\": 2, \"tileheight\": 2, "
                           b"\"image\": \"a/../b.png\", \"imagewidth\": 4, \"imageheight\": 4}",
    }


def main():
    for name, data in bitmaps().items():
        write("bmp", name, data)
    for i, (name, data) in enumerate(sorted(bitmaps().items())):
        if i % 2 == 0:
            write("sets", name.replace(".bmp", ".sets"), sets((16, 16, 16, i - 3, 2, 3), data))
    write("sets", "empty_picture.sets", sets((0, 0, 16, 0, -1, 0), b""))
    write("sets", "trailing.sets", sets((8, 8, 8, 1, 1, 1), bitmaps()["24bit.bmp"]) + b"trailing bytes")
    # Grid numbers at the ends of the range. The fuzz target clicks the
    # picture where the bytes after it say (two 16-bit numbers a point).
    write("sets", "skip_smallest.sets", sets((16, 16, 16, -2**31, 30, 16), bmp(info40(1, 1, 24), (b"", rows(1, 1, 24)))))
    write("sets", "cell_size_largest.sets",
          sets((1, 1, 2**31 - 1, 0, 1, 4), bmp(info40(4, 1, 24), (b"", rows(4, 1, 24)))) + struct.pack("<HH", 3, 0))
    # 274 bytes: an 8 x 8 picture with cells of 16384 x 16384 one pixel apart.
    large_cells = sets((16384, 16384, 16384, -16383, 8, 8), bmp(info40(8, 8, 24), (b"", rows(8, 8, 24))))
    assert len(large_cells) == 274
    write("sets", "cells_larger_than_picture.sets", large_cells + struct.pack("<HHHH", 5, 5, 7, 7))
    # The margin: a block after the picture, "MRGN", its length 4 and the
    # margin; what follows it is clicks again.
    framed = bmp(info40(10, 7, 24), (b"", rows(10, 7, 24)))
    write("sets", "margin.sets",
          sets((3, 2, 3, 1, 2, 2), framed) + b"MRGN" + struct.pack("<ii", 4, 1) + struct.pack("<HHHH", 0, 0, 9, 6))
    write("sets", "margin_no_skip.sets", sets((4, 4, 4, 0, 2, 1), framed) + b"MRGN" + struct.pack("<ii", 4, 2))
    write("sets", "margin_wider_than_picture.sets", sets((2, 2, 2, 0, 3, 3), framed) + b"MRGN" + struct.pack("<ii", 4, 40))
    write("sets", "margin_negative.sets", sets((2, 2, 2, 1, 3, 3), framed) + b"MRGN" + struct.pack("<ii", 4, -3))
    write("sets", "margin_largest.sets", sets((1, 1, 1, 0, 1, 1), framed) + b"MRGN" + struct.pack("<ii", 4, 2**31 - 1))
    write("sets", "margin_cut_short.sets", sets((2, 2, 2, 0, 1, 1), framed) + b"MRGN" + struct.pack("<i", 4))
    write("sets", "margin_other_length.sets", sets((2, 2, 2, 0, 1, 1), framed) + b"MRGN" + struct.pack("<iii", 8, 1, 1))
    # The bitmap's offset field a row too far: a tileset file's rows follow
    # its table all the same.
    write("sets", "offset_field_wrong.sets", sets((1, 1, 1, 0, 2, 1), bmp(info40(1, 2, 24), (b"", rows(1, 3, 24)), offset=58)))
    for name, data in pngs().items():
        write("png", name, data)
    for name, data in alpha_pngs().items():
        write("png", name, data)
    for name, data in alpha_bitmaps().items():
        write("bmp", name, data)
        write("sets", name.replace(".bmp", ".sets"), sets((2, 2, 2, 0, 1, 1), data) + struct.pack("<HH", 1, 1))
    for name, data in INIS.items():
        write("colour_settings", name, data)
    for name, data in PRESETS.items():
        if data is None:
            with open(os.path.join(ROOT, "resources", "tessarel.Conv5Pre"), "rb") as f:
                data = f.read()
        write("presets", name, data)
    # The first byte chooses the MIME type: 0 PNG, 1 and 2 bitmap names.
    write("clipboard", "png_rgb", b"\0" + pngs()["rgb8.png"])
    write("clipboard", "png_palette", b"\0" + pngs()["palette4.png"])
    write("clipboard", "bmp_24", b"\1" + bitmaps()["24bit.bmp"])
    write("clipboard", "bmp_8", b"\2" + bitmaps()["8bit.bmp"])
    write("clipboard", "bmp_rle", b"\3" + bitmaps()["rle8.bmp"])
    for name, data in recoveries().items():
        write("recovery", name, data)
    # The first byte chooses the file name: 0 .gpl, 1 .hex, 2 .pal, 3 .act,
    # 4 .txt, 5 .png, 6 .bmp.
    for name, data in palettes().items():
        write("palette", name, data)
    # The first byte chooses the reader: even XML, odd JSON.
    for name, data in tiled().items():
        write("tiled", name, data)
    # The first byte chooses the form: even .tmx, odd .tmj.
    for name, data in tiled_maps().items():
        write("tiled_map", name, data)
    for name, data in grid_pictures().items():
        write("grid_detect", name, data)


# --- Tiled maps ----------------------------------------------------------------

def tiled_maps():
    """Maps of 3 x 2 tiles drawn with tiles.tsx from firstgid 1 and another
    tileset from 5, in every form of data."""
    import base64
    gids = [1, 2, 3, 4, 0x80000002, 5]
    raw = struct.pack("<6I", *gids)
    head = (b"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
            b"width=\"3\" height=\"2\" tilewidth=\"2\" tileheight=\"2\" infinite=\"%d\">\n"
            b" <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n <tileset firstgid=\"5\" source=\"other.tsx\"/>\n")
    objects = (b" <objectgroup id=\"2\" name=\"o\"><object id=\"1\" gid=\"2\" x=\"0\" y=\"2\"/></objectgroup>\n"
               b"</map>\n")

    def layer(data, infinite=False):
        if infinite:
            open_end = data.index(b">") + 1
            data = data[:open_end] + b"<chunk x=\"0\" y=\"0\" width=\"3\" height=\"2\">" + \
                data[open_end:-7] + b"</chunk></data>"
        return (head % int(infinite)) + b" <layer id=\"1\" name=\"l\" width=\"3\" height=\"2\">\n  " + data + \
            b"\n </layer>\n" + objects

    def b64(packed):
        return base64.b64encode(packed)

    gz = zlib.compressobj(6, zlib.DEFLATED, 31)
    gzipped = gz.compress(raw) + gz.flush()
    maps = {
        "csv.tmx": layer(b"<data encoding=\"csv\">\n1,2,3,\n4,2147483650,5\n</data>"),
        "csv_infinite.tmx": layer(b"<data encoding=\"csv\">1,2,3,4,2147483650,5</data>", True),
        "base64.tmx": layer(b"<data encoding=\"base64\">" + b64(raw) + b"</data>"),
        "zlib.tmx": layer(b"<data encoding=\"base64\" compression=\"zlib\">" + b64(zlib.compress(raw)) + b"</data>"),
        "gzip.tmx": layer(b"<data encoding=\"base64\" compression=\"gzip\">" + b64(gzipped) + b"</data>"),
        "tiles.tmx": layer(b"<data>" + b"".join(b"<tile gid=\"%d\"/>" % g for g in gids) + b"</data>"),
        "embedded.tmx": (head % 0).replace(b"<tileset firstgid=\"1\" source=\"tiles.tsx\"/>",
                                           b"<tileset firstgid=\"1\" name=\"t\" tilewidth=\"2\" tileheight=\"2\" "
                                           b"tilecount=\"4\" columns=\"4\"><image source=\"tiles.png\" width=\"8\" "
                                           b"height=\"2\"/></tileset>") + objects,
    }
    maps = {name: b"\0" + data for name, data in maps.items()}
    maps["array.tmj"] = (b"\1{\"type\": \"map\", \"tilesets\": [{\"firstgid\": 1, \"source\": \"tiles.tsx\"}], "
                         b"\"layers\": [{\"type\": \"group\", \"name\": \"g\", \"layers\": [{\"type\": \"tilelayer\", "
                         b"\"name\": \"l\", \"width\": 3, \"height\": 2, \"data\": [1, 2, 3, 4, 2147483650, 5]}]}, "
                         b"{\"type\": \"objectgroup\", \"name\": \"o\", \"objects\": [{\"gid\": 2}]}]}")
    maps["zlib_chunks.tmj"] = (b"\1{\"tilesets\": [{\"firstgid\": 1, \"source\": \"tiles.tsx\"}], \"layers\": "
                               b"[{\"type\": \"tilelayer\", \"name\": \"l\", \"width\": 3, \"height\": 2, "
                               b"\"encoding\": \"base64\", \"compression\": \"zlib\", \"chunks\": [{\"x\": 0, \"y\": 0, "
                               b"\"width\": 3, \"height\": 2, \"data\": \"" + b64(zlib.compress(raw)) + b"\"}]}]}")
    return maps


# --- pictures for the grid detection -----------------------------------------

def grid_pictures():
    """Width and height (less one), alpha, four colours ARGB, then a colour
    index a pixel in the low two bits, repeated to fill the picture."""
    def picture(w, h, alpha, colours, indices):
        head = bytes([w - 1, h - 1, alpha]) + b"".join(struct.pack("<I", c) for c in colours)
        return head + bytes(indices)

    def ruled(w, h, pitch, margin):
        # Cells of colour 1 in lines of colour 0, after a margin of colour 0.
        return [0 if (x - margin) % pitch == pitch - 1 or (y - margin) % pitch == pitch - 1 or x < margin or y < margin
                else 1 + (x * 7 + y * 3) % 3 for y in range(h) for x in range(w)]

    def sprites(w, h, cell):
        # A dot of colours 1 to 3 in the middle of each cell on transparency.
        out = []
        for y in range(h):
            for x in range(w):
                cx, cy = x % cell - cell // 2, y % cell - cell // 2
                out.append(1 + (x // cell + y // cell) % 3 if cx * cx + cy * cy < (cell // 3) ** 2 else 0)
        return out

    opaque = [0xFF202020, 0xFF40A040, 0xFFA04040, 0xFF4040A0]
    clear = [0x00000000, 0xFFE0C040, 0xFF2080E0, 0xFFE04080]
    return {
        "ruled": picture(53, 36, 0, opaque, ruled(53, 36, 13, 1)),
        "sprites": picture(64, 32, 1, clear, sprites(64, 32, 16)),
        "stripes": picture(40, 20, 0, opaque, [0, 0, 1, 1, 2, 3]),
        "one_pixel": picture(1, 1, 1, clear, [1]),
    }


if __name__ == "__main__":
    main()
