#!/usr/bin/env python3
"""Subsets the app's two DejaVu faces to the characters its texts use, as WOFF2 for the page.

usage: subset_fonts.py FONT_DIR OUT_DIR SOURCE...

The characters are printable ASCII and every other character written in the sources, literally
or as a \\uXXXX escape, so a text added anywhere in the app is covered without a list to keep.
"""
import re
import sys
from pathlib import Path

from fontTools import subset

FACES = {"DejaVuSans.ttf": "sans.woff2", "DejaVuSans-Bold.ttf": "sans-bold.woff2"}


def characters(sources):
    found = {chr(c) for c in range(0x20, 0x7F)}
    for source in sources:
        text = Path(source).read_text(encoding="utf-8")
        found.update(c for c in text if ord(c) > 0x7F)
        found.update(chr(int(code, 16)) for code in re.findall(r"\\u([0-9A-Fa-f]{4})", text))
    return found


def main():
    font_dir, out_dir, *sources = sys.argv[1:]
    text = "".join(sorted(characters(sources)))
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = ["kern", "liga"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    for face, out in FACES.items():
        font = subset.load_font(str(Path(font_dir) / face), options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(text=text)
        subsetter.subset(font)
        subset.save_font(font, str(Path(out_dir) / out), options)


if __name__ == "__main__":
    main()
