#!/usr/bin/env python3
"""Unwraps WOFF or WOFF2 web fonts into plain TrueType files that JUCE can load from memory.

    woff_to_ttf.py SOURCE DESTINATION FAMILY STYLE [SOURCE DESTINATION FAMILY STYLE ...]

Each source must name the expected family and style, so a package update that swaps a face is
caught here rather than as a wrong-looking faceplate. The output is deterministic (the font's own
timestamps are kept) and a destination is rewritten only when its bytes change, so an unchanged
font never triggers a rebuild of the embedded data.
"""

import io
import pathlib
import sys

from fontTools.ttLib import TTFont


def name_of(font, name_id):
    record = font["name"].getName(name_id, 3, 1, 0x409) or font["name"].getName(name_id, 1, 0, 0)
    return record.toUnicode() if record is not None else ""


def unwrap(source, destination, family, style):
    font = TTFont(source, recalcBBoxes=False, recalcTimestamp=False)
    found = (name_of(font, 16) or name_of(font, 1), name_of(font, 17) or name_of(font, 2))
    if found != (family, style):
        raise SystemExit(f"{source}: expected {family} {style}, found {found[0]} {found[1]}")

    font.flavor = None
    data = io.BytesIO()
    font.save(data, reorderTables=True)
    data = data.getvalue()

    destination = pathlib.Path(destination)
    if destination.exists() and destination.read_bytes() == data:
        return
    destination.parent.mkdir(parents=True, exist_ok=True)
    destination.write_bytes(data)


def main(arguments):
    if not arguments or len(arguments) % 4 != 0:
        raise SystemExit(__doc__)
    for i in range(0, len(arguments), 4):
        unwrap(*arguments[i:i + 4])


if __name__ == "__main__":
    main(sys.argv[1:])
