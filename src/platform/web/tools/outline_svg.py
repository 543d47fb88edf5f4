#!/usr/bin/env python3
"""Writes an image of the app as an SVG that any browser draws as the window does: each text
turned into its outline, laid out by the same renderer that makes the window's PNGs (a picture
shown as an image cannot use the page's fonts, and a phone has no DejaVu), and the comments left
out.

usage: outline_svg.py RSVG_CONVERT SOURCE OUT
"""
import re
import subprocess
import sys
from pathlib import Path

# Every text of the art stands alone under the picture's root: no transform, no tspan.
TEXT = re.compile(r"<text\b([^>]*)>([^<]*)</text>")
ROOT = re.compile(r"<svg\b[^>]*>")
FILL = re.compile(r'\bfill="([^"]*)"')
PATH = re.compile(r'<path\b[^>]*\bd="([^"]*)"')
# Coordinates to a hundredth of a unit, a thirtieth of a pixel at three device pixels to the unit.
LONG_NUMBER = re.compile(r"(-?\d+\.\d\d)\d+")
# The renderer ends each outline with a move to the next pen position, which draws nothing.
TRAILING_MOVE = re.compile(r"\s*M\s*-?[\d.]+\s+-?[\d.]+\s*$")


def outline_of(rsvg, root, attributes, words):
    """The text's outline as one path, with the text's fill."""
    alone = f"{root}<text{attributes}>{words}</text></svg>"
    drawn = subprocess.run([rsvg, "--format=svg"], input=alone.encode(), capture_output=True, check=True).stdout
    outline = " ".join(PATH.findall(drawn.decode()))
    outline = TRAILING_MOVE.sub("", LONG_NUMBER.sub(r"\1", outline))
    outline = re.sub(r" ?([MLCZ]) ", r"\1", outline)
    fill = FILL.search(attributes)
    if not outline or not fill:
        raise SystemExit(f"cannot outline the text {words!r}")
    return f'<path d="{outline}" fill="{fill.group(1)}"/>'


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    rsvg, source, out = sys.argv[1:]
    art = Path(source).read_text()
    root = ROOT.search(art)
    if not root:
        raise SystemExit(f"{source} is no SVG")
    art = TEXT.sub(lambda text: outline_of(rsvg, root.group(0), text.group(1), text.group(2)), art)
    art = re.sub(r"<!--.*?-->\s*", "", art, flags=re.S)
    if "<text" in art:
        raise SystemExit(f"{source} holds a text this tool cannot outline")
    Path(out).write_text(art)


if __name__ == "__main__":
    main()
