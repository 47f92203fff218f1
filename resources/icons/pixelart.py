#!/usr/bin/env python3
"""Turns the pixel maps under pixels/ into the program's SVG icons.

Every icon is drawn as a 16 x 16 pixel map, pixels/NAME.txt: sixteen rows of
sixteen letters, one letter per pixel, taken from the one palette below, so
that the whole set shares its colours. Lines starting with '#' are comments.

Run it after changing a map:

    python3 resources/icons/pixelart.py

It writes NAME.svg beside this script for every map (one rectangle per run of
equal pixels in a row, drawn with crisp edges, so the icon stays sharp at 16,
32 and 48 pixels) and rewrites icons.qrc to list every SVG in this folder,
including ones drawn by other means.
"""

import pathlib
import sys

SIZE = 16

# One palette for the whole set. '.' is transparent.
PALETTE = {
    "K": "#232833",  # outline
    "D": "#505a6b",  # dark grey
    "M": "#8b94a3",  # grey
    "L": "#c5cbd5",  # light grey
    "W": "#ffffff",  # white, paper
    "B": "#2a64c8",  # blue
    "b": "#79a9ec",  # light blue
    "R": "#d33f36",  # red
    "r": "#f08f7f",  # light red
    "G": "#36924a",  # green
    "g": "#8fd07a",  # light green
    "Y": "#f1bf2c",  # yellow
    "y": "#fbe38a",  # light yellow
    "O": "#e27d2b",  # orange
    "N": "#8e5a2e",  # brown
    "n": "#c8904f",  # tan
    "V": "#7e4bbd",  # violet
    "v": "#bb9be8",  # light violet
    "C": "#1f9fb0",  # teal
    # The gradient ramp, dark to light.
    "1": "#1b3c80",
    "2": "#2a64c8",
    "3": "#4f8ae0",
    "4": "#86b3f0",
    "5": "#c4dcfa",
}

HERE = pathlib.Path(__file__).resolve().parent


def read_map(path):
    rows = [line.rstrip("\n") for line in path.read_text(encoding="utf-8").splitlines()]
    rows = [row for row in rows if row and not row.startswith("#")]
    if len(rows) != SIZE or any(len(row) != SIZE for row in rows):
        sys.exit(f"{path.name}: a map is {SIZE} rows of {SIZE} pixels")
    for y, row in enumerate(rows):
        for x, pixel in enumerate(row):
            if pixel != "." and pixel not in PALETTE:
                sys.exit(f"{path.name}: pixel ({x}, {y}) '{pixel}' is not in the palette")
    return rows


def svg(rows, source):
    runs = {}
    for y, row in enumerate(rows):
        x = 0
        while x < SIZE:
            pixel = row[x]
            end = x
            while end < SIZE and row[end] == pixel:
                end += 1
            if pixel != ".":
                runs.setdefault(pixel, []).append((x, y, end - x))
            x = end
    lines = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
        f'viewBox="0 0 {SIZE} {SIZE}" shape-rendering="crispEdges">',
        f"<!-- Written by pixelart.py from pixels/{source}: change the map, not this file. -->",
    ]
    for pixel in PALETTE:
        if pixel not in runs:
            continue
        lines.append(f'<g fill="{PALETTE[pixel]}">')
        for x, y, width in runs[pixel]:
            lines.append(f'<rect x="{x}" y="{y}" width="{width}" height="1"/>')
        lines.append("</g>")
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def qrc(names):
    lines = ["<!DOCTYPE RCC>", '<RCC version="1.0">', '<qresource prefix="/icons">']
    lines += [f"    <file>{name}</file>" for name in names]
    lines += ["</qresource>", "</RCC>"]
    return "\n".join(lines) + "\n"


def main():
    for path in sorted((HERE / "pixels").glob("*.txt")):
        target = HERE / (path.stem + ".svg")
        target.write_text(svg(read_map(path), path.name), encoding="utf-8")
    names = sorted(p.name for p in HERE.glob("*.svg"))
    (HERE / "icons.qrc").write_text(qrc(names), encoding="utf-8")


if __name__ == "__main__":
    main()
