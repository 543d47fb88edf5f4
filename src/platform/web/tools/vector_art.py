#!/usr/bin/env python3
"""Turns one of the app's SVG pictures, its texts outlined, into drawing steps for a 2D canvas, so
the page can draw it at once at any scale, with nothing to fetch or decode. It reads the part of
SVG the art is drawn in and stops the build on anything else, rather than drawing a picture wrong.

The steps, in the SVG's own units (a paint is "#RRGGBB" or ["linear", X1, Y1, X2, Y2, STOPS]
with STOPS [[OFFSET, "#RRGGBB"], ...], all in the user space of the step):
  ["save"]  ["restore"]  ["transform", A, B, C, D, E, F]  ["clip", PATH]
  ["fill", PATH, PAINT, ALPHA, RULE]
  ["stroke", PATH, PAINT, ALPHA, WIDTH, CAP, JOIN, DASHES]

usage: vector_art.py SVG...    (prints each picture's steps, to look at them)
"""
import json
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

SVG = "{http://www.w3.org/2000/svg}"
PAINTED = {"rect", "circle", "path"}
# Attributes each element may carry; any other stops the build.
PRESENTATION = {"fill", "stroke", "stroke-width", "stroke-linecap", "stroke-linejoin", "stroke-dasharray",
                "fill-rule", "opacity"}
ALLOWED = {
    "svg": {"width", "height", "viewBox"},
    "defs": set(),
    "linearGradient": {"id", "gradientUnits", "x1", "y1", "x2", "y2"},
    "stop": {"offset", "stop-color"},
    "clipPath": {"id"},
    "g": {"transform", "clip-path"},
    "rect": PRESENTATION | {"x", "y", "width", "height", "rx", "ry"},
    "circle": PRESENTATION | {"cx", "cy", "r"},
    "path": PRESENTATION | {"d"},
}
COLOUR = re.compile(r"#[0-9A-Fa-f]{6}$")


class Unsupported(Exception):
    pass


def number(text):
    return float(text)


def tidy(value):
    """A number as short as JSON can write it."""
    rounded = round(value, 4)
    return int(rounded) if rounded == int(rounded) else rounded


def matrix_of(transform):
    """The transform attribute (translate and scale steps) as a 2D matrix [a, b, c, d, e, f]."""
    a, b, c, d, e, f = 1, 0, 0, 1, 0, 0
    for name, args in re.findall(r"(\w+)\s*\(([^)]*)\)", transform):
        values = [number(v) for v in re.split(r"[\s,]+", args.strip())]
        if name == "translate":
            tx, ty = values[0], values[1] if len(values) > 1 else 0
            e, f = a * tx + c * ty + e, b * tx + d * ty + f
        elif name == "scale":
            sx, sy = values[0], values[1] if len(values) > 1 else values[0]
            a, b, c, d = a * sx, b * sx, c * sy, d * sy
        else:
            raise Unsupported(f"transform {name}")
    if re.sub(r"\w+\s*\([^)]*\)", "", transform).strip():
        raise Unsupported(f"transform {transform!r}")
    return [tidy(v) for v in (a, b, c, d, e, f)]


def rect_path(element):
    x, y = number(element.get("x", "0")), number(element.get("y", "0"))
    w, h = number(element.get("width")), number(element.get("height"))
    rx_text, ry_text = element.get("rx"), element.get("ry")
    rx = number(rx_text) if rx_text is not None else (number(ry_text) if ry_text is not None else 0)
    ry = number(ry_text) if ry_text is not None else rx
    rx, ry = min(rx, w / 2), min(ry, h / 2)
    t = tidy
    if rx <= 0 or ry <= 0:
        return f"M{t(x)} {t(y)}H{t(x + w)}V{t(y + h)}H{t(x)}Z", (x, y, w, h)
    # Clockwise from the top edge's start, as SVG lays a rectangle's outline.
    arc = f"A{t(rx)} {t(ry)} 0 0 1"
    return (f"M{t(x + rx)} {t(y)}H{t(x + w - rx)}{arc} {t(x + w)} {t(y + ry)}V{t(y + h - ry)}"
            f"{arc} {t(x + w - rx)} {t(y + h)}H{t(x + rx)}{arc} {t(x)} {t(y + h - ry)}V{t(y + ry)}"
            f"{arc} {t(x + rx)} {t(y)}Z"), (x, y, w, h)


def circle_path(element):
    cx, cy, r = number(element.get("cx", "0")), number(element.get("cy", "0")), number(element.get("r"))
    t = tidy
    arc = f"A{t(r)} {t(r)} 0 0 1"
    # Clockwise from the rightmost point, as SVG lays a circle's outline.
    return (f"M{t(cx + r)} {t(cy)}{arc} {t(cx)} {t(cy + r)}{arc} {t(cx - r)} {t(cy)}"
            f"{arc} {t(cx)} {t(cy - r)}{arc} {t(cx + r)} {t(cy)}Z"), (cx - r, cy - r, 2 * r, 2 * r)


def outline(element, tag):
    """The element's path data, and its bounding box where it is known without tracing the path."""
    if tag == "rect":
        return rect_path(element)
    if tag == "circle":
        return circle_path(element)
    return element.get("d"), None


