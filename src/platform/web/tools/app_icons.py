#!/usr/bin/env python3
"""Renders the home-screen icons from the app's icon art: the art as it is at 192 and 512 pixels,
and a maskable icon, which a phone crops to its own shape (a circle, a squircle), so the art's
background fills the whole square and the drawing stands inside the circle every shape keeps.
The maskable art also serves iOS, which rounds an icon's corners itself and shows its
transparent pixels black. Each PNG is brought down to a palette of colours, which no eye tells
from the full one at these sizes and which quarters the files a phone fetches to install the app.

usage: app_icons.py RSVG_CONVERT PNGQUANT ICON_SVG OUT_DIR
"""
import re
import subprocess
import sys
from pathlib import Path

# The part of a maskable icon that no phone's crop cuts: a centred circle of 80 % of its width.
SAFE_ZONE = 0.8
# Icon files and the art and size each is rendered from.
ICONS = [
    ("icon-192.png", "plain", 192),
    ("icon-512.png", "plain", 512),
    ("maskable-192.png", "maskable", 192),
    ("maskable-512.png", "maskable", 512),
    ("apple-touch-icon.png", "maskable", 180),
]

ROOT = re.compile(r'<svg\b[^>]*\bwidth="([\d.]+)"[^>]*\bheight="([\d.]+)"[^>]*>')
RECT = re.compile(r"<rect\b[^>]*/>")


def attribute(element, name):
    found = re.search(rf'\b{name}="([^"]*)"', element)
    return found.group(1) if found else None


def maskable(art):
    """The art with the rounded square it stands on stretched to the edges and the drawing on it
    shrunk into the safe zone."""
    root = ROOT.search(art)
    if not root:
        raise SystemExit("the icon art is no SVG with a width and a height")
    width, height = float(root.group(1)), float(root.group(2))
    body_start = art.index("</defs>") + len("</defs>") if "</defs>" in art else root.end()
    body_end = art.rindex("</svg>")
    body = art[body_start:body_end]
    # The square and its shadow: the rects as large as the picture itself.
    squares = [rect for rect in RECT.findall(body) if float(attribute(rect, "width") or 0) >= 0.9 * width]
    backgrounds = [rect for rect in squares if attribute(rect, "opacity") is None]
    if not backgrounds:
        raise SystemExit("the icon art has no square to stand on")
    for rect in squares:
        body = body.replace(rect, "", 1)
    fill = attribute(backgrounds[0], "fill")
    # The drawing's middle moves to the picture's, and its reach (the square's half) to the safe
    # zone's radius.
    scale = SAFE_ZONE * min(width, height) / max(width, height)
    centre_x, centre_y = width / 2, height / 2
    # The square is drawn in the drawing's own units too, so a gradient the drawing cuts out of it
    # lines up with the square's.
    square = (f'<rect x="{centre_x - centre_x / scale:g}" y="{centre_y - centre_y / scale:g}" '
              f'width="{width / scale:g}" height="{height / scale:g}" fill="{fill}"/>')
    drawing = (f'<g transform="translate({centre_x:g} {centre_y:g}) scale({scale:g}) '
               f'translate({-centre_x:g} {-centre_y:g})">{square}{body}</g>')
    return art[:body_start] + drawing + art[body_end:]


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    rsvg, pngquant, source, out_dir = sys.argv[1:]
    out = Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)
    art = {"plain": Path(source).read_text()}
    art["maskable"] = maskable(art["plain"])
    for name, which, size in ICONS:
        full = out / f"{name}.full"
        subprocess.run([rsvg, f"--width={size}", f"--height={size}", "--format=png", f"--output={full}"],
                       input=art[which].encode(), check=True)
        subprocess.run([pngquant, "--quality=80-95", "--speed=1", "--strip", "--force", f"--output={out / name}",
                        str(full)], check=True)
        full.unlink()


if __name__ == "__main__":
    main()
