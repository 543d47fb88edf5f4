#!/usr/bin/env python3
"""Writes the site's index.html from its template, with everything the first frame needs inside
it, so the page draws its first frame from a single response: the module's and the fonts' bytes,
the style sheet, the page's script, and the first frame's pictures (named from the replay's dump
of frame 1) as drawing steps made from their SVGs.

usage: site_page.py TEMPLATE OUT --dump DUMP --art SVG_DIR --wasm WASM --style CSS --fonts DIR --main JS
"""
import argparse
import base64
import json
import re
from pathlib import Path

from vector_art import compile_svg


def first_images(dump, art_dir):
    """The pictures' stems ("spr_icon_0") of the frame's images, in drawing order."""
    stems = []
    for line in Path(dump).read_text().splitlines():
        words = line.split()
        if len(words) >= 4 and words[1] == "image":
            name, frame = words[2], words[3]
            # An image of several frames has a picture per frame.
            stem = f"{name}_{frame}" if (Path(art_dir) / f"{name}_{frame}.svg").exists() else name
            if stem not in stems:
                stems.append(stem)
    return stems


def first_art(stems, art_dir):
    """The pictures' drawing steps by stem, as JSON with no "<" to end the script element it is in."""
    art = {stem: compile_svg(Path(art_dir) / f"{stem}.svg") for stem in stems}
    return json.dumps(art, separators=(",", ":")).replace("<", "\\u003c")


def inline_script(path):
    text = Path(path).read_text()
    if re.search(r"</script", text, re.IGNORECASE):
        raise SystemExit(f"{path} holds </script and cannot stand in the page")
    return text.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("template")
    parser.add_argument("out")
    for option in ("dump", "art", "wasm", "style", "fonts", "main"):
        parser.add_argument(f"--{option}", required=True)
    args = parser.parse_args()

    def carried(path):
        return base64.b64encode(Path(path).read_bytes()).decode()

    stems = first_images(args.dump, args.art)
    page = Path(args.template).read_text()
    for marker, value in {
        "@MODULE_BYTES@": carried(args.wasm),
        "@FONT_SANS@": carried(Path(args.fonts) / "sans.woff2"),
        "@FONT_SANS_BOLD@": carried(Path(args.fonts) / "sans-bold.woff2"),
        "@FIRST_ART@": first_art(stems, args.art),
        "@STYLE@": Path(args.style).read_text().strip(),
        "@MAIN_SCRIPT@": inline_script(args.main),
    }.items():
        page = page.replace(marker, value)
    Path(args.out).write_text(page)


if __name__ == "__main__":
    main()
