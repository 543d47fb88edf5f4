#!/usr/bin/env python3
"""Writes the site's index.html from its template: the page's modules to preload, and the images
the app's first frame draws, so the page can fetch them before the module has even started.

usage: site_page.py TEMPLATE OUT FIRST_FRAME_DUMP MODULE...

FIRST_FRAME_DUMP is the replay's dump of frame 1 ("1 image spr_icon 0 320 400" lines).
"""
import json
import sys
from pathlib import Path


def first_images(dump):
    frames_of = {}
    for line in Path(dump).read_text().splitlines():
        words = line.split()
        if len(words) >= 4 and words[1] == "image":
            frames_of.setdefault(words[2], set()).add(int(words[3]))
    return frames_of


def main():
    template, out, dump, *modules = sys.argv[1:]
    # A file per frame only for images of several frames (spr_icon_0.png); the replay's dump does
    # not say how many an image has, so the table tells: names whose frame is not 0 or that the
    # build renders per frame are listed with their frame.
    stems = []
    built = {p.stem.split("@")[0] for p in Path(out).parent.glob("images/*@1x.png")}
    for name, frames in sorted(first_images(dump).items()):
        for frame in sorted(frames):
            stems.append(f"{name}_{frame}" if f"{name}_{frame}" in built else name)
    page = Path(template).read_text()
    page = page.replace("@FIRST_IMAGES@", json.dumps(stems))
    preloads = "\n".join(f'<link rel="modulepreload" href="{m}">' for m in modules)
    page = page.replace("@MODULE_PRELOADS@", preloads)
    Path(out).write_text(page)


if __name__ == "__main__":
    main()
