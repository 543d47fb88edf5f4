// Draws the app's frames on the canvas: the draw list's texts and images, then the house adverts
// over them. A frame that changes a few items (the menu's turning icon) repaints only their area.
import { fontAt } from './fonts.js';
import { drawBanner, drawPanel, advertTexts } from './adverts.js';
import { palette } from './palette.js';
import { pixels } from './view.js';

// How long a pressed button shows pressed, and the ink over it.
const pressedLookMs = 120;
const pressedShade = 'rgba(26, 26, 26, 0.2196)';

function sameItem(a, b) {
  return a.text === b.text && a.id === b.id && a.frame === b.frame && a.x === b.x && a.y === b.y &&
    a.font === b.font && a.left === b.left && a.white === b.white;
}

function union(a, b) {
  if (!a) {
    return b;
  }
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
}

function overlaps(a, b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Splits at "\n", dropping a "\r" before it, as the window does.
function linesOf(text) {
  return text.split('\n').map((line) => (line.endsWith('\r') ? line.slice(0, -1) : line));
}

export class Painter {
  constructor(canvas, images, hooks) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.images = images;
    this.hooks = hooks;
    this.fontSpecs = [];
    this.fonts = [];
    this.widths = new Map();
    this.boxes = {};
    this.view = null;
    this.incoming = null;
    this.wanted = null;
    this.shown = null;
    this.shownTexts = '';
    this.everShown = false;
    this.pressedLooks = [];
  }

  // --- what the app calls ---

  defineImage(id, name, frames, width, height) {
    this.images.define(id, name, frames, width, height);
  }

  defineFont(font, bold, canvasSize) {
    this.fontSpecs[font] = { bold, canvasSize };
  }

  defineAdvertBox(name, box) {
    this.boxes[name] = box;
  }

  begin(banner, panel) {
    this.incoming = { items: [], banner, panel, ring: null };
  }

  // The keyboard's focus ring, around outline (canvas units) or the words drawn in it.
  ring(outline, words, onPanel) {
    this.incoming.ring = { outline, words, onPanel };
  }

  text(font, left, x, y, white, text) {
    this.incoming.items.push({ text, font, left, x, y, white });
  }

  image(id, frame, x, y) {
    this.incoming.items.push({ id, frame, x, y });
  }

  end() {
    this.wanted = this.incoming;
    this.incoming = null;
    this.show();
  }

  // A button took a press: its face as the canvas shows it now stays there darkened for a
  // moment, also where the press brought up another screen. outline in canvas units; words: the
  // button is the words drawn in it.
  pressed(outline, words) {
    if (!this.shown || !this.view) {
      return;
    }
    const face = words ? this.wordsFace(this.shown, outline) : outline;
    const v = this.view;
    const area = { x: pixels(v, face.x), y: pixels(v, face.y), w: pixels(v, face.w), h: pixels(v, face.h) };
    if (area.w <= 0 || area.h <= 0) {
      return;
    }
    const before = document.createElement('canvas');
    before.width = area.w;
    before.height = area.h;
    before.getContext('2d').drawImage(this.canvas, area.x, area.y, area.w, area.h, 0, 0, area.w, area.h);
    const look = { face, area, before, until: performance.now() + pressedLookMs };
    this.pressedLooks.push(look);
    this.drawPressed(look);
  }

  // --- what the page calls ---

  // A new viewport or pixel ratio: the canvas's backing store is sized to the device pixels it
  // covers, and the frame is drawn anew at that scale.
  resize(view, devicePixelRatio) {
    this.view = view;
    const style = this.canvas.style;
    style.left = `${view.originX / devicePixelRatio}px`;
    style.top = `${view.originY / devicePixelRatio}px`;
    style.width = `${view.width / devicePixelRatio}px`;
    style.height = `${view.height / devicePixelRatio}px`;
    this.canvas.width = view.width;
    this.canvas.height = view.height;
    this.fonts = this.fontSpecs.map((spec) =>
      fontAt(spec.bold, Math.max(1, Math.round(spec.canvasSize * view.scale))),
    );
    this.widths.clear();
    this.currentFont = null;
    this.images.setScale(view.scale);
    this.pressedLooks = [];
    this.shown = null;
    this.show();
  }

  // Shows the latest frame once every image it draws is ready; called again as images arrive.
  show() {
    const frame = this.wanted;
    if (!frame || !this.view || this.fonts.length === 0) {
      return;
    }
    const now = performance.now();
    let waiting = false;
    for (const item of frame.items) {
      if (item.id !== undefined) {
        const made = this.images.frame(item.id, item.frame, now);
        waiting ||= !this.images.ready(made);
      }
    }
    if (waiting) {
      return;
    }
    this.paint(frame);
    this.shown = frame;
    if (!this.everShown) {
      this.everShown = true;
      this.hooks.firstFrame();
    }
    this.images.evictUnused(now);
    this.tellTexts(frame);
  }

  // Takes the pressed look off the buttons whose moment has passed.
  expirePressed(now) {
    const over = this.pressedLooks.filter((look) => look.until <= now);
    if (over.length === 0) {
      return;
    }
    this.pressedLooks = this.pressedLooks.filter((look) => look.until > now);
    if (this.shown) {
      for (const look of over) {
        this.paintWithin(this.shown, { x: look.area.x - 1, y: look.area.y - 1, w: look.area.w + 2, h: look.area.h + 2 });
      }
    }
  }

  // --- drawing ---

  paint(frame) {
    const before = this.shown;
    if (!before || before.banner !== frame.banner || before.panel !== frame.panel ||
        JSON.stringify(before.ring) !== JSON.stringify(frame.ring) || before.items.length !== frame.items.length) {
      this.paintWithin(frame, null);
      return;
    }
    // The panel covers the whole canvas: what changes below it does not show.
    if (frame.panel) {
      return;
    }
    let area = null;
    for (let i = 0; i < frame.items.length; ++i) {
      if (!sameItem(before.items[i], frame.items[i])) {
        area = union(area, union(this.bounds(before.items[i]), this.bounds(frame.items[i])));
      }
    }
    if (area) {
      this.paintWithin(frame, area);
    }
  }

  // Paints the frame, or only its part within area (device pixels) over what is there.
  paintWithin(frame, area) {
    const c = this.context;
    c.save();
    if (area) {
      c.beginPath();
      c.rect(area.x, area.y, area.w, area.h);
      c.clip();
    }
    c.fillStyle = palette.background;
    if (area) {
      c.fillRect(area.x, area.y, area.w, area.h);
    } else {
      c.fillRect(0, 0, this.view.width, this.view.height);
    }
    for (const item of frame.items) {
      if (!area || overlaps(area, this.bounds(item))) {
        this.paintItem(item);
      }
    }
    if (!frame.panel) {
      for (const look of this.pressedLooks) {
        if (!area || overlaps(area, look.area)) {
          this.drawPressed(look);
        }
      }
    }
    if (frame.ring && !frame.ring.onPanel) {
      this.drawRing(frame, palette.slate);
    }
    if (frame.banner && !frame.panel) {
      drawBanner(this, this.boxes);
    }
    if (frame.panel) {
      drawPanel(this, this.boxes);
      if (frame.ring?.onPanel) {
        this.drawRing(frame, palette.white);
      }
    }
    c.restore();
    this.currentFont = null;
  }

  paintItem(item) {
    if (item.id === undefined) {
      this.drawText(item.font, item.white ? palette.white : palette.ink, item.left, item.x, item.y, item.text);
      return;
    }
    const made = this.images.frame(item.id, item.frame, performance.now());
    const art = this.images.table[item.id];
    // The same integer halving as the band checks, so the picture covers exactly the checked box.
    const x = pixels(this.view, item.x - Math.trunc(art.width / 2));
    const y = pixels(this.view, item.y - Math.trunc(art.height / 2));
    this.images.draw(this.context, item.id, made, x, y);
  }

  // The device pixels an item covers, with a little slack for the edges of its pixels.
  bounds(item) {
    const view = this.view;
    if (item.id !== undefined) {
      const art = this.images.table[item.id];
      return {
        x: pixels(view, item.x - Math.trunc(art.width / 2)) - 1,
        y: pixels(view, item.y - Math.trunc(art.height / 2)) - 1,
        w: pixels(view, art.width) + 2,
        h: pixels(view, art.height) + 2,
      };
    }
    const font = this.fonts[item.font];
    const lines = linesOf(item.text);
    const width = Math.max(...lines.map((line) => this.lineWidth(item.font, line)));
    const anchor = pixels(view, item.x);
    const left = item.left ? anchor : anchor - Math.ceil(width / 2);
    return { x: left - 2, y: pixels(view, item.y) - 2, w: Math.ceil(width) + 4, h: font.skip * lines.length + 4 };
  }

  useFont(font) {
    if (this.currentFont !== font) {
      this.context.font = this.fonts[font].css;
      this.currentFont = font;
    }
  }

  lineWidth(font, line) {
    const key = `${font}\u0000${line}`;
    let width = this.widths.get(key);
    if (width === undefined) {
      this.useFont(font);
      width = this.context.measureText(line).width;
      this.widths.set(key, width);
    }
    return width;
  }

  // Each line one under the other, the top of the first at y (canvas units); a centred line is
  // centred on x by its whole-pixel width, as the window centres its rendered line.
  drawText(font, colour, left, x, y, text) {
    const metrics = this.fonts[font];
    const anchor = pixels(this.view, x);
    const top = pixels(this.view, y);
    const c = this.context;
    c.fillStyle = colour;
    linesOf(text).forEach((line, index) => {
      if (line === '') {
        return;
      }
      const width = this.lineWidth(font, line);
      this.useFont(font);
      const start = left ? anchor : anchor - Math.trunc(Math.ceil(width) / 2);
      c.fillText(line, start, top + metrics.skip * index + metrics.ascent);
    });
  }

  // The ring stands 3 units clear of the button's edge, 4 units thick, its corners following the
  // button's pill; a button of words alone gets a chip around the words drawn in its band.
  drawRing(frame, colour) {
    const { outline, words } = frame.ring;
    const face = words ? this.wordsFace(frame, outline) : outline;
    const out = 3 + 4;
    const extent = { x: face.x - out, y: face.y - out, w: face.w + 2 * out, h: face.h + 2 * out };
    this.roundFrame(extent, Math.min(face.w, face.h) / 2 + out, 4, colour);
  }

  // A button of words alone: a chip around the words the frame draws in its band.
  wordsFace(frame, band) {
    const inBand = frame.items.filter((item) => item.id === undefined && item.x >= band.x &&
      item.x < band.x + band.w && item.y >= band.y && item.y < band.y + band.h);
    if (inBand.length === 0) {
      return band;
    }
    const boxes = inBand.map((item) => this.textExtent(item));
    const left = Math.min(...boxes.map((b) => b.x));
    const right = Math.max(...boxes.map((b) => b.x + b.w));
    const top = Math.min(...boxes.map((b) => b.y));
    const bottom = Math.max(...boxes.map((b) => b.y + b.h));
    return { x: left - 14, y: top, w: right - left + 28, h: bottom - top };
  }

  // The button as it was, then darkened, as if pushed into the page: ink at about a fifth, inside
  // the two units of shadow the art's pills stand on.
  drawPressed(look) {
    const { face, area, before } = look;
    this.context.drawImage(before, area.x, area.y);
    const radius = Math.min(face.w, face.h) / 2;
    const inset = Math.min(2, radius);
    this.roundBox({ x: face.x + inset, y: face.y + inset, w: face.w - 2 * inset, h: face.h - 2 * inset },
      radius - inset, pressedShade);
  }

  // A text's box in canvas units, as the window measures it.
  textExtent(item) {
    const lines = linesOf(item.text);
    const width = Math.max(...lines.map((line) => this.lineWidth(item.font, line))) / this.view.scale;
    const height = (this.fonts[item.font].skip * lines.length) / this.view.scale;
    return { x: item.left ? item.x : item.x - width / 2, y: item.y, w: width, h: height };
  }

  // --- what the adverts draw with, in canvas units ---

  fill(box, colour) {
    const v = this.view;
    this.context.fillStyle = colour;
    this.context.fillRect(pixels(v, box.x), pixels(v, box.y), pixels(v, box.w), pixels(v, box.h));
  }

  // A rounded outline thickness units wide, inside box.
  roundFrame(box, radius, thickness, colour) {
    const v = this.view;
    const x = pixels(v, box.x);
    const y = pixels(v, box.y);
    const w = pixels(v, box.w);
    const h = pixels(v, box.h);
    const t = Math.max(1, pixels(v, thickness));
    const r = Math.min(pixels(v, radius), w / 2, h / 2);
    const c = this.context;
    c.fillStyle = colour;
    c.beginPath();
    this.roundedPath(x, y, w, h, r);
    this.roundedPath(x + t, y + t, w - 2 * t, h - 2 * t, Math.max(0, r - t));
    c.fill('evenodd');
  }

  roundedPath(x, y, w, h, r) {
    const c = this.context;
    c.moveTo(x + r, y);
    c.arcTo(x + w, y, x + w, y + h, r);
    c.arcTo(x + w, y + h, x, y + h, r);
    c.arcTo(x, y + h, x, y, r);
    c.arcTo(x, y, x + w, y, r);
    c.closePath();
  }

  roundBox(box, radius, colour) {
    const v = this.view;
    const w = pixels(v, box.w);
    const h = pixels(v, box.h);
    if (w <= 0 || h <= 0) {
      return;
    }
    const x = pixels(v, box.x);
    const y = pixels(v, box.y);
    const r = Math.min(pixels(v, radius), w / 2, h / 2);
    const c = this.context;
    c.fillStyle = colour;
    c.beginPath();
    this.roundedPath(x, y, w, h, r);
    c.fill();
  }

  words(font, colour, centred, x, y, text) {
    this.drawText(font, colour, !centred, x, y, text);
  }

  measure(font, line) {
    return this.lineWidth(font, line) / this.view.scale;
  }

  lineSkip(font) {
    return this.fonts[font].skip / this.view.scale;
  }

  // --- what the page reads back ---

  // The texts of the frame, for assistive technology (and the tests), told only when they change.
  tellTexts(frame) {
    const texts = frame.items.filter((item) => item.id === undefined).map((item) => item.text);
    texts.push(...advertTexts(frame.banner, frame.panel));
    const joined = texts.join('\n');
    if (joined !== this.shownTexts) {
      this.shownTexts = joined;
      this.hooks.texts(texts);
    }
  }
}