class Picture:
    def __init__(self, root):
        self.gradients = {}
        self.clips = {}
        self.steps = []
        for element in root.iter():
            tag = element.tag.removeprefix(SVG)
            if tag not in ALLOWED:
                raise Unsupported(f"element <{tag}>")
            extra = set(element.attrib) - ALLOWED[tag]
            if extra:
                raise Unsupported(f"<{tag}> with {', '.join(sorted(extra))}")
            if tag == "linearGradient":
                self.gradients[element.get("id")] = element
            elif tag == "clipPath":
                self.clips[element.get("id")] = element

    def paint(self, value, box):
        if COLOUR.match(value):
            return value.upper()
        reference = re.fullmatch(r"url\(#([^)]+)\)", value)
        if not reference or reference.group(1) not in self.gradients:
            raise Unsupported(f"paint {value!r}")
        gradient = self.gradients[reference.group(1)]
        ends = [number(gradient.get(k, default)) for k, default in
                (("x1", "0"), ("y1", "0"), ("x2", "1"), ("y2", "0"))]
        stops = []
        for stop in gradient:
            if not COLOUR.match(stop.get("stop-color", "")):
                raise Unsupported(f"stop colour {stop.get('stop-color')!r}")
            stops.append([tidy(number(stop.get("offset"))), stop.get("stop-color").upper()])
        if gradient.get("gradientUnits", "objectBoundingBox") == "objectBoundingBox":
            # Along an axis the box's stretching keeps the gradient's lines square to it, so its
            # ends can be placed in user space; a slanted one would need the box's skew.
            if box is None or (ends[0] != ends[2] and ends[1] != ends[3]):
                raise Unsupported(f"gradient {reference.group(1)} on that shape")
            x, y, w, h = box
            ends = [x + ends[0] * w, y + ends[1] * h, x + ends[2] * w, y + ends[3] * h]
        elif gradient.get("gradientUnits") != "userSpaceOnUse":
            raise Unsupported(f"gradient units {gradient.get('gradientUnits')!r}")
        return ["linear", *[tidy(v) for v in ends], stops]

    def clip_path(self, value):
        reference = re.fullmatch(r"url\(#([^)]+)\)", value)
        if not reference or reference.group(1) not in self.clips:
            raise Unsupported(f"clip {value!r}")
        shapes = []
        for shape in self.clips[reference.group(1)]:
            tag = shape.tag.removeprefix(SVG)
            if tag not in {"rect", "circle", "path"} or set(shape.attrib) & PRESENTATION:
                raise Unsupported(f"clip shape <{tag}>")
            shapes.append(outline(shape, tag)[0])
        if len(shapes) != 1:
            raise Unsupported("a clip of other than one shape")
        return shapes[0]

    def walk(self, element):
        for child in element:
            tag = child.tag.removeprefix(SVG)
            if tag in {"defs", "clipPath", "linearGradient"}:
                continue
            if tag == "g":
                self.steps.append(["save"])
                if child.get("transform"):
                    self.steps.append(["transform", *matrix_of(child.get("transform"))])
                if child.get("clip-path"):
                    self.steps.append(["clip", self.clip_path(child.get("clip-path"))])
                self.walk(child)
                self.steps.append(["restore"])
            elif tag in PAINTED:
                self.shape(child, tag)
            else:
                raise Unsupported(f"<{tag}> inside the picture")

    def shape(self, element, tag):
        alpha = tidy(number(element.get("opacity", "1")))
        fill = element.get("fill", "#000000")
        stroke = element.get("stroke", "none")
        # An element's opacity fades its fill and stroke together, as one layer; drawn one over the
        # other with the opacity each, their overlap would show.
        if alpha != 1 and fill != "none" and stroke != "none":
            raise Unsupported(f"<{tag}> with fill, stroke and opacity")
        path, box = outline(element, tag)
        if fill != "none":
            rule = element.get("fill-rule", "nonzero")
            if rule not in {"nonzero", "evenodd"}:
                raise Unsupported(f"fill rule {rule!r}")
            self.steps.append(["fill", path, self.paint(fill, box), alpha, rule])
        if stroke != "none":
            cap = element.get("stroke-linecap", "butt")
            join = element.get("stroke-linejoin", "miter")
            if cap not in {"butt", "round", "square"} or join not in {"miter", "round", "bevel"}:
                raise Unsupported(f"stroke ends {cap} {join}")
            dashes = [tidy(number(v)) for v in re.split(r"[\s,]+", element.get("stroke-dasharray", "").strip()) if v]
            self.steps.append(["stroke", path, self.paint(stroke, box), alpha,
                               tidy(number(element.get("stroke-width", "1"))), cap, join, dashes])


def compile_svg(path):
    """The picture's size and drawing steps: {"width": W, "height": H, "steps": [...]}."""
    root = ET.parse(path).getroot()
    name = Path(path).name
    try:
        width, height = number(root.get("width")), number(root.get("height"))
        if [number(v) for v in root.get("viewBox", "").split()] != [0, 0, width, height]:
            raise Unsupported("a view box other than the picture's size")
        picture = Picture(root)
        picture.walk(root)
    except (Unsupported, KeyError, TypeError, ValueError) as error:
        raise SystemExit(f"{name}: cannot draw {error} on the canvas") from None
    return {"width": tidy(width), "height": tidy(height), "steps": picture.steps}


if __name__ == "__main__":
    for source in sys.argv[1:]:
        print(Path(source).name, json.dumps(compile_svg(source), separators=(",", ":")))
